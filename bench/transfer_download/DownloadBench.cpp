// A 100 MiB download from the loopback test server through CDownAsset, against its anchor: the curl
// program fetching the same URL from the same server with `curl -s -o FILE URL` into the same folder.
// Both do one GET over loopback with libcurl and write the body to a file with fwrite; the anchor's time
// also holds its process start, a few milliseconds against the transfer's. CDownAsset's time runs from
// start to its final report taken off the kernel queue. The counter "speed_vs_curl" is curl's time over
// CDownAsset's (above 1: faster than curl).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "CDownAsset.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "TestDir.h"
#include "TestHttpServer.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr long long kSize = 100LL * 1024 * 1024;
constexpr int kHandler = 424242;

// Takes the download's reports off the kernel queue; done when the final one has come.
struct FinalReport : IMessageRespon {
    int code = 0;
    void OnMessage(KernelMessage* message) override {
        if (message->kind == kMsgDownload && message->id == uint32_t(kHandler) && message->mainCmd != kDownProgress)
            code = int(message->mainCmd);
    }
};

long long fileSize(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : -1;
}

bool downloadWithCDownAsset(const std::string& url, const TestDir& dir) {
    FinalReport report;
    CDownAsset::start(url.c_str(), "ours.bin", dir.path().c_str(), kHandler);
    while (report.code == 0) {
        GetTulvanKernel()->DispatchMessages(&report, 64);
        cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return report.code == kDownFinished;
}

bool downloadWithCurl(const std::string& url, const TestDir& dir) {
    std::string out = dir.file("curl.bin");
    std::vector<char*> argv = {const_cast<char*>("curl"), const_cast<char*>("-s"), const_cast<char*>("-o"),
                               out.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void BM_DownloadVsCurl(benchmark::State& state) {
    cocos2d::Director::getInstance();
    cocos2d::FileUtils::getInstance();
    TestHttpServer server;
    TestDir dir;
    const std::string url = server.url("/bytes/" + std::to_string(kSize));
    Clock::duration ours{}, anchor{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool oursDone = downloadWithCDownAsset(url, dir);
        const auto t1 = Clock::now();
        const bool curlDone = downloadWithCurl(url, dir);
        const auto t2 = Clock::now();
        if (!oursDone || !curlDone || fileSize(dir.file("ours.bin")) != kSize || fileSize(dir.file("curl.bin")) != kSize) {
            state.SkipWithError("a download failed");
            return;
        }
        ours += t1 - t0;
        anchor += t2 - t1;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["cdownasset_ms"] = std::chrono::duration<double, std::milli>(ours).count() / iterations;
    state.counters["curl_ms"] = std::chrono::duration<double, std::milli>(anchor).count() / iterations;
    state.counters["speed_vs_curl"] =
        std::chrono::duration<double>(anchor).count() / std::chrono::duration<double>(ours).count();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kSize);
}

BENCHMARK(BM_DownloadVsCurl)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
