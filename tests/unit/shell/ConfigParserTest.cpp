/*
 * Tests the singleton config reader by writing JSON into a temporary folder and reading it back
 * through the parser's getters. Every test gets the same instance, so each one first loads a known
 * good file. Later checks can then show which values a partial, broken or missing file left in
 * place. The cases cover how width, height and the landscape flag combine into the view size, the
 * simulator screen-size list, and input nested far deeper than a recursive reader could follow.
 */
#include <gtest/gtest.h>

#include "ConfigParser.h"
#include "ShellTestSupport.h"
#include "TestDir.h"

namespace {

// Writes text as the folder's config.json and gives its path.
std::string writeConfig(const TestDir& dir, const std::string& text) {
    dir.write("config.json", text);
    // The same file name is overwritten on each call, so one folder serves several reads in a row
    // within a test.
    return dir.file("config.json");
}

} // namespace

TEST(ConfigParser, LargerSideIsWidthThenOrientationOrdersTheSides) {
    TestDir dir;
    auto* parser = ConfigParser::getInstance();
    parser->readConfig(writeConfig(
        dir, R"({"init_cfg": {"name": "Fish Hall", "width": 640, "height": 960, "isLandscape": true}})"));
    // 640 by 960 marked landscape comes back as 960 by 640: the larger side goes to the width when
    // landscape and to the height when not, as the second read shows.
    EXPECT_EQ(parser->getInitViewSize(), cocos2d::Size(960, 640));
    EXPECT_TRUE(parser->isLanscape());
    EXPECT_EQ(parser->getInitViewName(), "Fish Hall");

    parser->readConfig(
        writeConfig(dir, R"({"init_cfg": {"width": 960, "height": 640, "isLandscape": false}})"));
    EXPECT_EQ(parser->getInitViewSize(), cocos2d::Size(640, 960));
    EXPECT_FALSE(parser->isLanscape());
    EXPECT_EQ(parser->getInitViewName(), "Fish Hall") << "members that are absent keep their values";
}

TEST(ConfigParser, SizeNeedsBothSides) {
    TestDir dir;
    auto* parser = ConfigParser::getInstance();
    parser->readConfig(
        writeConfig(dir, R"({"init_cfg": {"width": 800, "height": 600, "isLandscape": true}})"));
    // This file has a width but no height, so the 800 by 600 from the first read must survive.
    parser->readConfig(writeConfig(dir, R"({"init_cfg": {"width": 1280}})"));
    EXPECT_EQ(parser->getInitViewSize(), cocos2d::Size(800, 600));
}

TEST(ConfigParser, BadJsonIsLoggedAndChangesNothing) {
    TestDir dir;
    auto* parser = ConfigParser::getInstance();
    parser->readConfig(writeConfig(dir, R"({"init_cfg": {"name": "Before", "width": 800, "height": 600}})"));
    const std::string bad = writeConfig(dir, R"({"init_cfg": {"name": "After", "width": 1024,)");
    std::string output;
    {
        shelltest::StdoutCapture capture;
        parser->readConfig(bad);
        output = capture.finish();
    }
    // The failure message quotes the file's path, so the search includes it to tie the line to
    // this read.
    EXPECT_NE(output.find("read json file " + bad + " failed because of "), std::string::npos) << output;
    EXPECT_EQ(parser->getInitViewName(), "Before");
    EXPECT_EQ(parser->getInitViewSize(), cocos2d::Size(800, 600));

    // A path inside a folder that does not exist, so the file cannot even be opened.
    parser->readConfig(dir.file("missing/config.json"));
    EXPECT_EQ(parser->getInitViewName(), "Before") << "a missing file changes nothing";
}

TEST(ConfigParser, ScreenSizeList) {
    TestDir dir;
    auto* parser = ConfigParser::getInstance();
    parser->readConfig(writeConfig(
        dir,
        R"({"init_cfg": {}, "simulator_screen_size": [{"title": "iPhone", "width": 640, "height": 960},
                                                      {"title": "Wide", "width": 1280, "height": 720}]})"));
    ASSERT_EQ(parser->getScreenSizeCount(), 2);
    EXPECT_EQ(parser->getScreenSize(1).title, "Wide");
    EXPECT_EQ(parser->getScreenSize(1).width, 1280);
    // An index past the end of the two-entry list gives an entry with an empty title rather than
    // failing.
    EXPECT_EQ(parser->getScreenSize(5).title, "");
}

// A deeply nested member is parsed without recursion: the file is read, not a crash.
TEST(ConfigParser, DeepNestingIsReadWithoutExhaustingTheStack) {
    TestDir dir;
    auto* parser = ConfigParser::getInstance();
    // 200000 opening brackets followed by as many closing ones form a valid but very deep array
    // under "x", placed after init_cfg.
    const int depth = 200000;
    const std::string text = R"({"init_cfg": {"name": "Deep", "width": 320, "height": 200}, "x": )" +
                             std::string(depth, '[') + std::string(depth, ']') + "}";
    parser->readConfig(writeConfig(dir, text));
    EXPECT_EQ(parser->getInitViewName(), "Deep");
}
