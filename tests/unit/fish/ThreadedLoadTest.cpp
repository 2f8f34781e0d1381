/*
 * Tests NewPathManager's threaded loaders, which read lists of point or group files off the main
 * thread and post progress and done reports through the cocos2d scheduler. PumpUntil runs the
 * scheduler on the test thread until a condition holds, so the reports are delivered there. The
 * tests cover concurrent lists, empty and missing input, and loads racing placement and clearing.
 * They also cover both ways of releasing the manager while a load runs: Release waits for it, and
 * ReleaseAtQuit stops it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "FishTestSupport.h"
#include "NewPathManager.h"
#include "TestDir.h"
#include "base/Director.h"
#include "base/Scheduler.h"

using game::fishgame2d::NewPathManager;
using namespace fishtest;

namespace {

class PathLoadThreaded : public ::testing::Test {
protected:
    void SetUp() override { manager = NewPathManager::GetInstance(); }
    void TearDown() override { NewPathManager::Release(); }

    // Runs the main thread's posted functions until the condition holds (the test's own time-out ends
    // a load that never reports).
    template <typename Condition>
    void PumpUntil(Condition condition) {
        cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
        while (!condition()) {
            scheduler->update(0);
            std::this_thread::yield();
        }
    }

    // Builds full paths from first to first + count - 1: ("", 1, 3) gives 1.bin, 2.bin and 3.bin.
    std::vector<std::string> Names(const std::string& prefix, int first, int count) {
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) names.push_back(dir.file(prefix + std::to_string(first + i) + ".bin"));
        return names;
    }

    NewPathManager* manager = nullptr;
    TestDir dir;
};

} // namespace

TEST_F(PathLoadThreaded, TwoListsAtOnceReportInOrderOnTheMainThread) {
    // Point files 1 to 3 hold ramps of 1 to 3 points; group files 10 and 11 hold one list each.
    for (int i = 1; i <= 3; ++i) WritePointFile(dir.file(std::to_string(i) + ".bin"), Ramp(i));
    for (int i = 10; i <= 11; ++i) WriteGroupFile(dir.file(std::to_string(i) + ".bin"), {Ramp(i)});
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<std::string> first, second;
    // Builds a progress callable and a done callable that log into the given list and check that
    // they run on the main thread.
    auto recorder = [&](std::vector<std::string>& events) {
        return std::make_pair(
            [&events, mainThread](int loaded, int total) {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                events.push_back(std::to_string(loaded) + "/" + std::to_string(total));
            },
            [&events, mainThread] {
                EXPECT_EQ(std::this_thread::get_id(), mainThread);
                events.push_back("done");
            });
    };
    auto [progress1, done1] = recorder(first);
    auto [progress2, done2] = recorder(second);
    // Both loads start without waiting, and both run while the test pumps.
    manager->ThreadLoadMutiPhasePathFiles(Names("", 1, 3), progress1, done1);
    manager->ThreadLoadSinglePhaseGroupPathFiles(Names("", 10, 2), progress2, done2);
    PumpUntil([&] { return !first.empty() && first.back() == "done" && !second.empty() && second.back() == "done"; });
    // Each list reports loaded/total after every file, in order, then done once.
    EXPECT_EQ(first, (std::vector<std::string>{"1/3", "2/3", "3/3", "done"}));
    EXPECT_EQ(second, (std::vector<std::string>{"1/2", "2/2", "done"}));
    // Durations run 16 ms a point: path 3 holds 3 points, giving 48; group 11's list 0 holds 11,
    // giving 176.
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 3), 3 * 16);
    EXPECT_EQ(manager->GetFishPathDuration(1, 11, 0), 11 * 16);
}

TEST_F(PathLoadThreaded, EmptyAndMissingListsStillReport) {
    std::vector<std::string> events;
    auto progress = [&](int loaded, int total) { events.push_back(std::to_string(loaded) + "/" + std::to_string(total)); };
    auto done = [&] { events.push_back("done"); };
    // An empty list reports done alone, with no progress.
    manager->ThreadLoadSinglePhasePathFiles({}, progress, done);
    PumpUntil([&] { return events.size() == 1; });
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    events.clear();
    // A missing file still counts as loaded in the progress.
    manager->ThreadLoadSinglePhasePathFiles({dir.file("404.bin")}, progress, done);
    PumpUntil([&] { return events.size() == 2; });
    EXPECT_EQ(events, (std::vector<std::string>{"1/1", "done"}));
    // The missing file claims its id with no lists.
    EXPECT_EQ(manager->GetFishPathDuration(0, 404, 0), 20000);
    // Without callables the load still happens.
    WritePointFile(dir.file("5.bin"), Ramp(5));
    manager->ThreadLoadMutiPhasePathFiles({dir.file("5.bin")}, nullptr, nullptr);
    // With no reports to wait for, the test waits until path 5's 5 points show as 80 ms.
    PumpUntil([&] { return manager->GetFishPathDuration(2, 0, 5) == 80; });
}

TEST_F(PathLoadThreaded, LoadsRaceWithPlacementAndClearing) {
    constexpr int kFiles = 60;
    // Sixty point files of 50 + i points, used by both the multi-phase and the single-phase loads,
    // and sixty group files, each with a 3-point and a 50-point list.
    for (int i = 0; i < kFiles; ++i) WritePointFile(dir.file(std::to_string(i) + ".bin"), Ramp(50 + i));
    for (int i = 0; i < kFiles; ++i) WriteGroupFile(dir.file("g" + std::to_string(i) + ".bin"), {Ramp(3), Ramp(50)});
    std::vector<std::string> groupNames;
    for (int i = 0; i < kFiles; ++i) groupNames.push_back(dir.file("g" + std::to_string(i) + ".bin"));
    std::atomic<int> finished{0};
    auto done = [&] { ++finished; };
    // Four loads run at once, the multi-phase list twice; each done adds one to finished, so 4
    // means all have ended.
    manager->ThreadLoadMutiPhasePathFiles(Names("", 0, kFiles), nullptr, done);
    manager->ThreadLoadSinglePhasePathFiles(Names("", 0, kFiles), nullptr, done);
    manager->ThreadLoadSinglePhaseGroupPathFiles(groupNames, nullptr, done);
    manager->ThreadLoadMutiPhasePathFiles(Names("", 0, kFiles), nullptr, done);
    RecordingNode* node = RecordingNode::make();
    int round = 0;
    PumpUntil([&] {
        for (int id = 0; id < kFiles; ++id) {
            // Each round places on each path's point 49 (16 * 49 ms), which every path of 50 + id
            // points holds, flips odd ids, and queries a group duration, all while the loads
            // write.
            manager->SetNodePos(2, node, 0, id, 16 * 49, 0, 0, (id & 1) != 0, 0, 1, 1);
            manager->SetNodePos(0, node, id, 0, 0, 0, 0, false, 0, 0, 0);
            manager->GetFishPathDuration(1, id, 1);
        }
        // Every seventh round drops all loaded paths, racing the loaders.
        if (++round % 7 == 0) manager->clearPathFile();
        return finished.load() == 4;
    });
    node->release();
    // Whatever survived the clearing, each entry is whole: a path of 50 + id points or none.
    for (int id = 0; id < kFiles; ++id) {
        const int duration = manager->GetFishPathDuration(2, 0, id);
        // 20000 means cleared or never loaded; any other value must be the whole path's duration.
        EXPECT_TRUE(duration == 20000 || duration == (50 + id) * 16) << id << " " << duration;
    }
}

TEST_F(PathLoadThreaded, ReleaseWaitsForLoadsUnderWay) {
    constexpr int kFiles = 200;
    // Two hundred files of 500 points each, so that the load is still running at the release.
    for (int i = 0; i < kFiles; ++i) WritePointFile(dir.file(std::to_string(i) + ".bin"), Ramp(500));
    int reports = 0;
    manager->ThreadLoadMutiPhasePathFiles(Names("", 0, kFiles), [&](int, int) { ++reports; }, nullptr);
    // The loader still uses the manager; Release lets it finish first instead of freeing it under it.
    NewPathManager::Release();
    // The new instance starts empty, since the load's paths went with the released one, so id 0
    // reports 20000.
    manager = NewPathManager::GetInstance();
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 0), 20000);
    // Its reports still arrive, later, on the main thread.
    PumpUntil([&] { return reports == kFiles; });
}

// At quit a load under way stops after its current file: the release returns at once, and no report
// follows it.
TEST_F(PathLoadThreaded, ReleaseAtQuitStopsLoadsUnderWay) {
    WritePointFile(dir.file("one.bin"), Ramp(500));
    // One hundred thousand copies of one file keep the load running far longer than the test.
    const std::vector<std::string> files(100000, dir.file("one.bin"));
    int reports = 0;
    bool done = false;
    manager->ThreadLoadMutiPhasePathFiles(files, [&](int, int) { ++reports; }, [&] { done = true; });
    NewPathManager::ReleaseAtQuit();
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // Ten frames deliver whatever reports were posted before the stop.
    for (int frame = 0; frame < 10; ++frame) scheduler->update(0);
    EXPECT_LT(reports, 100000);
    EXPECT_FALSE(done) << "a stopped load does not say it is done";
    // A fresh instance for TearDown's Release.
    manager = NewPathManager::GetInstance();
}
