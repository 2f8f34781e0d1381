// Extraction as CUnZipAsset does it (createDirectory, then UnzipToFolder from memory) against its
// anchor, the Info-ZIP `unzip` program (`unzip -qq -o ARCHIVE -d FOLDER`), on the same archives in the
// same loop: both read the whole archive, inflate every entry, check its CRC-32, make the folders and
// write every file into a folder that does not exist yet. The archives (2,000 small files; one
// 200 MiB file) are written under the system's temporary folder when the benchmark starts.
// Counters: ours_ms and unzip_ms per extraction, and x_unzip = unzip's time / ours (target >= 1.0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "TestDir.h"
#include "TestZip.h"
#include "UnzipToFolder.h"
#include "platform/FileUtils.h"

namespace {

struct Archives {
    TestDir dir;
    std::string small = dir.file("small.zip");
    std::string large = dir.file("large.zip");
    Archives() {
        std::vector<TestZipEntry> files;
        for (unsigned i = 0; i < 2000; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "d%02u/f%04u.txt", i % 20, i);
            files.push_back({name, testZipText(500 + (i * 7919) % 3500, i)});
        }
        writeTestZip(small, files);
        writeTestZip(large, {{"large.bin", testZipText(200u << 20, 7)}});
    }
};

const Archives& archives() {
    static const Archives made;
    return made;
}

void extract(benchmark::State& state, const std::string& zip) {
    using Clock = std::chrono::steady_clock;
    const std::string ours = archives().dir.file("ours");
    const std::string theirs = archives().dir.file("unzip");
    const std::string command = "unzip -qq -o '" + zip + "' -d '" + theirs + "'";
    Clock::duration ourTime{}, unzipTime{};
    bool oursFirst = true;
    for (auto _ : state) {
        std::filesystem::remove_all(ours);
        std::filesystem::remove_all(theirs);
        bool ok = true;
        // Each goes first every other time, so that neither always meets the other's write-back.
        for (int turn = 0; turn < 2; ++turn) {
            const auto start = Clock::now();
            if ((turn == 0) == oursFirst) {
                ok = ok && cocos2d::FileUtils::getInstance()->createDirectory(ours) &&
                     UnzipToFolder(zip, ours, nullptr, true);
                ourTime += Clock::now() - start;
            } else {
                ok = ok && std::system(command.c_str()) == 0;
                unzipTime += Clock::now() - start;
            }
        }
        oursFirst = !oursFirst;
        if (!ok) {
            state.SkipWithError("an extraction failed");
            return;
        }
    }
    std::filesystem::remove_all(ours);
    std::filesystem::remove_all(theirs);
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = std::chrono::duration<double, std::milli>(ourTime).count() / n;
    state.counters["unzip_ms"] = std::chrono::duration<double, std::milli>(unzipTime).count() / n;
    state.counters["x_unzip"] = std::chrono::duration<double>(unzipTime).count() /
                                std::chrono::duration<double>(ourTime).count();
}

void BM_Extract2000SmallFilesVsUnzip(benchmark::State& state) {
    extract(state, archives().small);
}

void BM_Extract200MiBFileVsUnzip(benchmark::State& state) {
    extract(state, archives().large);
}

BENCHMARK(BM_Extract2000SmallFilesVsUnzip)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Extract200MiBFileVsUnzip)->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
