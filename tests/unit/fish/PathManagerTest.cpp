/*
 * Exercises PathManager. JSON path files are parsed into timed points, loaded per file id into
 * per-type tables, and placed onto a RecordingNode. The node's recorded calls show whether
 * rotation and position were set, and in what order. Each fixture test takes the singleton in
 * SetUp and releases it in TearDown, so each test gets its own instance. Placement is driven
 * through Update with a start time and an elapsed time, while segment tests add LineSegment,
 * ArcSegment and StaySegment objects directly. The last test starts the manager's worker thread
 * and pumps the cocos2d scheduler so that placements handed to the main thread arrive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ArcSegment.h"
#include "FishTestSupport.h"
#include "LineSegment.h"
#include "PathManager.h"
#include "StaySegment.h"
#include "TestDir.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "rapidjson/document.h"

using game::fishgame2d::ArcSegment;
using game::fishgame2d::LineSegment;
using game::fishgame2d::PathManager;
using game::fishgame2d::StaySegment;
using namespace fishtest;

namespace {

// Fixture with a fresh manager and recording node for each test, plus a temporary folder for the
// path files.
class JsonPaths : public ::testing::Test {
protected:
    void SetUp() override {
        manager = PathManager::GetInstance();
        node = RecordingNode::make();
    }
    void TearDown() override {
        node->release();
        PathManager::Release();
    }

    // Places the node on (table, id, index) at progress elapsed/1000 and answers whether it moved.
    bool Place(int table, int id, int index, double elapsed, double duration = 1000, float offX = 0,
               float offY = 0, bool flip = false) {
        // Clearing first makes the answer reflect only this call.
        node->calls.clear();
        // A start time of 5000 and a current time of 5000 + elapsed make the elapsed time exactly
        // the argument, so progress is elapsed/duration: 500 of 1000 gives 0.5.
        manager->Update(static_cast<std::uint8_t>(table), node, id, index, 5000 + elapsed, 5000, duration, flip, 0,
                        offX, offY);
        return !node->calls.empty();
    }

    PathManager* manager = nullptr;
    RecordingNode* node = nullptr;
    TestDir dir;
};

} // namespace

TEST_F(JsonPaths, FileGivesItsIdTheAcceptedPathsInOrder) {
    // Each point is [x, y, angle, time]; this path runs from (0,0) at time 0 to (100,0) at time 1.
    WriteText(dir.file("12.json"), "[[[0, 0, 0, 0], [100, 0, 0, 1]]]");
    // Table 0 receives the path under id 12, taken from the file name.
    manager->LoadSinglePhasePathFile(dir.file("12.json"));
    const auto paths = PathManager::ParseJsonPaths(dir.file("12.json"));
    ASSERT_EQ(paths.size(), 1u);
    ASSERT_EQ(paths[0].size(), 2u);
    EXPECT_EQ(paths[0][1].position, cocos2d::Vec2(100, 0));
    EXPECT_EQ(paths[0][1].time, 1);
    // Progress 0.5 lies halfway along, giving x 50; the offsets (3,4) are then added, giving 53
    // and 4.
    ASSERT_TRUE(Place(0, 12, 0, 500, 1000, 3, 4));
    EXPECT_EQ(node->getPositionX(), 53);
    EXPECT_EQ(node->getPositionY(), 4);
    EXPECT_FALSE(Place(1, 12, 0, 500)); // the other table
    // Index 1 is past the single path and -1 is below it, so neither places.
    EXPECT_FALSE(Place(0, 12, 1, 500));
    EXPECT_FALSE(Place(0, 12, -1, 500));
}

TEST_F(JsonPaths, MalformedPointsAndPathsAreSkipped) {
    // The first path holds only bad points (three or five numbers, a string, a null, a bare
    // number) and is dropped whole; the bare 5 is no path; the two one-point paths survive,
    // fractional values included.
    WriteText(dir.file("3.json"),
              "[[[1, 2, 3], [1, 2, 3, 4, 5], [\"a\", 2, 3, 4], [1, null, 3, 4], 7],"
              " 5, [[9, 8, 7, 0.5]], [[1.5, 2, 3, 0]]]");
    const auto paths = PathManager::ParseJsonPaths(dir.file("3.json"));
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0][0].position, cocos2d::Vec2(9, 8));
    EXPECT_EQ(paths[0][0].angle, 7);
    EXPECT_EQ(paths[1][0].position.x, 1.5f);
    // A value that is not an array yields an empty path.
    const rapidjson::Value number(5);
    EXPECT_TRUE(PathManager::ParseJsonPath(number).empty());
}

TEST_F(JsonPaths, UnreadableFilesClaimTheirIdWithNoPaths) {
    // The contents are not JSON, an object instead of an array, an empty file, and text behind a
    // leading NUL; the explicit length of 14 keeps that NUL in the string.
    const std::pair<const char*, std::string> files[] = {
        {"20.json", "not json"}, {"21.json", "{\"a\": [[[0, 0, 0, 0]]]}"}, {"22.json", ""},
        {"23.json", std::string("\0[[[0,0,0,0]]]", 14)},
    };
    for (const auto& [name, text] : files) {
        WriteText(dir.file(name), text);
        manager->LoadSinglePhasePathFile(dir.file(name));
        // Rewriting valid content and loading again changes nothing: the failed first load already
        // claimed the id, and a second load of a claimed id is dropped.
        WriteText(dir.file(name), "[[[0, 0, 0, 0], [100, 0, 0, 1]]]");
        manager->LoadSinglePhasePathFile(dir.file(name));
        // std::atoi stops at the dot, so "20.json" names id 20.
        EXPECT_FALSE(Place(0, std::atoi(name), 0, 500)) << name;
    }
    manager->LoadSinglePhasePathFile(dir.file("24.json")); // missing
    EXPECT_FALSE(Place(0, 24, 0, 500));
}

// A damaged file may nest arrays far deeper than any path: it is read without exhausting the stack and
// gives no paths.
TEST_F(JsonPaths, DeeplyNestedFileGivesNoPathsAndDoesNotCrash) {
    constexpr std::size_t kDepth = 1000000;
    // A million balanced brackets form well-formed JSON with no point at any level; only the depth
    // makes it hard to read.
    WriteText(dir.file("70.json"), std::string(kDepth, '[') + std::string(kDepth, ']'));
    EXPECT_TRUE(PathManager::ParseJsonPaths(dir.file("70.json")).empty());
    manager->LoadSinglePhasePathFile(dir.file("70.json"));
    EXPECT_FALSE(Place(0, 70, 0, 500));
}

TEST_F(JsonPaths, SecondFileWithTheSameIdIsDropped) {
    WriteText(dir.file("5.json"), "[[[10, 0, 0, 0], [10, 0, 0, 1]]]");
    std::filesystem::create_directories(dir.file("b"));
    WriteText(dir.file("b/5.x.json"), "[[[20, 0, 0, 0], [20, 0, 0, 1]]]");
    // Both names begin with 5, so the group table (type 1) keeps only the first file's path at x
    // 10.
    manager->LoadSinglePhaseGroupPathFile(dir.file("5.json"));
    manager->LoadSinglePhaseGroupPathFile(dir.file("b/5.x.json"));
    ASSERT_TRUE(Place(1, 5, 0, 100));
    EXPECT_EQ(node->getPositionX(), 10);
}

TEST_F(JsonPaths, FolderLoadsEveryJsonEntryOfItsFirstLevel) {
    WriteText(dir.file("31.json"), "[[[31, 0, 0, 0], [31, 0, 0, 1]]]");
    WriteText(dir.file("32.txt"), "[[[32, 0, 0, 0], [32, 0, 0, 1]]]");
    std::filesystem::create_directories(dir.file("deeper"));
    WriteText(dir.file("deeper/33.json"), "[[[33, 0, 0, 0], [33, 0, 0, 1]]]");
    // Only .json entries directly in the folder load: 32.txt has the wrong extension and 33.json
    // sits one level down.
    manager->LoadSinglePhasePathDir(dir.path());
    EXPECT_TRUE(Place(0, 31, 0, 100));
    EXPECT_FALSE(Place(0, 32, 0, 100));
    EXPECT_FALSE(Place(0, 33, 0, 100));
    // A missing folder loads nothing and lists nothing, without failing.
    manager->LoadSinglePhaseGroupPathDir(dir.file("does-not-exist"));
    EXPECT_TRUE(PathManager::ListDirectory(dir.file("does-not-exist")).empty());
    // The listing counts every entry, the subfolder included: 31.json, 32.txt and deeper.
    EXPECT_EQ(PathManager::ListDirectory(dir.path()).size(), 3u);
}

// Folder and file names are UTF-8 on every system; Windows would read a plain string in its ANSI code page.
TEST_F(JsonPaths, FolderWithChineseNamesIsListedAndLoaded) {
    dir.write("鱼 路径/34 鱼.json", "[[[34, 0, 0, 0], [34, 0, 0, 1]]]");
    const std::string folder = dir.file("鱼 路径");
    // The listing gives full paths, with the folder joined to each UTF-8 entry name by a slash.
    EXPECT_EQ(PathManager::ListDirectory(folder), std::vector<std::string>{folder + "/34 鱼.json"});
    manager->LoadSinglePhasePathDir(folder);
    EXPECT_TRUE(Place(0, 34, 0, 100));
}

TEST_F(JsonPaths, PlacementInterpolatesBetweenTimedPoints) {
    // The points' times 0, 0.5, 0.6, 0.8 and 0.95 carry the angles 350, 10, 0, 200 and 9.
    WriteText(dir.file("40.json"),
              "[[[0, 0, 350, 0], [100, 0, 10, 0.5], [100, 100, 0, 0.6], [0, 100, 200, 0.8], [9, 9, 9, 0.95]]]");
    manager->LoadSinglePhasePathFile(dir.file("40.json"));
    struct Case {
        double elapsed, duration;
        float x, y, rotation;
    };
    // Rotation is the negated interpolated angle, and each mid-path case sits halfway through its
    // segment: 550 is halfway from 0.5 to 0.6, giving (100, 50) and angle 5.
    const Case cases[] = {
        {250, 1000, 50, 0, -360},     // 350 -> 10 wraps forward: 360
        {550, 1000, 100, 50, -5},     // 10 -> 0
        {700, 1000, 50, 100, -100},   // 0 -> 200: 100
        {990, 1000, 9, 9, -9},      // progress 0.99: the last point plus the offsets
        {5, 0, 9, 9, -9},           // duration 0 likewise
        {960, 1000, 9, 9, -9},        // on the last point: no offsets
        {-100, 1000, 0, 0, -350},   // before the first point: waits there
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Place(0, 40, 0, c.elapsed, c.duration, 10, 10)) << c.elapsed;
        // Every placement sets rotation before position.
        EXPECT_EQ(node->calls, (std::vector<std::string>{"rotation", "position"}));
        // The cases' x and y exclude the (10,10) offsets, which are added here for every case
        // except 960.
        const float offset = c.elapsed == 960 ? 0 : 10;
        EXPECT_NEAR(node->getPositionX(), c.x + offset, 1e-3) << c.elapsed;
        EXPECT_NEAR(node->getPositionY(), c.y + offset, 1e-3) << c.elapsed;
        EXPECT_NEAR(node->getRotation(), c.rotation, 1e-3) << c.elapsed;
    }
    // Angles 10 -> 350 wrap backwards to 0.
    WriteText(dir.file("41.json"), "[[[0, 0, 10, 0], [0, 0, 350, 1]]]");
    manager->LoadSinglePhasePathFile(dir.file("41.json"));
    // Halfway from 10 turning to -10 passes 0.
    ASSERT_TRUE(Place(0, 41, 0, 500));
    EXPECT_FLOAT_EQ(node->getRotation(), 0);
    // Progress that is no number, unknown types and a null node place nothing.
    EXPECT_FALSE(Place(0, 40, 0, NAN));
    // Types 2 and 255 name no table in this manager, unlike 0 and 1.
    EXPECT_FALSE(Place(2, 40, 0, 500));
    EXPECT_FALSE(Place(255, 40, 0, 500));
    // Passes only if a null node is ignored without a crash.
    manager->Update(0, nullptr, 40, 0, 500, 0, 1000, false, 0, 0, 0);
}

// A turn of exactly 270 degrees either way is taken the short way round (by 90 the other way); 269
// is turned as it is.
TEST_F(JsonPaths, TurnsOf270DegreesWrapAtTheBoundary) {
    // Path 0 turns from 0 to 270, path 1 from 270 to 0, and path 2 from 0 to 269; each is read at
    // progress 0.5.
    WriteText(dir.file("42.json"), "[[[0, 0, 0, 0], [0, 0, 270, 1]], [[0, 0, 270, 0], [0, 0, 0, 1]], "
                                   "[[0, 0, 0, 0], [0, 0, 269, 1]]]");
    manager->LoadSinglePhasePathFile(dir.file("42.json"));
    const struct {
        int index;
        float rotation;
    } cases[] = {{0, 45}, {1, -315}, {2, -134.5f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Place(0, 42, c.index, 500)) << c.index;
        EXPECT_NEAR(node->getRotation(), c.rotation, 1e-3) << c.index;
    }
}

TEST_F(JsonPaths, FlippedPlacementMirrorsTheOffsetsToo) {
    manager->SetScreen(800, 600);
    EXPECT_EQ(manager->GetScreenWidth(), 800);
    EXPECT_EQ(manager->GetScreenHeight(), 600);
    WriteText(dir.file("50.json"), "[[[100, 50, 30, 0], [100, 50, 30, 1]]]");
    manager->LoadSinglePhasePathFile(dir.file("50.json"));
    // Flipped, the point plus its offsets is mirrored across the 800x600 screen: x 800 - (100 +
    // 10) = 690, y 600 - (50 + 20) = 530, and rotation -30 turns by 180 to 150.
    ASSERT_TRUE(Place(0, 50, 0, 100, 1000, 10, 20, true));
    EXPECT_EQ(node->getPositionX(), 690);
    EXPECT_EQ(node->getPositionY(), 530);
    EXPECT_EQ(node->getRotation(), 150);
}

TEST_F(JsonPaths, FindPointByTimeStaysInsideThePath) {
    const PathManager::JsonPath path{{{0, 0}, 0.2f, 0}, {{1, 0}, 0.4f, 0}, {{2, 0}, 0.6f, 0}};
    // The answer is the last point whose time lies strictly below the progress, clamped to the
    // path. Progress 0.4 equals point 1's time and so gives 0, progress past 0.6 gives the last
    // index 2, and anything at or below 0.2, NaN included, gives 0.
    const std::pair<double, int> cases[] = {
        {0.5, 1}, {0.45, 1}, {0.4, 0}, {0.2, 0}, {0.7, 2}, {0.1, 0}, {-5, 0}, {1e300, 2}, {NAN, 0}, {-INFINITY, 0},
    };
    for (const auto& [progress, index] : cases) EXPECT_EQ(PathManager::FindPointByTime(path, progress), index) << progress;
}

TEST_F(JsonPaths, SegmentsPlaceByKind) {
    manager->SetScreen(800, 600);
    manager->AddSegment(1, std::make_unique<LineSegment>(0.0f, 10.0f, 0.0f, 0.0f, 10.0f, 0.0f));
    // Time 105 against start 100 is 5 into the segment's 10, halfway, so x is 5; the rightward
    // line's angle 90 becomes rotation -90.
    manager->UpdateSegments(node, 1, 105, 100, false);
    EXPECT_FLOAT_EQ(node->getPositionX(), 5);
    EXPECT_FLOAT_EQ(node->getRotation(), -90);
    node->calls.clear();
    manager->UpdateSegments(node, 1, 111, 100, false);
    EXPECT_TRUE(node->calls.empty()); // after its end time
    // Id 2 has no segment, so nothing is placed.
    manager->UpdateSegments(node, 2, 105, 100, false);
    EXPECT_TRUE(node->calls.empty());

    // GetAngle is 90 for a rightward line and -90 for a leftward one.
    EXPECT_FLOAT_EQ(LineSegment(0, 1, 0, 0, 10, 0).GetAngle(), 90);
    EXPECT_FLOAT_EQ(LineSegment(0, 1, 10, 0, 0, 0).GetAngle(), -90);
    EXPECT_FLOAT_EQ(LineSegment(0, 1, 0, 0, 0, -10).GetAngle(), 176.85841f);

    const float pi = 3.14159265f;
    ArcSegment arc(0, 2, 100, 100, 0, 10, pi);
    arc.Apply(node, 1, false);
    EXPECT_NEAR(node->getPositionX(), 100, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 110, 1e-4);
    EXPECT_FLOAT_EQ(node->getRotation(), -(pi / 2 + 90));
    StaySegment stay(0, 5, 7, 8, 45);
    // Flipped on the 800x600 screen, the stay point (7,8) mirrors to (793,592), and its negated
    // angle -45 turns by 180 to rotation 135.
    stay.Apply(node, 2, true);
    EXPECT_EQ(node->getPositionX(), 793);
    EXPECT_EQ(node->getPositionY(), 592);
    EXPECT_EQ(node->getRotation(), 135);
}

TEST(PathManagerThreaded, WorkerPlacesThroughTheMainThreadAndReleaseStopsIt) {
    PathManager* manager = PathManager::GetInstance();
    TestDir dir;
    WriteText(dir.file("60.json"), "[[[0, 0, 0, 0], [100, 0, 0, 1]]]");
    manager->LoadSinglePhasePathFile(dir.file("60.json"));
    RecordingNode* node = RecordingNode::make();
    manager->SetNodePos(0, node, 60, 0, 250, 0, 1000, false, 0, 0, 0);
    EXPECT_TRUE(node->calls.empty()); // stored only: no worker runs
    manager->StartUpdateThread();
    // Once the worker runs, it computes the placement and hands it to the main thread; progress
    // 0.5 on path 60 gives x 50.
    manager->SetNodePos(0, node, 60, 0, 500, 0, 1000, false, 0, 0, 0);
    cocos2d::Scheduler* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // Spins the scheduler so that the posted placement runs on this thread.
    while (node->getPositionX() != 50) {
        scheduler->update(0);
        std::this_thread::yield();
    }
    manager->SetNodePos(0, node, 60, 0, 750, 0, 1000, false, 0, 0, 0);
    // Released while the 750 placement may still be in flight.
    PathManager::Release();
    // Placements already handed over still reach the node on the main thread; the node is kept alive
    // until then.
    scheduler->update(0);
    // One reference is left, the test's own, so the manager's hold on the node has ended.
    EXPECT_EQ(node->getReferenceCount(), 1u);
    node->release();
    // A manager whose worker never ran is released at once.
    PathManager::GetInstance();
    PathManager::Release();
}
