/*
 * Drives the shell through loading its settings and through a headless window. The ShellSettings
 * tests build a fresh SimulatorWin for each argument list given to setArguments and check only the
 * resulting ProjectConfig. The ShellWindow suite opens one window by calling loadProjectSettings,
 * prepareFolders, openWindow and setupUI in that order. It then sends that window copy data, file
 * drops and menu commands, and watches the debug log, the event dispatcher, the menu check marks
 * and the view. These tests share the window and the engine singletons, so state one test leaves,
 * such as the frame scale, is what the next one sees.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "TestEnv.h"
#include "AppEvent.h"
#include "ConfigParser.h"
#include "PlayerMenuItem.h"
#include "PlayerMenuServiceWin.h"
#include "PlayerProtocol.h"
#include "ShellTestSupport.h"
#include "SimulatorWin.h"
#include "TestDir.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"

namespace {

// Writes a project's config.json into folder and gives the folder's path.
std::string makeProject(const TestDir& folder, const std::string& name, int width, int height) {
    // The name is pasted into the JSON text as it is, so a name must hold no quote or backslash;
    // every project is marked landscape.
    folder.write("config.json", R"({"init_cfg": {"name": ")" + name + R"(", "width": )" +
                                    std::to_string(width) + R"(, "height": )" + std::to_string(height) +
                                    R"(, "isLandscape": true}})");
    // The folder path has no trailing separator, which is why the tests compare against project
    // plus "/".
    return folder.path();
}

void sendCopyData(os::HWND window, uintptr_t kind, const char* text) {
    os::COPYDATASTRUCT data;
    data.dwData = kind;
    // The length counts the terminating zero, so the receiver gets a complete C string.
    data.cbData = static_cast<uint32_t>(std::strlen(text) + 1);
    data.lpData = const_cast<char*>(text);
    os::sendMessage(window, os::WM_COPYDATA, 0, reinterpret_cast<os::LPARAM>(&data));
}

void clickMenu(os::HWND window, const std::string& menuId) {
    auto* item = player::PlayerProtocol::getInstance()->getMenuService()->getItem(menuId);
    // ASSERT in a void helper returns from the helper only, so no message is sent for an unknown
    // id.
    ASSERT_NE(item, nullptr) << menuId;
    os::sendMessage(window, os::WM_COMMAND, item->getCommandId(), 0);
}

} // namespace

TEST(ShellSettings, SingleArgumentIsProjectFolderWithDebuggerKind2) {
    TestDir projectFolder;
    std::string project = makeProject(projectFolder, "Single", 800, 600);
    // A single argument after the program is taken as the project folder, and the debugger kind
    // becomes 2.
    SimulatorWin::setArguments({"client", project});
    SimulatorWin shell;
    shell.loadProjectSettings();
    EXPECT_EQ(shell.getProjectConfig().getProjectDir(), project + "/");
    EXPECT_EQ(shell.getProjectConfig().getDebuggerType(), 2);
#ifndef _WIN32
    // "config.json" is read from argument 1 only when it begins with "/"; a drive letter does not.
    EXPECT_EQ(shell.getProjectConfig().getFrameSize(), cocos2d::Size(800, 600));
#endif
}

TEST(ShellSettings, TwoArgumentsLeaveProjectFolderEmptyButAbsoluteFirstArgumentLocatesConfig) {
    TestDir projectFolder;
    std::string project = makeProject(projectFolder, "From First Argument", 1024, 768);
    SimulatorWin::setArguments({"client", project, "-scale", "2"});
    SimulatorWin shell;
    shell.loadProjectSettings();
    // With more than one argument, the first is no longer a project folder and the debugger kind
    // stays 0. The later options are still parsed.
    EXPECT_EQ(shell.getProjectConfig().getProjectDir(), "");
    EXPECT_EQ(shell.getProjectConfig().getDebuggerType(), 0);
    EXPECT_FLOAT_EQ(shell.getProjectConfig().getFrameScale(), 2.0f);
#ifndef _WIN32
    // "config.json" is read from argument 1 only when it begins with "/"; a drive letter does not.
    EXPECT_EQ(shell.getProjectConfig().getFrameSize(), cocos2d::Size(1024, 768));
    EXPECT_EQ(ConfigParser::getInstance()->getInitViewName(), "From First Argument");
#endif
}

TEST(ShellSettings, CommandLineOverridesConfigFrame) {
    TestDir projectFolder;
    std::string project = makeProject(projectFolder, "Override", 640, 960);
    SimulatorWin::setArguments({"client", "-workdir", project, "-resolution", "1280x720"});
    SimulatorWin shell;
    shell.loadProjectSettings();
    // config.json asks for 640 by 960, but the -resolution option wins.
    EXPECT_EQ(shell.getProjectConfig().getFrameSize(), cocos2d::Size(1280, 720));
    EXPECT_EQ(shell.getProjectConfig().getDebuggerType(), 0);
}

// One shell window for the whole suite, opened through the real start-up steps (headless).
class ShellWindow : public ::testing::Test {
  protected:
    // Runs once before the first ShellWindow test; every test of the suite uses the window it
    // opens.
    static void SetUpTestSuite() {
        // No real window or modal box, even when the program is started by hand on a desktop.
        SetTestEnv("CLIENT_HEADLESS", "1");
        // folder() keeps its TestDir until the program ends, so the project outlives the suite.
        project = makeProject(folder(), "Shell Window", 480, 320);
        // The relative "logs.txt" is written in the project folder, which is where debugLog reads
        // it.
        SimulatorWin::setArguments({"client", "-workdir", project, "-write-debug-log", "logs.txt",
                                    "-position", "30,40", "-writable-path", project + "/save"});
        shell = SimulatorWin::getInstance();
        shell->loadProjectSettings();
        ASSERT_TRUE(shell->prepareFolders());
        shell->openWindow();
        // setupUI builds the menus that clickMenu looks items up in.
        shell->setupUI();
        window = shell->getWindowHandle();
    }

    // The log's lines as written; the text-mode file of Windows ends them with "\r\n" on disk.
    static std::string debugLog() {
        std::string log = folder().read("logs.txt");
        // Dropping every '\r' lets the same expected text match on every system.
        log.erase(std::remove(log.begin(), log.end(), '\r'), log.end());
        return log;
    }

    // The project folder, kept to the end of the program: the shell goes on using it after the suite.
    static const TestDir& folder() {
        // A function-local static is created on first use and destroyed only at program exit.
        static const TestDir dir;
        return dir;
    }

    static std::string project;
    static SimulatorWin* shell;
    static os::HWND window;
};

std::string ShellWindow::project;
SimulatorWin* ShellWindow::shell = nullptr;
os::HWND ShellWindow::window = nullptr;

TEST_F(ShellWindow, ViewHasConfiguredTitleSizeZoomAndPosition) {
    auto* view = cocos2d::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "Shell Window");
    EXPECT_EQ(view->getFrameSize(), cocos2d::Size(480, 320));
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1.0f) << "with a project folder the zoom is the frame scale";
    os::RECT rect;
    ASSERT_TRUE(os::getWindowRect(window, &rect));
    // "-position 30,40" places the window's top-left corner at (30, 40).
    EXPECT_EQ(rect.left, 30);
    EXPECT_EQ(rect.top, 40);
    EXPECT_EQ(shell->getPositionX(), 30);
    EXPECT_EQ(shell->getPositionY(), 40);
    // The "-writable-path" value reaches the file utilities with a trailing "/".
    EXPECT_EQ(cocos2d::FileUtils::getInstance()->getWritablePath(), project + "/save/");
}

TEST_F(ShellWindow, CopyDataKind1IsWrittenAndFlushedKind2Ignored) {
    // Kind 1 text is appended as a line, while kind 2 is dropped. Reading the file right after the
    // messages shows it was already flushed.
    sendCopyData(window, 1, "first line");
    sendCopyData(window, 2, "kind two");
    sendCopyData(window, 1, "second line");
    std::string log = debugLog();
    EXPECT_NE(log.find("first line\nsecond line\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("kind two"), std::string::npos);
}

TEST_F(ShellWindow, EngineLogReachesTheDebugLog) {
    // Engine logging goes through the same path, so the line lands in the debug log.
    cocos2d::log("engine line %d", 42);
    std::string log = debugLog();
    EXPECT_NE(log.find("engine line 42\n"), std::string::npos) << log;
    // The settings are dumped before the procedure is installed, so they stay out of the file.
    EXPECT_EQ(log.find("Project Config:"), std::string::npos);
}

TEST_F(ShellWindow, DropOfThreeFilesDispatchesTheFirstOnce) {
    std::vector<std::string> paths;
    auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
    auto* listener =
        dispatcher->addCustomEventListener("APP.EVENT.DROP", [&paths](cocos2d::EventCustom* event) {
            auto* appEvent = dynamic_cast<AppEvent*>(event);
            ASSERT_NE(appEvent, nullptr);
            // Drops are dispatched as event type 2 with the file path as data.
            EXPECT_EQ(appEvent->getEventType(), 2);
            paths.push_back(appEvent->getDataString());
        });
    // Three paths dropped in one message must reach the listener as a single event for the first
    // path.
    ASSERT_TRUE(os::sendDropFiles(window, {project + "/a.txt", project + "/b.txt", project + "/c.txt"}));
    dispatcher->removeEventListener(listener);
    // Empties the autorelease pool, so objects created while dispatching do not outlive the test.
    cocos2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(paths, std::vector<std::string>{project + "/a.txt"});
}

TEST_F(ShellWindow, DroppedFolderWithConfigBecomesProject) {
    const std::string before = shell->getProjectConfig().getProjectDir();
    TestDir bare;
    // A folder without config.json must leave the project as it was.
    ASSERT_TRUE(os::sendDropFiles(window, {bare.path()}));
    EXPECT_EQ(shell->getProjectConfig().getProjectDir(), before)
        << "a folder without config.json changes nothing";

    TestDir otherFolder;
    std::string other = makeProject(otherFolder, "Dropped", 800, 600);
    ASSERT_TRUE(os::sendDropFiles(window, {other}));
    // The dropped folder becomes both the project folder and the writable path, each with "/".
    EXPECT_EQ(shell->getProjectConfig().getProjectDir(), other + "/");
    EXPECT_EQ(shell->getProjectConfig().getWritableRealPath(), other + "/");
    const auto& searchPaths = cocos2d::FileUtils::getInstance()->getSearchPaths();
    bool found = false;
    for (const auto& path : searchPaths)
        found = found || path == other + "/";
    EXPECT_TRUE(found) << "the runtime's search paths name the new project folder";
    // Puts the suite's own project folder back for the tests that follow.
    shell->getProjectConfig().setProjectDir(before);
}

TEST_F(ShellWindow, ZoomMenuSetsScaleAndZoomAndCheckedItemDoesNothing) {
    auto* menu = player::PlayerProtocol::getInstance()->getMenuService();
    // At start the scale is 100 percent and the 480 by 320 frame is landscape, so these items
    // carry the check marks.
    EXPECT_TRUE(menu->getItem("VIEW_SCALE_MENU_100")->isChecked());
    EXPECT_TRUE(menu->getItem("DIRECTION_LANDSCAPE_MENU")->isChecked());
    EXPECT_FALSE(menu->getItem("DIRECTION_PORTRAIT_MENU")->isChecked());

    clickMenu(window, "VIEW_SCALE_MENU_50");
    auto* view = cocos2d::Director::getInstance()->getOpenGLView();
    EXPECT_FLOAT_EQ(shell->getProjectConfig().getFrameScale(), 0.5f);
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 0.5f);
    EXPECT_TRUE(menu->getItem("VIEW_SCALE_MENU_50")->isChecked());
    EXPECT_FALSE(menu->getItem("VIEW_SCALE_MENU_100")->isChecked());

    // The scale is changed directly while the 50 percent item stays checked, so a second click on
    // it can show it is ignored.
    shell->getProjectConfig().setFrameScale(0.75f);
    clickMenu(window, "VIEW_SCALE_MENU_50");
    EXPECT_FLOAT_EQ(shell->getProjectConfig().getFrameScale(), 0.75f) << "a checked item does nothing";

    // Clicking 100 percent brings the zoom back to 1 for the tests that follow.
    clickMenu(window, "VIEW_SCALE_MENU_100");
    EXPECT_FLOAT_EQ(view->getFrameZoomFactor(), 1.0f);
}

TEST_F(ShellWindow, MenuCommandDispatchesAppEventJson) {
    std::string data;
    int count = 0;
    auto* dispatcher = cocos2d::Director::getInstance()->getEventDispatcher();
    auto* listener =
        dispatcher->addCustomEventListener("APP.EVENT", [&data, &count](cocos2d::EventCustom* event) {
            ++count;
            auto* appEvent = dynamic_cast<AppEvent*>(event);
            ASSERT_NE(appEvent, nullptr);
            EXPECT_EQ(appEvent->getEventType(), 1);
            data = appEvent->getDataString();
        });
    clickMenu(window, "HELP_MENU");
    os::sendMessage(window, os::WM_COMMAND, 0x10000 | 0x1000, 0); // a notification, not a command
    dispatcher->removeEventListener(listener);
    cocos2d::AutoreleasePool::getInstance()->clear();
    // Only the menu click counts: the notification sent after it must not raise a second event.
    EXPECT_EQ(count, 1);
    // The menu id travels as "data" with the event name "menuClicked".
    EXPECT_EQ(data, R"({"data":"HELP_MENU","name":"menuClicked"})");
}

TEST(ShellSettings, ProgramAloneRunsTheCurrentFolder) {
    std::string current = os::getCurrentDirectory();
    SimulatorWin::setArguments({"client"});
    SimulatorWin shell;
    // With only the program name, the working directory becomes both the project folder and the
    // writable path.
    shell.loadSettingsFromCurrentDirectory();
    EXPECT_EQ(shell.getProjectConfig().getProjectDir(), current + "/");
    EXPECT_EQ(shell.getProjectConfig().getWritableRealPath(), current + "/");

    TestDir projectFolder;
    std::string project = makeProject(projectFolder, "Alone", 800, 600);
    // A single folder argument takes the place of the working directory, with debugger kind 2 as
    // in loadProjectSettings.
    SimulatorWin::setArguments({"client", project});
    SimulatorWin single;
    single.loadSettingsFromCurrentDirectory();
    EXPECT_EQ(single.getProjectConfig().getProjectDir(), project + "/");
    EXPECT_EQ(single.getProjectConfig().getDebuggerType(), 2);
}

TEST_F(ShellWindow, AboutCommandShowsTheAboutBox) {
    std::string output;
    {
        shelltest::StdoutCapture capture;
        // A raw command id first, then the menu item; headless, each box writes "About" to
        // standard output, so two finds mean both opened it.
        os::sendMessage(window, os::WM_COMMAND, 32778, 0);
        clickMenu(window, "ABOUT_MENUITEM");
        output = capture.finish();
    }
    size_t first = output.find("About");
    ASSERT_NE(first, std::string::npos) << output;
    EXPECT_NE(output.find("About", first + 1), std::string::npos) << "both roads open the box: " << output;
}

TEST_F(ShellWindow, ExitMenuEndsTheMainLoop) {
    // In the threadsafe style the child starts the program again, so SetUpTestSuite opens a
    // separate window and folder there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            clickMenu(window, "EXIT_MENU");
            const int code = cocos2d::Director::getInstance()->isEnded() ? 7 : 0;
            // _Exit skips destructors: the child's copy of the suite's folder goes first.
            std::error_code ignored;
            std::filesystem::remove_all(folder().path(), ignored);
            std::_Exit(code);
        },
        ::testing::ExitedWithCode(7), "");
    // The exit menu ran in the child only, so the parent's director keeps running.
    EXPECT_FALSE(cocos2d::Director::getInstance()->isEnded());
}
