/*
 * Drives the Lua bindings of the path manager and MathAide through the engine's own Lua state. The
 * state gets its bindings once per suite and is torn down after the last test. Each test runs
 * chunks through Run, which reduces the outcome to an error text. Tests can then compare that text
 * with the bindings' exact messages, and any failed Lua assert inside a chunk shows up as a
 * non-empty result.
 */
#include <gtest/gtest.h>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "FishTestSupport.h"
#include "LuaEngine.h"
#include "NewPathManager.h"
#include "TestDir.h"
#include "base/AutoreleasePool.h"
#include "platform/FileUtils.h"
#include "lua_game_fishgame2d_auto.hpp"
#include "lua_module_register.h"

using namespace fishtest;

namespace {

// The module "game" in the engine's Lua state, opened in the global table as at start-up.
class LuaModule : public ::testing::Test {
protected:
    // Registers the engine modules, then the game bindings into _G, which is pushed for that call;
    // the pop leaves the stack as it was.
    static void SetUpTestSuite() {
        lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_module_register(L);
        lua_getglobal(L, "_G");
        EXPECT_EQ(register_all_game_fishgame2d(L), 1);
        lua_pop(L, 1);
    }
    static void TearDownTestSuite() {
        // The manager singleton goes first, then the engine with its Lua state; clearing the pool
        // drains objects autoreleased during the suite.
        game::fishgame2d::NewPathManager::Release();
        cocos2d::LuaEngine::destroyInstance();
        cocos2d::AutoreleasePool::getInstance()->clear();
    }

    // Runs the chunk; its error text, or "" when it ran through.
    std::string Run(const std::string& code) {
        lua_State* L = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        std::string error;
        // Load and run errors both leave their message on top of the stack; settop(0) then empties
        // the stack either way, so one chunk's leftovers never reach the next.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) error = lua_tostring(L, -1);
        lua_settop(L, 0);
        return error;
    }
};

} // namespace

// Checks arity and type messages, including an instance method called on the class table, which
// reports an invalid cobj.
TEST_F(LuaModule, WrongCountsAndTypesRaiseTheBindingTexts) {
    // Each case is the arguments of a pcall: the function and its values.
    const std::pair<const char*, const char*> cases[] = {
        {"m.SetScreen, m, 1", "game.NewPathManager:SetScreen has wrong number of arguments: 1, was expecting 2 \n"},
        {"Manager.GetInstance", "game.NewPathManager:GetInstance has wrong number of arguments: -1, was expecting 0\n "},
        {"Manager.Release, Manager, 1", "game.NewPathManager:Release has wrong number of arguments: 1, was expecting 0\n "},
        {"game.MathAide.CalcAngle, 1, 0, 0, 0",
         "game.MathAide:CalcAngle has wrong number of arguments: 3, was expecting 4\n "},
        {"game.MathAide.Combination, game.MathAide, 1",
         "game.MathAide:Combination has wrong number of arguments: 1, was expecting 2\n "},
        {"m.LoadMutiPhasePathFiles, m, {}, 1, 2, 3",
         "game.NewPathManager:LoadMutiPhasePathFiles has wrong number of arguments: 4, was expecting 1 \n"},
        {"m.ThreadLoadSinglePhasePathFiles, m, {}",
         "game.NewPathManager:ThreadLoadSinglePhasePathFiles has wrong number of arguments: 1, was expecting 2 \n"},
        {"m.SetNodePos, m, 2, nil, 0, 1, 0, 0, 0, 'yes', 0, 0, 0",
         "invalid arguments in function 'lua_game_fishgame2d_NewPathManager_SetNodePos'"},
        {"m.GetFishPathDuration, m, 0, 'x', 0",
         "invalid arguments in function 'lua_game_fishgame2d_NewPathManager_GetFishPathDuration'"},
        {"m.LoadSinglePhaseGroupPathFiles, m, 5",
         "invalid arguments in function 'lua_game_fishgame2d_NewPathManager_LoadSinglePhaseGroupPathFiles'"},
        {"game.MathAide.Factorial, game.MathAide, {}", "invalid arguments in function 'lua_game_fishgame2d_MathAide_Factorial'"},
        {"game.MathAide.CalcDistance, game.MathAide, 1, 2, 3, nil",
         "invalid arguments in function 'lua_game_fishgame2d_MathAide_CalcDistance'"},
        {"Manager.SetScreen, Manager, 1, 2", "invalid 'cobj' in function 'lua_game_fishgame2d_NewPathManager_SetScreen'"},
    };
    // Each call must fail. error(e, 0) rethrows the message without a position prefix, so Run
    // returns exactly the binding's text, stray spaces and newlines included. The bindings count
    // arguments after self, so GetInstance called with nothing at all reports -1.
    for (const auto& [call, text] : cases) {
        EXPECT_EQ(Run(std::string("local Manager = game.NewPathManager local m = Manager:GetInstance()\n"
                                  "local ok, e = pcall(") + call + ") assert(not ok) error(e, 0)"),
                  text)
            << call;
    }
}

