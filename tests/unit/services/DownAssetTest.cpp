#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "CDownAsset.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "RefusingPort.h"
#include "TestDir.h"
#include "TestHttpServer.h"
#include "TransferTestSupport.h"
#include "base/AutoreleasePool.h"

namespace {

using Report = std::pair<int, int>;
using Reports = std::vector<Report>;

// Downloads against the loopback server; the reports are taken from the process's kernel queue.
class DownAssetThreaded : public ::testing::Test, public IMessageRespon {
  protected:
    static void SetUpTestSuite() { MakeEngineOnMainThread(); }
    void TearDown() override { cocos2d::AutoreleasePool::getInstance()->clear(); }

    void OnMessage(KernelMessage* message) override {
        if (message->kind == kMsgDownload) m_seen.push_back({message->id, {int(message->mainCmd), int(message->subCmd)}});
    }

    // Each download of a test reports to a handler id of its own.
    static int NewHandler() {
        static std::atomic<int> next{50000};
        return ++next;
    }

    // The reports of handler, pumped until its final one (codes 3 to 7) has come.
    Reports RunUntilFinal(int handler) {
        Reports reports;
        const bool finished = RunFramesUntil(
            [&] { return !reports.empty() && reports.back().first >= kDownFinished; },
            [&] {
                GetTulvanKernel()->DispatchMessages(this, 64);
                for (const auto& seen : m_seen)
                    if (seen.first == uint32_t(handler)) reports.push_back(seen.second);
                m_seen.clear();
            });
        EXPECT_TRUE(finished) << "no final report";
        return reports;
    }

    Reports Download(const std::string& url, const std::string& saveDir, const std::string& fileName,
                     const CDownAsset::Limits& limits = CDownAsset::Limits()) {
        const int handler = NewHandler();
        CDownAsset::start(url.c_str(), fileName.c_str(), saveDir.c_str(), handler, limits);
        return RunUntilFinal(handler);
    }

    TestHttpServer m_server;
    TestDir m_dir;
    std::vector<std::pair<uint32_t, Report>> m_seen;
};

TEST_F(DownAssetThreaded, ProgressIsEvenRisingWithoutZeroAndTheFinalReportComesLast) {
    const size_t size = 3 * 1024 * 1024 + 17;
    const Reports reports = Download(m_server.url("/bytes/" + std::to_string(size)), m_dir.path(), "a.bin");
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), Report(kDownFinished, 0));
    int last = 0;
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].first, kDownProgress);
        EXPECT_EQ(reports[i].second % 2, 0);
        EXPECT_GT(reports[i].second, last) << "rising, never 0, never twice";
        last = reports[i].second;
    }
    EXPECT_EQ(last, 100);
    EXPECT_EQ(m_dir.read("a.bin"), TestHttpServer::Body(size));
}

TEST_F(DownAssetThreaded, OutcomesAndTheFileLeftBehind) {
    RefusingPort refusing;
    m_dir.write("plain", "x");
    struct Case {
        std::string url, saveDir, fileName;
        Report final;
        const char* file; // the relative path of the file left, or null for none
        std::string bytes;
    };
    const std::string d = m_dir.path();
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/";
    const Case cases[] = {
        // No length announced: no progress, the whole body.
        {m_server.url("/chunked/20000"), d, "chunked.bin", {kDownFinished, 0}, "chunked.bin", TestHttpServer::Body(20000)},
        // A redirect chain ending in 200.
        {m_server.url("/redirect/3"), d + "/", "moved.bin", {kDownFinished, 0}, "moved.bin", TestHttpServer::Body(1000)},
        // An error status keeps the error body.
        {m_server.url("/missing"), d, "missing.txt", {kDownTransferFailed, kDownHttpNotOk}, "missing.txt",
         "no such file: /missing\n"},
        // The folder with its parents, with or without a trailing "/".
        {m_server.url("/bytes/10"), d + "/dl/deep/", "a.zip", {kDownFinished, 0}, "dl/deep/a.zip", TestHttpServer::Body(10)},
        {m_server.url("/bytes/11"), d + "/dl2/deep", "a.zip", {kDownFinished, 0}, "dl2/deep/a.zip", TestHttpServer::Body(11)},
        {refused, d, "refused.bin", {kDownTransferFailed, 7}, "refused.bin", ""},
        // A folder under a plain file cannot be made: no file is opened.
        {m_server.url("/bytes/10"), d + "/plain/sub", "a.bin", {kDownFolderFailed, 0}, nullptr, ""},
        // The target is a folder: it does not open as a file.
        {m_server.url("/bytes/10"), d, "dl", {kDownFileFailed, 0}, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url + " into " + c.saveDir + " / " + c.fileName);
        const Reports reports = Download(c.url, c.saveDir, c.fileName);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.back(), c.final);
        for (size_t i = 0; i + 1 < reports.size(); ++i)
            EXPECT_EQ(reports[i].first, kDownProgress);
        if (c.file) {
            EXPECT_EQ(m_dir.read(c.file), c.bytes);
        }
    }
    EXPECT_EQ(Download(m_server.url("/chunked/20000"), d, "chunked2.bin").size(), 1u) << "no length, no progress";
}

