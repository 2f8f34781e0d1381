/*
 * Tests notifyScreenChanged and notifyShaking, which look up MultiPlatform.callbackOnScreenChanged
 * and callbackOnShaking in the engine's Lua state and call them with the MultiPlatform table as
 * self and 1 as the argument. A missing table, a callback that is not a function, or a lookup
 * whose metamethod raises must be ignored, and the Lua stack height must be unchanged afterwards.
 * Each test destroys the engine and clears the autorelease pool, so the next test starts with a
 * fresh Lua state.
 */
#include <gtest/gtest.h>

#include "LuaEngine.h"
#include "base/AutoreleasePool.h"
#include "lua_multi_platform.h"

namespace {

// Reads a global through the engine's current state and pops it again, so the stack stays
// balanced; a nil global reads as 0.
int globalNumber(const char* name) {
    lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    lua_getglobal(L, name);
    const int value = static_cast<int>(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return value;
}

TEST(MultiPlatformNotify, CallsTheCallbacksWithTheTableAndOne) {
    auto* engine = cocos2d::LuaEngine::getInstance();
    // The callbacks count only when self is the table itself, so a call with any other self leaves
    // the counters at 0.
    ASSERT_EQ(engine->executeString("screen, shaking = 0, 0\n"
                                    "MultiPlatform = {}\n"
                                    "function MultiPlatform.callbackOnScreenChanged(self, n)\n"
                                    "  if self == MultiPlatform then screen = screen + n end\n"
                                    "end\n"
                                    "function MultiPlatform.callbackOnShaking(self, n)\n"
                                    "  if self == MultiPlatform then shaking = shaking + n end\n"
                                    "end\n"),
              0);
    notifyScreenChanged();
    notifyScreenChanged();
    notifyShaking();
    // Two screen notifications, each passing 1, give 2.
    EXPECT_EQ(globalNumber("screen"), 2);
    EXPECT_EQ(globalNumber("shaking"), 1);
    cocos2d::LuaEngine::destroyInstance();
    cocos2d::AutoreleasePool::getInstance()->clear();
}

TEST(MultiPlatformNotify, WithoutTheTableOrCallbackNothingHappens) {
    auto* engine = cocos2d::LuaEngine::getInstance();
    lua_State* L = engine->getLuaStack()->getLuaState();
    const int top = lua_gettop(L);
    // The engine is fresh here, so MultiPlatform does not exist yet.
    notifyScreenChanged();
    // The shaking callback is a number, not a function, so notifyShaking must not call it.
    ASSERT_EQ(engine->executeString("MultiPlatform = { callbackOnShaking = 5 }"), 0);
    notifyShaking();
    notifyScreenChanged();
    // An equal height shows that no lookup left a value on the stack.
    EXPECT_EQ(lua_gettop(L), top);
    cocos2d::LuaEngine::destroyInstance();
    cocos2d::AutoreleasePool::getInstance()->clear();
}

// Reads whose metamethods raise run outside any protected call here: they count as no callback
// instead of ending the process; a callback behind an __index that answers is called.
TEST(MultiPlatformNotify, RaisingMetamethodsCountAsNoCallback) {
    auto* engine = cocos2d::LuaEngine::getInstance();
    lua_State* L = engine->getLuaStack()->getLuaState();
    const int top = lua_gettop(L);
    ASSERT_EQ(engine->executeString("screen = 0\n"
                                    "MultiPlatform = setmetatable({}, {__index = function(t, k)\n"
                                    "  if k == 'callbackOnScreenChanged' then return function(_, n) screen = screen + n end end\n"
                                    "  error('no ' .. k) end})"),
              0);
    // Looking up callbackOnShaking raises through __index, while callbackOnScreenChanged is
    // answered with a function that adds its argument.
    notifyShaking();
    notifyScreenChanged();
    EXPECT_EQ(globalNumber("screen"), 1);
    // With MultiPlatform removed, the raising __index on _G makes even reading the global raise.
    ASSERT_EQ(engine->executeString("setmetatable(_G, {__index = function(_, k) error('undeclared ' .. k) end})\n"
                                    "MultiPlatform = nil"),
              0);
    notifyShaking();
    EXPECT_EQ(lua_gettop(L), top);
    cocos2d::LuaEngine::destroyInstance();
    cocos2d::AutoreleasePool::getInstance()->clear();
}

} // namespace