TEST_F(LuaModule, ResultsConversionsAndChaining) {
    TestDir dir;
    // Each file's name is its path id: "101" holds five points, and the three group files hold one
    // list each, of 2, 3 and 4 points.
    WritePointFile(dir.file("101"), Ramp(5));
    WriteGroupFile(dir.file("1.bin"), {Ramp(2)});
    WriteGroupFile(dir.file("2"), {Ramp(3)});
    WriteGroupFile(dir.file("3.bin"), {Ramp(4)});
    const std::string d = dir.path() + "/";
    // The number 101 names the file "101", found through the search paths.
    cocos2d::FileUtils::getInstance()->addSearchPath(dir.path());
    // Durations here are 16 per point and 20000 for an unknown entry: id 101 gives five points
    // (80) before the clear and the default after it. In the single-phase list, true and {} stand
    // among the names without stopping the later 3.bin, and '12' and 6.9 reach Combination as 12
    // and 6. After Release, m still exists in Lua but its calls report the object as gone.
    EXPECT_EQ(Run("local m = game.NewPathManager:GetInstance()\n"
                  "assert(m == game.NewPathManager:GetInstance())\n"
                  "assert(tolua.type(m) == 'game.NewPathManager')\n"
                  "assert(m:LoadMutiPhasePathFile(101) == m)\n"
                  "assert(m:GetFishPathDuration(2, 0, '101') == 80)\n"
                  "assert(m:LoadSinglePhasePathFiles({'" + d + "1.bin', '" + d + "2', true, {}, '" + d + "3.bin'}) == m)\n"
                  "assert(m:GetFishPathDuration(0, 1, 0) == 32 and m:GetFishPathDuration(0, 2, 0) == 48)\n"
                  "assert(m:GetFishPathDuration(0, 3, 0) == 64)\n"
                  "assert(m:LoadSinglePhaseGroupPathFiles({'" + d + "1.bin'}, print) == m)\n"
                  "assert(m:LoadMutiPhasePathFiles({'" + d + "3.bin'}, nil, nil) == m)\n"
                  "assert(m:GetFishPathDuration(1, 1, 0) == 32)\n"
                  "assert(m:clearPathFile():SetScreen(800, 600) == m)\n"
                  "assert(m:GetFishPathDuration(2, 0, 101) == 20000)\n"
                  "assert(m:SetNodePos(2, nil, 0, 101, 0, 0, 0, nil, 0, 0, 0) == m)\n"
                  "assert(game.MathAide:Combination('12', 6.9) == 924)\n"
                  "assert(game.MathAide:Factorial(-2.5) == 1)\n"
                  "assert(game.MathAide:CalcDistance(3, 4, 0, 0) == 5)\n"
                  "assert(game.NewPathManager:Release() == game.NewPathManager)\n"
                  "local ok, e = pcall(m.clearPathFile, m)\n"
                  "assert(e == \"invalid 'cobj' in function 'lua_game_fishgame2d_NewPathManager_clearPathFile': "
                  "the object is gone (released, kept past its frame without retain, or kept past the callback "
                  "that was given it)\", e)\n"),
              "");
}
