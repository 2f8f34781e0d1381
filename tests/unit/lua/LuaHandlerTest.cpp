#include <memory>

#include <gtest/gtest.h>

#include "LuaHandler.h"
#include "LuaTestSupport.h"
#include "base/EventListener.h"
#include "tolua_fix.h"

using namespace cocos2d;

namespace {

class LuaHandlerOwners : public LuaEngineTest {
  protected:
    int newHandler() {
        luaL_loadstring(L, "return 1");
        const int id = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        return id;
    }

    bool held(int id) {
        toluafix_get_function_by_refid(L, id);
        const bool function = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return function;
    }
};

TEST_F(LuaHandlerOwners, TheLastCopyReleasesTheId) {
    const int id = newHandler();
    const int other = newHandler();
    auto owner = LuaHandler::share(id);
    EXPECT_EQ(owner->id(), id);
    auto copy = owner;
    owner.reset();
    EXPECT_TRUE(held(id));
    copy.reset();
    EXPECT_FALSE(held(id));
    EXPECT_TRUE(held(other));
    // No function: nothing is held and nothing is released.
    LuaHandler::share(0).reset();
    EXPECT_TRUE(held(other));
    EXPECT_EQ(lua_gettop(L), 0);
}

// A test's teardown or the static destruction at quit may come before the last copy goes.
TEST_F(LuaHandlerOwners, AnOwnerThatOutlivesTheEngineTouchesNothing) {
    auto owner = LuaHandler::share(newHandler());
    LuaEngine::destroyInstance();
    owner.reset();
    EXPECT_EQ(LuaEngine::existingInstance(), nullptr);
}

// A script listener kept by native code past the engine's end goes without touching the closed state.
TEST_F(LuaHandlerOwners, AScriptListenerThatOutlivesTheEngine) {
    ASSERT_EQ(run("listener = cc.EventListenerCustom:create('e', function() end)"), "");
    lua_getglobal(L, "listener");
    auto* listener = static_cast<EventListener*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    ASSERT_NE(listener, nullptr);
    listener->retain();
    LuaEngine::destroyInstance();
    AutoreleasePool::getInstance()->clear();
    listener->release();
    EXPECT_EQ(LuaEngine::existingInstance(), nullptr);
}

} // namespace
