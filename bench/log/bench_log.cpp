// 10,000 log entries in one minute: LogAsset (the script's logData calls, the writer thread taking
// what is queued and writing each minute's batch in one rewrite) against its anchor, the same
// entries written one rewrite per entry (read, parse, append, write the whole file, as a writer
// that takes one entry at a time does) through the same LogFile. Both write the same files with the
// same bytes at the end; the anchor's bytes written grow with the square of the entries.
// Counters: entries_per_s (ours) and anchor_entries_per_s; bytes written per entry by each against
// the final file bytes per entry; logdata_ns, the script thread's cost of one logData call;
// vs_anchor, the ratio of the two times (below 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "LogAsset.h"
#include "LogFile.h"
#include "TestDir.h"
#include "os.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kEntries = 10000;

std::vector<std::string> entries() {
    std::vector<std::string> texts;
    for (int i = 0; i < kEntries; ++i)
        texts.push_back("{\"event\":\"tick\",\"n\":" + std::to_string(i) +
                        ",\"score\":" + std::to_string(i * 37 % 1000) + "}");
    return texts;
}

struct Files {
    uint64_t bytes = 0;
    uint64_t count = 0;
};

Files logFiles(const std::string& root) {
    Files files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(root))
        if (item.is_regular_file()) files.bytes += item.file_size(), ++files.count;
    return files;
}

void BM_LogTenThousandEntries(benchmark::State& state) {
    const std::vector<std::string> texts = entries();
    LogAsset* log = LogAsset::getInstance();
    double oursTime = 0, anchorTime = 0, logDataNs = 0;
    uint64_t oursBytes = 0, anchorBytes = 0, finalBytes = 0;
    for (auto _ : state) {
        TestDir batched, single;
        log->init(batched.path(), true, false);
        const uint64_t before = log->bytesWritten();
        const auto t0 = Clock::now();
        for (const std::string& text : texts)
            log->logData(text, false);
        const auto t1 = Clock::now();
        if (log->flush(std::chrono::minutes(5)) != 0) state.SkipWithError("the writer did not finish");
        const auto t2 = Clock::now();
        oursBytes = log->bytesWritten() - before;
        log->init("", false, false);

        for (const std::string& text : texts) {
            const os::LocalTime now = os::localTimeNow();
            LogFile file(LogFile::folderFor(single.path(), now));
            file.load();
            file.append(text, false, now);
            anchorBytes += static_cast<uint64_t>(file.save(false));
        }
        const auto t3 = Clock::now();

        // A run that crosses a minute splits its array in two files: one comma fewer, two brackets more.
        const Files ours = logFiles(batched.path()), theirs = logFiles(single.path());
        finalBytes = ours.bytes;
        if (ours.bytes - ours.count != theirs.bytes - theirs.count)
            state.SkipWithError("the two writers left different files");
        oursTime += std::chrono::duration<double>(t2 - t0).count();
        anchorTime += std::chrono::duration<double>(t3 - t2).count();
        logDataNs += std::chrono::duration<double, std::nano>(t1 - t0).count() / kEntries;
    }
    const double runs = static_cast<double>(state.iterations());
    anchorBytes /= state.iterations();
    state.counters["entries_per_s"] = kEntries * runs / oursTime;
    state.counters["anchor_entries_per_s"] = kEntries * runs / anchorTime;
    state.counters["bytes_written_per_entry"] = double(oursBytes) / kEntries;
    state.counters["anchor_bytes_written_per_entry"] = double(anchorBytes) / kEntries;
    state.counters["final_bytes_per_entry"] = double(finalBytes) / kEntries;
    state.counters["logdata_ns"] = logDataNs / runs;
    state.counters["vs_anchor"] = oursTime / anchorTime;
}

BENCHMARK(BM_LogTenThousandEntries)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
