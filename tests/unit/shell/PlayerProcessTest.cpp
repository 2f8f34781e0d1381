#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "TestEnv.h"
#include "PlayerMenuItem.h"
#include "ProcessArguments.h"
#include "PublishedFile.h"
#include "PlayerMenuServiceWin.h"
#include "PlayerProtocol.h"
#include "ProjectConfig.h"
#include "SimulatorWin.h"
#include "TestDir.h"
#include "base/Director.h"
#include "platform/GLView.h"

namespace {

// A player that the shell starts is this test program again (the executable of the process). When
// the folder after its "-workdir" holds "player_probe", it writes its arguments there, each ended by
// a zero byte, and ends before any test runs.
[[maybe_unused]] const bool g_playerProbe = [] {
    const std::vector<std::string> args = processArguments();
    for (size_t i = 1; i + 1 < args.size(); ++i) {
        const std::string& folder = args[i + 1];
        if (args[i] != "-workdir" || access((folder + "player_probe").c_str(), F_OK) != 0) continue;
        std::string text;
        for (size_t j = 1; j < args.size(); ++j)
            text += args[j] + '\0';
        PublishFile(folder + "player_argv", text);
        std::_Exit(0);
    }
    return false;
}();

// The arguments of the player started on folder (with its trailing "/"), once it has written them;
// empty when none came within a minute.
std::vector<std::string> awaitPlayerArguments(const std::string& folder) {
    std::vector<std::string> args;
    std::istringstream in(AwaitFile(folder + "player_argv").value_or(""));
    for (std::string arg; std::getline(in, arg, '\0');)
        args.push_back(arg);
    return args;
}

bool hasOption(const std::vector<std::string>& args, const std::string& option, const std::string& value) {
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option && args[i + 1] == value) return true;
    }
    return false;
}

} // namespace

TEST(ShellPlayerProcess, NewPlayerGetsTheSettingsAsSeparateArguments) {
    // Spaces, quotes and shell syntax in a folder name reach the new process untouched.
    TestDir base;
#ifdef _WIN32
    const std::string name = "new player; touch pwned $(id) & %PATH% 'q"; // a name holds no '"' there
#else
    const std::string name = "new player; touch pwned $(id) 'q\"";
#endif
    base.write(name + "/player_probe", "");
    ProjectConfig config;
    config.setProjectDir(base.file(name));
    config.setWritablePath(base.file(name + "/save data"));
    config.setFrameSize(cocos2d::Size(800, 600));
    config.setWindowOffset(cocos2d::Vec2(12, 34));
    SimulatorWin shell;
    shell.openNewPlayerWithProjectConfig(config);
    EXPECT_EQ(awaitPlayerArguments(config.getProjectDir()), config.makeCommandLine(kProjectConfigAll));
}

TEST(ShellPlayerProcess, RefreshAndOrientationMenusStartAPlayerThenQuit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* menuId;
        const char* option;
        const char* value;
    } cases[] = {
        {"REFRESH_MENU", "-position", "30,40"},                // the window's position goes along
        {"DIRECTION_PORTRAIT_MENU", "-resolution", "320x480"}, // the frame turned upright
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                SetTestEnv("CLIENT_HEADLESS", "1");
                bool started = false;
                {
                    TestDir folder;
                    folder.write("config.json",
                                 R"({"init_cfg": {"name": "Player", "width": 480, "height": 320}})");
                    folder.write("player_probe", "");
                    SimulatorWin::setArguments({"client", "-workdir", folder.path(), "-position", "30,40"});
                    SimulatorWin* shell = SimulatorWin::getInstance();
                    shell->loadProjectSettings();
                    shell->prepareFolders();
                    shell->openWindow();
                    shell->setupUI();
                    auto* item = player::PlayerProtocol::getInstance()->getMenuService()->getItem(c.menuId);
                    os::sendMessage(shell->getWindowHandle(), os::WM_COMMAND, item->getCommandId(), 0);
                    auto args = awaitPlayerArguments(folder.path() + "/");
                    started = hasOption(args, "-workdir", folder.path() + "/") &&
                              hasOption(args, c.option, c.value);
                }
                std::_Exit(started && cocos2d::Director::getInstance()->isEnded() ? 7 : 0);
            },
            ::testing::ExitedWithCode(7), "")
            << c.menuId;
    }
}

TEST(ShellStartup, PositionNeedsBothCoordinatesAndScaleIsTheZoom) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetTestEnv("CLIENT_HEADLESS", "1");
            bool placed = false;
            {
                TestDir folder;
                folder.write("config.json",
                             R"({"init_cfg": {"name": "Position", "width": 480, "height": 320}})");
                SimulatorWin::setArguments(
                    {"client", "-workdir", folder.path(), "-position", "0,100", "-scale", "2"});
                SimulatorWin* shell = SimulatorWin::getInstance();
                shell->loadProjectSettings();
                shell->prepareFolders();
                shell->openWindow();
                os::RECT rect;
                os::getWindowRect(shell->getWindowHandle(), &rect);
                float zoom = cocos2d::Director::getInstance()->getOpenGLView()->getFrameZoomFactor();
                // "0,100" leaves the window where the view placed it; with a project folder the zoom
                // is the frame scale.
                placed = rect.left == 0 && rect.top == 0 && zoom == 2.0f;
            }
            std::_Exit(placed ? 7 : 0);
        },
        ::testing::ExitedWithCode(7), "");
}
