#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "AppDelegate.h"
#include "LuaEngine.h"
#include "ShellTestSupport.h"
#include "TestDir.h"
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

} // namespace

TEST(AppDelegateErrorHandler, ResultOfGLuaErrorHandleDecides) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* script;
        int expected;
    } cases[] = {
        {"function g_LuaErrorHandle() return true end", kLogged},
        {"function g_LuaErrorHandle() return 1 end", kLogged},
        {"function g_LuaErrorHandle() return '1' end", kLogged},
        {"function g_LuaErrorHandle() return 1.5 end", kLogged},
        {"function g_LuaErrorHandle() return 2 end", kLogged | kEnded},
        {"function g_LuaErrorHandle() return false end", kLogged | kEnded},
        {"function g_LuaErrorHandle() return nil end", kLogged | kEnded},
        {"function g_LuaErrorHandle() end", kLogged | kEnded},
        {"function g_LuaErrorHandle() error('handler failed') end", kLogged | kEnded},
        {"g_LuaErrorHandle = 'not a function'", kLogged | kEnded},
        {"-- no handler at all", kLogged | kEnded},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(runErrorCase(c.script, "lua_src_error"), ::testing::ExitedWithCode(c.expected), "")
            << c.script;
    }
}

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

TEST(AppDelegateLifecycle, ForegroundLetsGoOfTexturesOnlyTheCacheHolds) {
    AppDelegate app;
    auto* unused = new cocos2d::Texture2D(); // the cache's reference only
    auto* inUse = new cocos2d::Texture2D();
    inUse->retain(); // a sprite still shows it
    app.BmpTextureCache["/res/unused.bmp"] = unused;
    app.BmpTextureCache["/res/in_use.bmp"] = inUse;

    app.applicationWillEnterForeground();
    EXPECT_EQ(app.BmpTextureCache.count("/res/unused.bmp"), 0u);
    ASSERT_EQ(app.BmpTextureCache.count("/res/in_use.bmp"), 1u);
    EXPECT_EQ(inUse->getReferenceCount(), 2u);

    app.BmpTextureCache.clear();
    inUse->release();
    inUse->release();
}