TEST_F(DownAssetThreaded, AFileThatCannotBeWrittenWholeIsAFailure) {
    struct stat info {};
    if (::stat("/dev/full", &info) != 0) GTEST_SKIP() << "no /dev/full";
    // Small enough to sit in the file's buffer until it is closed: the close is what fails.
    EXPECT_EQ(Download(m_server.url("/bytes/100"), "/dev", "full"), Reports({{kDownProgress, 100}, {kDownTransferFailed, 23}}));
    // Large: a write itself fails.
    EXPECT_EQ(Download(m_server.url("/bytes/1000000"), "/dev", "full").back(), Report(kDownTransferFailed, 23));
}

TEST_F(DownAssetThreaded, AStalledServerEndsWithTheTimeOutAndKeepsWhatArrived) {
    CDownAsset::Limits quick;
    quick.lowSpeedTime = 1;
    const Reports reports = Download(m_server.url("/stall/5000"), m_dir.path(), "stalled.bin", quick);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), Report(kDownTransferFailed, 28));
    EXPECT_EQ(reports[reports.size() - 2], Report(kDownProgress, 50)) << "half of the announced length arrived";
    EXPECT_EQ(m_dir.read("stalled.bin"), TestHttpServer::Body(5000));
}

TEST_F(DownAssetThreaded, ProgressRuleOnGivenAmounts) {
    const int handler = NewHandler();
    CDownAsset* asset = CDownAsset::create("", "", "", handler);
    for (double now : {0.0, 1.0, 2.0, 3.0, 4.0, 100.0, 100.0, 150.0})
        asset->onProgress(100.0, now);
    asset->onProgress(0.0, 10.0);
    asset->onProgress(1e-9, 10.0);
    asset->onProgress(1.0, 1e30);
    Reports reports;
    GetTulvanKernel()->DispatchMessages(this, 64);
    for (const auto& seen : m_seen)
        if (seen.first == uint32_t(handler)) reports.push_back(seen.second);
    // No size announced posts nothing; a body longer than announced goes past 100, unclamped; a ratio
    // beyond int ends at its largest value, which is odd and not posted.
    EXPECT_EQ(reports, Reports({{1, 2}, {1, 4}, {1, 100}, {1, 150}}));
}

TEST_F(DownAssetThreaded, TheWorkersReferenceIsGivenUpOnTheMainThread) {
    CDownAsset* asset = CDownAsset::create(m_server.url("/bytes/5000").c_str(), "ref.bin", m_dir.path().c_str(), 0);
    asset->retain();
    asset->launch();
    EXPECT_EQ(asset->getReferenceCount(), 3u) << "the pool's, the test's and the worker's";
    // Handler 0 posts nothing; the end shows in the reference alone. The count is read on this thread
    // while the worker runs: a release on the worker would be a race.
    EXPECT_TRUE(RunFramesUntil([&] { return asset->getReferenceCount() == 2; }));
    GetTulvanKernel()->DispatchMessages(this, 64);
    for (const auto& seen : m_seen)
        EXPECT_NE(seen.first, 0u) << "handler 0 posts nothing";
    EXPECT_EQ(m_dir.read("ref.bin"), TestHttpServer::Body(5000));
    asset->release();
}

} // namespace
