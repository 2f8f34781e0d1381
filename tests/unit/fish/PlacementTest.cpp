/*
 * Checks how NewPathManager places a node from binary point files. The elapsed time picks one
 * point per 16 ms, a type and two ids choose the table and list, and a flip mirrors the point
 * across the screen. SetUp writes path 3 as a multi-phase file. It also writes path 9, with a
 * 100-point and a 4-point list, and loads it both as a single-phase and as a group file. The node
 * starts at (-1,-1) so that an untouched node shows. GetFishPathDuration tells misses apart: 20000
 * for an unknown id or list, 0 for an id loaded empty.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "FishTestSupport.h"
#include "NewPathManager.h"
#include "TestDir.h"

using game::fishgame2d::NewPathManager;
using game::fishgame2d::PathPoint;
using namespace fishtest;

namespace {

class Placement : public ::testing::Test {
protected:
    void SetUp() override {
        manager = NewPathManager::GetInstance();
        WritePointFile(dir.file("3.bin"), Ramp(100));
        WriteGroupFile(dir.file("9.bin"), {Ramp(100), Ramp(4, 500)});
        manager->LoadMutiPhasePathFile(dir.file("3.bin"));
        manager->LoadSinglePhasePathFile(dir.file("9.bin"));
        manager->LoadSinglePhaseGroupPathFile(dir.file("9.bin"));
        node = RecordingNode::make();
        node->setPosition(-1, -1);
        node->calls.clear();
    }
    void TearDown() override {
        node->release();
        NewPathManager::Release();
    }

    // Places on the multi-phase path 3 (type 2) and answers the point index the node shows, or -1
    // when the node was not touched.
    int PlacedIndex(double elapsed) {
        node->calls.clear();
        // Type 2 takes the file id from the index argument (3) and passes path id 0; start 1000
        // makes the elapsed time exactly the argument.
        manager->SetNodePos(2, node, 0, 3, 1000 + elapsed, 1000, 0, false, 0, 0, 0);
        if (node->calls.empty()) return -1;
        // On the ramp, x equals the point index, so x is returned as the index.
        return static_cast<int>(node->getPositionX());
    }

    NewPathManager* manager = nullptr;
    RecordingNode* node = nullptr;
    TestDir dir;
};

} // namespace

TEST_F(Placement, ElapsedTimeChoosesOnePointPer16Milliseconds) {
    // The index is elapsed/16 truncated toward zero: 15.9 gives 0, 1599.9 gives 99, and 1600 gives
    // 100, past the 100 points. -10 and -15.99 truncate to 0, but -16 gives -1, which misses; huge
    // values, infinity and NaN miss too.
    const std::pair<double, int> cases[] = {
        {0, 0}, {15.9, 0}, {16, 1}, {1599.9, 99}, {1600, -1}, {-10, 0}, {-16, -1}, {-15.99, 0},
        {1e300, -1}, {-1e300, -1}, {NAN, -1}, {INFINITY, -1},
    };
    for (const auto& [elapsed, index] : cases) EXPECT_EQ(PlacedIndex(elapsed), index) << elapsed;
}

TEST_F(Placement, GetFrameIndexTruncatesTowardZero) {
    // (now - start) / 16 truncated toward zero: 16/16 = 1, -10/16 = 0, -32/16 = -2; a quotient
    // beyond int is clamped to INT_MAX.
    EXPECT_EQ(NewPathManager::GetFrameIndex(1016, 1000), 1);
    EXPECT_EQ(NewPathManager::GetFrameIndex(990, 1000), 0);
    EXPECT_EQ(NewPathManager::GetFrameIndex(968, 1000), -2);
    EXPECT_EQ(NewPathManager::GetFrameIndex(1e300, 0), 2147483647);
}

TEST_F(Placement, RotationThenPositionFlippedAndOffset) {
    // A single point at (100,200) with angle 30.
    WritePointFile(dir.file("20.bin"), {{100, 200, 30}});
    manager->LoadMutiPhasePathFile(dir.file("20.bin"));
    manager->SetScreen(1280, 720);
    struct Case {
        bool flip;
        float rotation, x, y;
    };
    // Unflipped, rotation is -30 and the offsets are added, giving (105,206). Flipped on 1280x720,
    // the point is mirrored and the offsets are added afterwards, unmirrored: 1280 - 100 + 5 =
    // 1185, 720 - 200 + 6 = 526, and rotation 150.
    for (const Case& c : {Case{false, -30, 105, 206}, Case{true, 150, 1185, 526}}) {
        node->calls.clear();
        manager->SetNodePos(2, node, 0, 20, 0, 0, 0, c.flip, 0, 5, 6);
        EXPECT_EQ(node->calls, (std::vector<std::string>{"rotation", "position"}));
        EXPECT_EQ(node->getRotation(), c.rotation);
        EXPECT_EQ(node->getPositionX(), c.x);
        EXPECT_EQ(node->getPositionY(), c.y);
    }
}

TEST_F(Placement, TypeChoosesTheTableAndIndexTheList) {
    struct Case {
        int type, pathId, index;
        int duration;  // GetFishPathDuration
        float x;       // position after placement at 16 ms, or -1 when untouched
    };
    // Types 0 and 1 use the path id as the file and the index as the list; types 2, 7 and -1 use
    // the index as the multi-phase file id. At 16 ms a list shows point 1: x 1 on the ramp, 501 on
    // the 4-point list starting at 500. Durations are 16 ms a point (1600 or 64), or 20000 on any
    // miss.
    const Case cases[] = {
        {0, 9, 0, 1600, 1},     {0, 9, 1, 64, 501},    {1, 9, 1, 64, 501},   {0, 9, 2, 20000, -1},
        {0, 9, -1, 20000, -1},  {1, 8, 0, 20000, -1},  {2, 9, 3, 1600, 1},   {7, 12345, 3, 1600, 1},
        {-1, 0, 3, 1600, 1},    {2, 9, 7, 20000, -1},  {2, 3, 9, 20000, -1},
    };
    for (const Case& c : cases) {
        node->setPosition(-1, -1);
        manager->SetNodePos(c.type, node, c.pathId, c.index, 16, 0, 0, false, 0, 0, 0);
        EXPECT_EQ(node->getPositionX(), c.x) << c.type << " " << c.pathId << " " << c.index;
        EXPECT_EQ(manager->GetFishPathDuration(c.type, c.pathId, c.index), c.duration)
            << c.type << " " << c.pathId << " " << c.index;
    }
}

TEST_F(Placement, MissesLeaveTheNodeAlone) {
    manager->LoadMutiPhasePathFile(dir.file("77.bin")); // missing: an empty entry
    node->setRotation(12);
    node->calls.clear();
    manager->SetNodePos(2, node, 0, 77, 0, 0, 0, false, 0, 0, 0);
    manager->SetNodePos(2, node, 0, 78, 0, 0, 0, false, 0, 0, 0);
    // Single-phase id 1 was never loaded.
    manager->SetNodePos(0, node, 1, 0, 0, 0, 0, false, 0, 0, 0);
    EXPECT_TRUE(node->calls.empty());
    EXPECT_EQ(node->getRotation(), 12);
    // An entry loaded empty reports 0, while an id never loaded reports 20000.
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 77), 0);
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 78), 20000);
    // A null node is ignored.
    manager->SetNodePos(2, nullptr, 0, 3, 0, 0, 0, false, 0, 0, 0);
}

TEST_F(Placement, SetNodeByPointAppliesOnePoint) {
    manager->SetScreen(800, 600);
    // Flipped on 800x600, the point is mirrored and the unmirrored offsets added: 800 - 100 + 10 =
    // 710 and 600 - 50 + 20 = 570; the negated angle -30 turns by 180 to 150.
    manager->SetNodeByPoint(node, true, PathPoint{100, 50, 30}, 10, 20);
    EXPECT_EQ(node->calls, (std::vector<std::string>{"rotation", "position"}));
    EXPECT_EQ(node->getRotation(), 150);
    EXPECT_EQ(node->getPositionX(), 710);
    EXPECT_EQ(node->getPositionY(), 570);
    manager->SetNodeByPoint(node, false, PathPoint{100, 50, 30}, 10, 20);
    EXPECT_EQ(node->getRotation(), -30);
    EXPECT_EQ(node->getPositionX(), 110);
    EXPECT_EQ(node->getPositionY(), 70);
}
