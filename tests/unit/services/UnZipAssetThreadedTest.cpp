#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "CUnZipAsset.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "ServicesTestSupport.h"
#include "TransferTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

// Collects the kernel's messages as the main thread's pump would deliver them.
struct Receiver : IMessageRespon {
    std::map<uint32_t, KernelMessage> byId;
    std::map<uint32_t, int> times;
    void OnMessage(KernelMessage* message) override {
        byId[message->id] = *message;
        byId[message->id].data = nullptr;
        ++times[message->id];
    }
};

// One frame of the main thread (after the posted functions): a kernel message, the autorelease pool.
void pump(Receiver& receiver) {
    GetTulvanKernel()->DispatchMessages(&receiver, 0);
    cocos2d::AutoreleasePool::getInstance()->clear();
}

// Runs frames until each handler of names has reported, then delivers what else is queued. Names each
// handler that did not report exactly once ("" when all did).
std::string waitForReports(Receiver& receiver, const std::map<uint32_t, std::string>& names) {
    // Generous: on a loaded machine under Wine a thread may wait long for its turn.
    RunFramesUntil([&] { return receiver.times.size() >= names.size(); }, [&] { pump(receiver); },
                   std::chrono::seconds(100));
    GetTulvanKernel()->DispatchMessages(&receiver, int(names.size()));
    std::string wrong;
    for (const auto& [id, name] : names) {
        const auto seen = receiver.times.find(id);
        const int times = seen == receiver.times.end() ? 0 : seen->second;
        if (times != 1) wrong += name + ": " + std::to_string(times) + " reports; ";
    }
    for (const auto& [id, times] : receiver.times)
        if (!names.count(id))
            wrong += "handler " + std::to_string(id) + " that none was given: " + std::to_string(times) +
                     " reports; ";
    return wrong;
}

// The workers' releases posted so far run now; the others would run in later frames.
void lastFrame(Receiver& receiver) {
    cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
    pump(receiver);
}

// All catalog archives extracted at once, each on its own worker: one kind-6 message per handler with
// 1 or 0 and 0, the files in place, and destDir made even for a missing archive.
TEST(UnZipAssetThreaded, ExtractionsRunAtOnceAndReportThroughTheKernel) {
    ASSERT_NE(GetTulvanKernel(), nullptr);
    MakeEngineOnMainThread();
    TestDir sandbox;
    const std::vector<TestArchive>& archives = testArchives();
    std::map<uint32_t, std::string> names;
    for (size_t i = 0; i < archives.size(); ++i) {
        const std::string zip = archiveFolder().file(archives[i].name + ".zip");
        const std::string dest = sandbox.file(archives[i].name + "/dest");
        CUnZipAsset::start(zip.c_str(), dest.c_str(), int(100 + i));
        names[uint32_t(100 + i)] = archives[i].name;
    }
    Receiver receiver;
    ASSERT_EQ(waitForReports(receiver, names), "");
    for (size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(archives[i].name);
        const KernelMessage& message = receiver.byId[uint32_t(100 + i)];
        EXPECT_EQ(message.kind, uint32_t(kMsgUnzip));
        EXPECT_EQ(message.mainCmd, uint32_t(archives[i].result));
        EXPECT_EQ(message.subCmd, 0u);
        EXPECT_EQ(message.length, 0u);
        expectExtracted(archives[i], sandbox.file(archives[i].name));
    }
    lastFrame(receiver);
}

// Many extractions started at once whose workers end almost at once (no archive there): every one
// reports exactly once, with 0, and has made its folder.
TEST(UnZipAssetThreaded, ManyShortExtractionsAtOnceEachReportOnce) {
    MakeEngineOnMainThread();
    TestDir sandbox;
    const std::string zip = sandbox.file("none.zip");
    for (int round = 0; round < 4; ++round) {
        std::map<uint32_t, std::string> names;
        for (int i = 0; i < 64; ++i) {
            const uint32_t handler = uint32_t(1000 + 100 * round + i);
            names[handler] = "extraction " + std::to_string(handler);
            CUnZipAsset::start(zip.c_str(), sandbox.file(std::to_string(handler)).c_str(), int(handler));
        }
        Receiver receiver;
        ASSERT_EQ(waitForReports(receiver, names), "") << "round " << round;
        for (const auto& [handler, name] : names) {
            EXPECT_EQ(receiver.byId[handler].mainCmd, 0u) << name;
            EXPECT_TRUE(std::filesystem::is_directory(sandbox.file(std::to_string(handler)))) << name;
        }
        lastFrame(receiver);
    }
}

// A folder that cannot be made fails without touching the archive.
TEST(UnZipAssetThreaded, DestinationThatCannotBeMadeReportsZero) {
    MakeEngineOnMainThread();
    TestDir sandbox;
    sandbox.write("blocker", "a file");
    const std::string zip = archiveFolder().file("layout.zip");
    const std::string dest = sandbox.file("blocker/dest");
    CUnZipAsset::start(zip.c_str(), dest.c_str(), 7);
    Receiver receiver;
    ASSERT_EQ(waitForReports(receiver, {{7, "blocked"}}), "");
    EXPECT_EQ(receiver.byId[7].mainCmd, 0u);
    lastFrame(receiver);
}

} // namespace
