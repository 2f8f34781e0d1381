/*
 * Checks how ProjectConfig reads and writes the shell's command line. The cases cover default
 * values, folder normalisation and the accepted forms of resolution, scale and position. They also
 * cover the debug log path, the split of first search paths, orientation changes and a round trip
 * through makeCommandLine. The parse helper puts a program path in front, so each test lists
 * options only; parseCommandLine returns nothing and the result is read through getters.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "ProjectConfig.h"

namespace {

ProjectConfig parse(std::vector<std::string> args) {
    // The program path takes the first place of a real argument list, so the options start after
    // it.
    args.insert(args.begin(), "/opt/client/client");
    ProjectConfig config;
    config.parseCommandLine(args);
    return config;
}

} // namespace

TEST(ProjectConfig, InitialValues) {
    ProjectConfig config;
    EXPECT_EQ(config.getProjectDir(), "");
    // By default the frame is 960 by 640, the landscape order, with scale 1 and no retina display.
    EXPECT_EQ(config.getFrameSize(), cocos2d::Size(960, 640));
    EXPECT_FLOAT_EQ(config.getFrameScale(), 1.0f);
    EXPECT_FALSE(config.isRetinaDisplay());
    EXPECT_EQ(config.getWindowOffset(), cocos2d::Vec2(0, 0));
    EXPECT_FALSE(config.isWriteDebugLogToFile());
    EXPECT_TRUE(config.getFirstSearchPath().empty());
    EXPECT_EQ(config.getWritableRealPath(), "");
}

TEST(ProjectConfig, FoldersAreNormalisedWithTrailingSeparator) {
    // Backslashes become forward slashes and a trailing "/" is added to both folders.
    auto config = parse({"-workdir", "C:\\games\\demo", "-writable-path", "/tmp/save"});
    EXPECT_EQ(config.getProjectDir(), "C:/games/demo/");
    EXPECT_EQ(config.getWritableRealPath(), "/tmp/save/");

    auto fallback = parse({"-workdir", "/p/demo"});
    EXPECT_EQ(fallback.getWritableRealPath(), "/p/demo/") << "an empty writable path is the project folder";

    auto macro = parse({"-workdir", "/p/demo", "-writable-path", "$(PROJDIR)/save"});
    // The macro is replaced by the project folder, and the result is normalised like any other
    // folder.
    EXPECT_EQ(macro.getWritableRealPath(), "/p/demo/save/");

    // The shell enters the project folder before it looks scripts up, so a relative one is made absolute.
    auto relative = parse({"-workdir", "samples/../demo"});
    // A relative folder is resolved against the working directory with ".." collapsed:
    // "samples/../demo" ends as the current path plus "/demo/".
    EXPECT_EQ(relative.getProjectDir(), std::filesystem::current_path().generic_u8string() + "/demo/");
    // Folder names are UTF-8 on every system, Windows too.
    auto chinese = parse({"-workdir", "我的 游戏/../游戏 project"});
    EXPECT_EQ(chinese.getProjectDir(), std::filesystem::current_path().generic_u8string() + "/游戏 project/");
}

TEST(ProjectConfig, ResolutionForms) {
    struct Case {
        std::vector<std::string> args;
        cocos2d::Size expected;
    };
    // Each value that cannot be read leaves the default 960 by 640. "-portrait" turns the default
    // to 640 by 960, and a later "-landscape" turns it back, so the last orientation option wins.
    const Case cases[] = {
        {{"-resolution", "1024x768"}, {1024, 768}},
        {{"-resolution", "1024"}, {960, 640}},  // no "x"
        {{"-resolution", "x768"}, {960, 640}},  // nothing before "x"
        {{"-resolution", "0x768"}, {960, 640}}, // a side not above 0
        {{"-resolution", "1024x-5"}, {960, 640}},
        {{"-portrait"}, {640, 960}},
        {{"-portrait", "-landscape"}, {960, 640}},
        {{"-resolution"}, {960, 640}}, // value missing: parsing ends
    };
    for (const auto& c : cases) {
        // The message names the first argument and the count, so a failing case can be told apart.
        EXPECT_EQ(parse(c.args).getFrameSize(), c.expected) << c.args[0] << " " << c.args.size();
    }
}

TEST(ProjectConfig, ScalePositionAndRetina) {
    // A scale of zero or below is ignored and 1 stays; 0.5 is taken as given.
    EXPECT_FLOAT_EQ(parse({"-scale", "0"}).getFrameScale(), 1.0f);
    EXPECT_FLOAT_EQ(parse({"-scale", "-2"}).getFrameScale(), 1.0f);
    EXPECT_FLOAT_EQ(parse({"-scale", "0.5"}).getFrameScale(), 0.5f);

    EXPECT_EQ(parse({"-position", "0,100"}).getWindowOffset(), cocos2d::Vec2(0, 100));
    EXPECT_EQ(parse({"-position", "40,100"}).getWindowOffset(), cocos2d::Vec2(40, 100));
    // A position needs both numbers around the comma; "40" or ",100" leaves the offset at (0, 0).
    EXPECT_EQ(parse({"-position", "40"}).getWindowOffset(), cocos2d::Vec2(0, 0));
    EXPECT_EQ(parse({"-position", ",100"}).getWindowOffset(), cocos2d::Vec2(0, 0));

    EXPECT_TRUE(parse({"-retina-display"}).isRetinaDisplay());
}

TEST(ProjectConfig, DebugLogOption) {
    auto relative = parse({"-workdir", "/p/demo", "-write-debug-log", "logs/run.log"});
    EXPECT_TRUE(relative.isWriteDebugLogToFile());
    // A relative log path is joined to the project folder: "logs/run.log" under "/p/demo/" gives
    // "/p/demo/logs/run.log".
    EXPECT_EQ(relative.getDebugLogFilePath(), "/p/demo/logs/run.log");

    EXPECT_EQ(parse({"-workdir", "/p", "-write-debug-log", "/var/tmp/x.log"}).getDebugLogFilePath(),
              "/var/tmp/x.log");
    // An absolute path is kept as it is, apart from backslashes turning into forward slashes.
    EXPECT_EQ(parse({"-workdir", "/p", "-write-debug-log", "D:\\x.log"}).getDebugLogFilePath(), "D:/x.log");

    // Standing last, the option ends the parsing: no debug log.
    auto last = parse({"-workdir", "/p/demo", "-write-debug-log"});
    EXPECT_FALSE(last.isWriteDebugLogToFile());
    EXPECT_EQ(last.getProjectDir(), "/p/demo/");
}

TEST(ProjectConfig, OptionWithoutValueEndsParsingAndUnknownArgumentsAreSkipped) {
    // "stray" and "-unknown" are skipped and "-scale 2" is read. The final "-workdir" has no
    // value, so parsing stops and the folder stays empty.
    auto config = parse({"stray", "-unknown", "-scale", "2", "-workdir"});
    EXPECT_FLOAT_EQ(config.getFrameScale(), 2.0f);
    EXPECT_EQ(config.getProjectDir(), "");

    // Standing last, even the search-path option reads nothing past the arguments.
    auto searchLast = parse({"-scale", "3", "-first-search-path"});
    EXPECT_TRUE(searchLast.getFirstSearchPath().empty());
    EXPECT_FLOAT_EQ(searchLast.getFrameScale(), 3.0f);

    auto single = parse({"/p/demo"});
    EXPECT_EQ(single.getProjectDir(), "") << "a lone argument is no option";
}

TEST(ProjectConfig, FirstSearchPathsSplitOnSemicolon) {
    // Empty pieces between or after semicolons are dropped, and "b\c" is normalised to "b/c".
    auto config = parse({"-first-search-path", "/a;;b\\c;"});
    EXPECT_EQ(config.getFirstSearchPath(), (std::vector<std::string>{"/a", "b/c"}));
}

TEST(ProjectConfig, OrientationChanges) {
    ProjectConfig config;
    config.setFrameSize({640, 960});
    config.changeFrameOrientationToLandscape();
    EXPECT_EQ(config.getFrameSize(), cocos2d::Size(960, 640));
    config.changeFrameOrientationToPortait();
    EXPECT_EQ(config.getFrameSize(), cocos2d::Size(640, 960));
    // Asking for the orientation the frame already has leaves it unchanged; the sides are swapped
    // only when out of order.
    config.changeFrameOrientationToPortait();
    EXPECT_EQ(config.getFrameSize(), cocos2d::Size(640, 960));
}

TEST(ProjectConfig, CommandLineRoundTrip) {
    // Every option that kProjectConfigAll writes is set, so the round trip covers each of them.
    auto config = parse({"-workdir", "/p/demo", "-writable-path", "/w", "-entry", "src/x.lua", "-resolution",
                         "800x600", "-scale", "0.75", "-write-debug-log", "d.log", "-position", "10,20",
                         "-retina-display", "-first-search-path", "/a;/b", "-debugger", "2"});
    auto args = config.makeCommandLine(kProjectConfigAll);
    // makeCommandLine gives options only, so a program name goes in front before parsing again.
    args.insert(args.begin(), "client");
    ProjectConfig copy;
    copy.parseCommandLine(args);
    EXPECT_EQ(copy.getProjectDir(), "/p/demo/");
    EXPECT_EQ(copy.getWritableRealPath(), "/w/");
    EXPECT_EQ(copy.getScriptFile(), "src/x.lua");
    EXPECT_EQ(copy.getFrameSize(), cocos2d::Size(800, 600));
    EXPECT_FLOAT_EQ(copy.getFrameScale(), 0.75f);
    // "d.log" is relative, so it comes back joined to the project folder.
    EXPECT_EQ(copy.getDebugLogFilePath(), "/p/demo/d.log");
    EXPECT_EQ(copy.getWindowOffset(), cocos2d::Vec2(10, 20));
    EXPECT_TRUE(copy.isRetinaDisplay());
    EXPECT_EQ(copy.getFirstSearchPath(), (std::vector<std::string>{"/a", "/b"}));
    EXPECT_EQ(copy.getDebuggerType(), 2);

    // The flag selects which settings are written; frame size alone gives one option and its
    // value.
    auto onlySize = config.makeCommandLine(kProjectConfigFrameSize);
    EXPECT_EQ(onlySize, (std::vector<std::string>{"-resolution", "800x600"}));
}
