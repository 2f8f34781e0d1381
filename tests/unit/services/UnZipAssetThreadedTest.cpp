#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "CUnZipAsset.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "ServicesTestSupport.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Scheduler.h"

namespace {

// Collects the kernel's messages as the main thread's pump would deliver them.
struct Receiver : IMessageRespon {
    std::map<uint32_t, KernelMessage> byId;
    int count = 0;
    void OnMessage(KernelMessage* message) override {
        byId[message->id] = *message;
        byId[message->id].data = nullptr;
        ++count;
    }
};

// One frame of the main thread: a kernel message, the posted functions, the autorelease pool.
void frame(Receiver& receiver) {
    GetTulvanKernel()->DispatchMessages(&receiver, 0);
    cocos2d::Director::getInstance()->getScheduler()->runPostedFunctions();
    cocos2d::AutoreleasePool::getInstance()->clear();
}

// All catalog archives extracted at once, each on its own worker: one kind-6 message per handler with
// 1 or 0 and 0, the files in place, destDir made even for a missing archive, and each worker's
// reference given up on this (the main) thread.
TEST(UnZipAssetThreaded, ExtractionsRunAtOnceAndReportThroughTheKernel) {
    ASSERT_NE(GetTulvanKernel(), nullptr);
    TestDir sandbox;
    const std::vector<TestArchive>& archives = testArchives();
    for (size_t i = 0; i < archives.size(); ++i) {
        const std::string zip = archiveFolder().file(archives[i].name + ".zip");
        const std::string dest = sandbox.file(archives[i].name + "/dest");
        CUnZipAsset::start(zip.c_str(), dest.c_str(), int(100 + i));
    }
    Receiver receiver;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(100);
    while (receiver.count < int(archives.size()) && std::chrono::steady_clock::now() < limit)
        frame(receiver);
    ASSERT_EQ(receiver.count, int(archives.size()));
    for (size_t i = 0; i < archives.size(); ++i) {
        SCOPED_TRACE(archives[i].name);
        const KernelMessage& message = receiver.byId[uint32_t(100 + i)];
        EXPECT_EQ(message.kind, uint32_t(kMsgUnzip));
        EXPECT_EQ(message.mainCmd, uint32_t(archives[i].result));
        EXPECT_EQ(message.subCmd, 0u);
        EXPECT_EQ(message.length, 0u);
        expectExtracted(archives[i], sandbox.file(archives[i].name));
    }
    // The workers' releases were posted after their messages; one more frame runs the last of them.
    frame(receiver);
}

// A folder that cannot be made fails without touching the archive.
TEST(UnZipAssetThreaded, DestinationThatCannotBeMadeReportsZero) {
    TestDir sandbox;
    sandbox.write("blocker", "a file");
    const std::string zip = archiveFolder().file("layout.zip");
    const std::string dest = sandbox.file("blocker/dest");
    CUnZipAsset::start(zip.c_str(), dest.c_str(), 7);
    Receiver receiver;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (receiver.count == 0 && std::chrono::steady_clock::now() < limit)
        frame(receiver);
    ASSERT_EQ(receiver.count, 1);
    EXPECT_EQ(receiver.byId[7].mainCmd, 0u);
    frame(receiver);
}

} // namespace
