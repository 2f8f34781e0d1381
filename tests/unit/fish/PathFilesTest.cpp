/*
 * Tests how NewPathManager reads point-list and group files and fills its three tables.
 * GetFishPathDuration looks the tables up by placement type: 0 is single-phase and 1 is group,
 * both by id and list index, while 2 is multi-phase, by the id in the third argument. A found list
 * yields 16 per point, a claimed but empty one 0, and no entry at all 20000. The fixture takes the
 * singleton in SetUp and releases it in TearDown, so each test starts from an empty manager.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FishTestSupport.h"
#include "NewPathManager.h"
#include "PathId.h"
#include "TestDir.h"

using game::fishgame2d::NewPathManager;
using game::fishgame2d::PathPoint;
using game::fishgame2d::PointList;
using game::fishgame2d::PointLists;
using namespace fishtest;

namespace {

class PathFiles : public ::testing::Test {
protected:
    void SetUp() override { manager = NewPathManager::GetInstance(); }
    void TearDown() override { NewPathManager::Release(); }

    NewPathManager* manager = nullptr;
    TestDir dir;
};

// ASSERT_EQ inside this void helper returns from the helper only; the calling test goes on.
void ExpectPoints(const PointList& actual, const std::vector<PathPoint>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].x, expected[i].x) << i;
        EXPECT_EQ(actual[i].y, expected[i].y) << i;
        EXPECT_EQ(actual[i].angle, expected[i].angle) << i;
    }
}

} // namespace

TEST(PathId, TakesTheLeadingNumberOfTheBaseName) {
    // Leading whitespace and a '+' are accepted, reading stops at the first non-digit ('12.5'
    // gives 12), a name without a leading number gives 0, and 99999999999 clamps to 2147483647.
    const std::pair<const char*, int> cases[] = {
        {"paths/101.dat", 101}, {"paths\\7.bin", 7}, {"12.5.bin", 12}, {"-3.bin", -3}, {"7a.bin", 7},
        {".bin", 0},           {"abc", 0},          {"dir/", 0},       {"", 0},         {"a/b\\c/12.bin", 0},
        {" +42.bin", 42},      {"x//y///9.bin", 9}, {"99999999999.bin", 2147483647},
    };
    for (const auto& [name, id] : cases) EXPECT_EQ(game::fishgame2d::PathIdOfFileName(name), id) << name;
}

TEST(PathId, SplitCutsAtRunsOfDelimiters) {
    // Runs of '/' make one cut; a leading '/' yields an empty first token, trailing ones yield
    // nothing, and empty text yields one empty token.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a/b//c", {"a", "b", "c"}}, {"/a", {"", "a"}}, {"a//", {"a"}}, {"", {""}}, {"abc", {"abc"}},
    };
    for (const auto& [text, expected] : cases) {
        // Tokens are appended after what the vector already holds, so "kept" must survive at the
        // front.
        std::vector<std::string> tokens{"kept"};
        game::fishgame2d::split(text, "/", tokens);
        std::vector<std::string> all{"kept"};
        all.insert(all.end(), expected.begin(), expected.end());
        EXPECT_EQ(tokens, all) << text;
    }
}

TEST_F(PathFiles, PointListFileOfThirtySixBytesIsThreePointsInOrder) {
    // Three 12-byte records make a 36-byte file; extreme and negative-zero values must read back
    // as written and in file order.
    const std::vector<PathPoint> points{{1.5f, -2, 90}, {1e30f, 0, -0.0f}, {7, 8, 9}};
    WritePointFile(dir.file("36.bin"), points);
    PointList list;
    NewPathManager::ReadPoints(dir.file("36.bin"), list);
    ExpectPoints(list, points);
}

TEST_F(PathFiles, GroupFileBlocksOf24And0And12Bytes) {
    // Block lengths 24, 0 and 12 give lists of 2, 0 and 1 points; the empty block still takes its
    // slot.
    WriteGroupFile(dir.file("8.bin"), {Ramp(2), {}, Ramp(1, 50)});
    PointLists lists;
    NewPathManager::ReadPointGroups(dir.file("8.bin"), lists);
    ASSERT_EQ(lists.size(), 3u);
    ExpectPoints(lists[0], Ramp(2));
    EXPECT_TRUE(lists[1].empty());
    ExpectPoints(lists[2], Ramp(1, 50));
}

TEST_F(PathFiles, LoadedEntriesAreFoundByPlacementLookups) {
    // 250 points go into the multi-phase table (250 × 16 = 4000). The same group file feeds both
    // the single-phase and the group table, where list 1 has 20 points (320) and list 0 has 10
    // (160).
    WritePointFile(dir.file("3.bin"), Ramp(250));
    WriteGroupFile(dir.file("4.bin"), {Ramp(10), Ramp(20)});
    manager->LoadMutiPhasePathFile(dir.file("3.bin"));
    manager->LoadSinglePhasePathFile(dir.file("4.bin"));
    manager->LoadSinglePhaseGroupPathFile(dir.file("4.bin"));
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 3), 4000);
    EXPECT_EQ(manager->GetFishPathDuration(0, 4, 1), 320);
    EXPECT_EQ(manager->GetFishPathDuration(1, 4, 0), 160);
    // The tables are independent: id 3 exists only in the multi-phase one.
    EXPECT_EQ(manager->GetFishPathDuration(0, 3, 0), 20000);
}

TEST_F(PathFiles, FirstFileOfAnIdIsKept) {
    WritePointFile(dir.file("1.bin"), Ramp(5));
    std::filesystem::create_directories(dir.file("x"));
    // Same leading number 1 in another directory with another extension: the second load is
    // ignored, so the duration stays at 5 points.
    WritePointFile(dir.file("x/1.dat"), Ramp(9));
    manager->LoadMutiPhasePathFile(dir.file("1.bin"));
    manager->LoadMutiPhasePathFile(dir.file("x/1.dat"));
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 1), 5 * 16);
}

TEST_F(PathFiles, MissingFileClaimsItsIdUntilCleared) {
    // A missing file still takes id 5 in the multi-phase table with an empty list (duration 0); in
    // the single-phase table list 0 is not there, so the default comes back.
    manager->LoadMutiPhasePathFile(dir.file("5.bin"));
    manager->LoadSinglePhasePathFile(dir.file("5.bin"));
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 5), 0);
    EXPECT_EQ(manager->GetFishPathDuration(0, 5, 0), 20000);
    WritePointFile(dir.file("5.bin"), Ramp(7));
    // The file now exists, but id 5 is already taken, so nothing changes until clearPathFile.
    manager->LoadMutiPhasePathFile(dir.file("5.bin"));
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 5), 0);
    manager->clearPathFile();
    manager->LoadMutiPhasePathFile(dir.file("5.bin"));
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 5), 7 * 16);
}

TEST_F(PathFiles, ListLoadReportsEachFileThenDone) {
    WritePointFile(dir.file("1.bin"), Ramp(1));
    WritePointFile(dir.file("2.bin"), Ramp(2));
    std::vector<std::string> events;
    // Called with the count loaded so far and the total; 3.bin is missing, so its report sees a
    // claimed but empty entry (0).
    auto progress = [&](int loaded, int total) {
        // The file's entry is in before its report.
        EXPECT_EQ(manager->GetFishPathDuration(2, 0, loaded), loaded <= 2 ? loaded * 16 : 0);
        events.push_back(std::to_string(loaded) + "/" + std::to_string(total));
    };
    auto done = [&] { events.push_back("done"); };
    manager->LoadMutiPhasePathFiles({dir.file("1.bin"), dir.file("2.bin"), dir.file("3.bin")}, progress, done);
    EXPECT_EQ(events, (std::vector<std::string>{"1/3", "2/3", "3/3", "done"}));
    events.clear();
    // An empty list still calls done, with no progress reports.
    manager->LoadSinglePhasePathFiles({}, progress, done);
    EXPECT_EQ(events, std::vector<std::string>{"done"});
    // Null callbacks are accepted.
    manager->LoadSinglePhaseGroupPathFiles({dir.file("1.bin")}, nullptr, nullptr);
}

TEST_F(PathFiles, ClearEmptiesAllTablesAndKeepsTheScreen) {
    WritePointFile(dir.file("6.bin"), Ramp(3));
    WriteGroupFile(dir.file("7.bin"), {Ramp(3)});
    manager->SetScreen(1280, 720);
    manager->LoadMutiPhasePathFile(dir.file("6.bin"));
    manager->LoadSinglePhasePathFile(dir.file("7.bin"));
    manager->LoadSinglePhaseGroupPathFile(dir.file("7.bin"));
    manager->clearPathFile();
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 6), 20000);
    EXPECT_EQ(manager->GetFishPathDuration(0, 7, 0), 20000);
    EXPECT_EQ(manager->GetFishPathDuration(1, 7, 0), 20000);
    // The screen size survives: a flipped placement still mirrors through (640, 360).
    WritePointFile(dir.file("6.bin"), {{100, 200, 0}});
    manager->LoadMutiPhasePathFile(dir.file("6.bin"));
    RecordingNode* node = RecordingNode::make();
    // The flip mirrors through the centre of the 1280×720 screen: (100,200) goes to 1280−100 =
    // 1180 and 720−200 = 520.
    manager->SetNodePos(2, node, 0, 6, 0, 0, 0, true, 0, 0, 0);
    EXPECT_EQ(node->getPositionX(), 1180);
    EXPECT_EQ(node->getPositionY(), 520);
    node->release();
}

// Damaged files: only whole records and whole blocks are used; reading stops where the file stops
// making sense, and never reads past its last byte (AddressSanitizer watches the buffer).
TEST_F(PathFiles, DamagedPointListDropsTheTrailingPartialRecord) {
    // Two whole records (24 bytes) followed by 1, 4 or 11 stray bytes, each fewer than a 12-byte
    // record, so the stray bytes never form a point.
    for (int extra : {1, 4, 11}) {
        std::vector<unsigned char> bytes;
        AppendPoints(bytes, Ramp(2));
        bytes.insert(bytes.end(), static_cast<std::size_t>(extra), 0x41);
        WriteBytes(dir.file("9.bin"), bytes);
        PointList list;
        NewPathManager::ReadPoints(dir.file("9.bin"), list);
        ExpectPoints(list, Ramp(2));
    }
    // Three bytes hold no whole record at all.
    WriteBytes(dir.file("10.bin"), {1, 2, 3});
    PointList list;
    NewPathManager::ReadPoints(dir.file("10.bin"), list);
    EXPECT_TRUE(list.empty());
}

TEST_F(PathFiles, DamagedGroupFilesKeepTheWholeBlocksBeforeTheDamage) {
    struct Case {
        const char* what;
        std::vector<unsigned char> tail;
        std::size_t lists;
    };
    // Builds a block: a 32-bit length followed by `present` zero bytes, a count that may disagree
    // with that length.
    auto block = [](std::int32_t length, std::size_t present) {
        std::vector<unsigned char> bytes;
        AppendInt32(bytes, length);
        bytes.insert(bytes.end(), present, 0);
        return bytes;
    };
    // Each tail follows one valid 24-byte block. A length of 13 with 13 bytes present keeps a
    // second list of one point, and a final length of 0 keeps an empty second list. A length past
    // the end, a negative or huge length, or too few bytes for a length field drops the whole
    // tail.
    const Case cases[] = {
        {"length past the end", block(24, 12), 1},
        {"negative length", block(-12, 12), 1},
        {"huge length", block(0x7fffffff, 4), 1},
        {"three bytes left", {1, 2, 3}, 1},
        {"length not a multiple of 12", block(13, 13), 2},
        {"length alone at the end", block(0, 0), 2},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes;
        AppendInt32(bytes, 24);
        AppendPoints(bytes, Ramp(2));
        bytes.insert(bytes.end(), c.tail.begin(), c.tail.end());
        WriteBytes(dir.file("11.bin"), bytes);
        PointLists lists;
        NewPathManager::ReadPointGroups(dir.file("11.bin"), lists);
        ASSERT_EQ(lists.size(), c.lists) << c.what;
        ExpectPoints(lists[0], Ramp(2));
        if (c.lists == 2) {
            // Only the 13-byte case has a tail longer than its 4-byte length field, and it yields
            // one point.
            EXPECT_EQ(lists[1].size(), c.tail.size() > 4 ? 1u : 0u) << c.what;
        }
    }
}

TEST_F(PathFiles, ReleaseGivesAFreshEmptyManager) {
    WritePointFile(dir.file("12.bin"), Ramp(3));
    manager->LoadMutiPhasePathFile(dir.file("12.bin"));
    // While the manager is alive, GetInstance returns the same object.
    EXPECT_EQ(NewPathManager::GetInstance(), manager);
    // A second Release with no instance left is allowed.
    NewPathManager::Release();
    NewPathManager::Release();
    // GetInstance then builds a new manager with no entries, so id 12 gives the default 20000.
    manager = NewPathManager::GetInstance();
    EXPECT_EQ(manager->GetFishPathDuration(2, 0, 12), 20000);
}
