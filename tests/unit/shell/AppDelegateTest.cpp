#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include "AppDelegate.h"
#include "LuaEngine.h"
#include "ShellTestSupport.h"
#include "TestDir.h"
#include "TestImages.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/__String.h"
#include "platform/FileUtils.h"
#include "renderer/Texture2D.h"
#include "tolua_fix.h"

namespace {

// Exit codes of an error-handler case, seen from the parent: bit 0 the main loop was ended, bit 1
// the "lua_error" line was logged.
constexpr int kEnded = 1;
constexpr int kLogged = 2;

// Runs in a child process: launches a delegate on a project whose main.lua is script, dispatches
// the engine's message-box event with the user-data text, and reports through the exit code.
[[noreturn]] void runErrorCase(const std::string& script, const char* userText) {
    int code = 100; // the delegate did not launch
    {
        // Scoped so that the folder goes before std::_Exit, which runs no destructors.
        TestDir folder;
        const std::string project = folder.path();
        folder.write("base/src/main.lua", script);
        cocos2d::FileUtils::getInstance()->setDefaultResourceRootPath(project);
        cocos2d::FileUtils::getInstance()->addSearchPath(project + "/", true);

        auto* app = new AppDelegate();
        if (app->applicationDidFinishLaunching()) {
            auto* text = new cocos2d::__String(userText);
            std::string output;
            {
                shelltest::StdoutCapture capture;
                cocos2d::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
                    "cocos2dx_messagebox_ok_clicked", text);
                output = capture.finish();
            }
            code = (cocos2d::Director::getInstance()->isEnded() ? kEnded : 0) |
                   (output.find("lua_error") != std::string::npos ? kLogged : 0);
        }
    }
    std::_Exit(code);
}

std::string trace() {
    lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    lua_getglobal(L, "trace");
    std::string text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return text;
}

struct ErrorHandlerCase {
    const char* name;
    const char* script;
    int expected;
};

// The case's name stands for it in the test's name.
void PrintTo(const ErrorHandlerCase& c, std::ostream* out) {
    *out << c.name;
}

// One test each: every case starts the test program again, which on a loaded machine takes long.
class AppDelegateErrorHandlerResult : public ::testing::TestWithParam<ErrorHandlerCase> {};

TEST_P(AppDelegateErrorHandlerResult, OfGLuaErrorHandleDecides) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runErrorCase(GetParam().script, "lua_src_error"),
                ::testing::ExitedWithCode(GetParam().expected), "")
        << GetParam().script;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppDelegateErrorHandlerResult,
    ::testing::Values(
        ErrorHandlerCase{"true", "function g_LuaErrorHandle() return true end", kLogged},
        ErrorHandlerCase{"one", "function g_LuaErrorHandle() return 1 end", kLogged},
        ErrorHandlerCase{"text_one", "function g_LuaErrorHandle() return '1' end", kLogged},
        ErrorHandlerCase{"one_and_a_half", "function g_LuaErrorHandle() return 1.5 end", kLogged},
        ErrorHandlerCase{"two", "function g_LuaErrorHandle() return 2 end", kLogged | kEnded},
        ErrorHandlerCase{"false", "function g_LuaErrorHandle() return false end", kLogged | kEnded},
        ErrorHandlerCase{"nil", "function g_LuaErrorHandle() return nil end", kLogged | kEnded},
        ErrorHandlerCase{"nothing", "function g_LuaErrorHandle() end", kLogged | kEnded},
        ErrorHandlerCase{"error", "function g_LuaErrorHandle() error('handler failed') end",
                         kLogged | kEnded},
        ErrorHandlerCase{"not_a_function", "g_LuaErrorHandle = 'not a function'", kLogged | kEnded},
        ErrorHandlerCase{"no_handler", "-- no handler at all", kLogged | kEnded}));

} // namespace

TEST(AppDelegateErrorHandler, OtherTextDoesNothingNotEvenTheLogLine) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runErrorCase("-- no handler", "lua_src_error2"), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runErrorCase("-- no handler", ""), ::testing::ExitedWithCode(0), "");
}

TEST(AppDelegateLifecycle, GoneDelegateIsNoLongerReachable) {
    {
        AppDelegate app;
        EXPECT_EQ(AppDelegate::getDelegate(), &app);
    }
    EXPECT_EQ(AppDelegate::getDelegate(), nullptr);
}

TEST(AppDelegateLifecycle, BackgroundAndForegroundEventsAndHandler) {
    AppDelegate app;
    EXPECT_EQ(AppDelegate::getDelegate(), &app);
    auto* engine = cocos2d::LuaEngine::getInstance();
    auto* director = cocos2d::Director::getInstance();
    ASSERT_EQ(
        engine->executeString("trace = '' function onVisibility(v) trace = trace .. tostring(v) .. ';' end"),
        0);
    lua_State* L = engine->getLuaStack()->getLuaState();
    lua_getglobal(L, "onVisibility");
    int handler = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 1);
    ASSERT_GT(handler, 0);

    std::string events;
    auto* dispatcher = director->getEventDispatcher();
    auto* hide = dispatcher->addCustomEventListener("game_on_hide", [&events](cocos2d::EventCustom* e) {
        EXPECT_EQ(e->getUserData(), nullptr);
        events += "hide;";
    });
    auto* show = dispatcher->addCustomEventListener("game_on_show",
                                                    [&events](cocos2d::EventCustom*) { events += "show;"; });

    // No handler: the event goes out and nothing is called.
    app.applicationDidEnterBackground();
    EXPECT_FALSE(director->isAnimating());
    EXPECT_EQ(events, "hide;");
    EXPECT_EQ(trace(), "");

    app.setBackgroundHandler(handler);
    app.applicationWillEnterForeground();
    EXPECT_TRUE(director->isAnimating());
    app.applicationDidEnterBackground();
    app.applicationWillEnterForeground();
    EXPECT_EQ(events, "hide;show;hide;show;");
    EXPECT_EQ(trace(), "true;false;true;");

    // A handler id that no longer names a function calls nothing.
    engine->removeScriptHandler(handler);
    app.applicationDidEnterBackground();
    EXPECT_EQ(trace(), "true;false;true;");
    app.applicationWillEnterForeground();

    dispatcher->removeEventListener(hide);
    dispatcher->removeEventListener(show);
    cocos2d::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST(AppDelegateLifecycle, ForegroundLetsGoOfTexturesOnlyTheCacheHoldsAndRefillsTheOthers) {
    using testimages::Rgba;
    auto solid = [](Rgba colour) { return testimages::bmpBytes([colour](int, int) { return colour; }); };
    auto topLeft = [](cocos2d::Texture2D* texture) {
        const uint8_t* p = texture->getPixels().getData();
        return Rgba{p[0], p[1], p[2], p[3]};
    };
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    TestDir folder;
    for (const char* name : {"unused.bmp", "in_use.bmp", "gone.bmp"})
        folder.write(name, solid(red));

    AppDelegate app;
    // The cache's reference only.
    ASSERT_NE(app.BmpTextureCache.textureFor(folder.file("unused.bmp")), nullptr);
    cocos2d::Texture2D* inUse = app.BmpTextureCache.textureFor(folder.file("in_use.bmp"));
    cocos2d::Texture2D* gone = app.BmpTextureCache.textureFor(folder.file("gone.bmp"));
    ASSERT_TRUE(inUse && gone);
    inUse->retain(); // sprites still show these two
    gone->retain();
    ASSERT_EQ(app.BmpTextureCache.size(), 3u);

    // Meanwhile the files change on disk, and one goes.
    folder.write("unused.bmp", solid(blue));
    folder.write("in_use.bmp", solid(blue));
    std::filesystem::remove(folder.file("gone.bmp"));
    EXPECT_EQ(topLeft(inUse), red) << "a cached texture is not read again before the foreground";

    app.applicationWillEnterForeground();
    EXPECT_EQ(app.BmpTextureCache.size(), 2u);
    EXPECT_EQ(topLeft(inUse), blue) << "refilled from its file";
    EXPECT_EQ(inUse->getReferenceCount(), 2u);
    EXPECT_EQ(topLeft(gone), red) << "a file that no longer loads leaves its texture as it was";
    // The texture let go is loaded again on the next request, from the file as it is now.
    cocos2d::Texture2D* again = app.BmpTextureCache.textureFor(folder.file("unused.bmp"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(topLeft(again), blue);
    EXPECT_EQ(app.BmpTextureCache.size(), 3u);

    inUse->release();
    gone->release();
}
