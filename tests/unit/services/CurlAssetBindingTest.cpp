/*
 * Checks, through the Lua registry, that the handler passed to uploadFile from Lua is held by a
 * reference id only until its one result. Suite setup creates the engine on the main thread and
 * registers the modules and the CurlAsset class once for all cases. Teardown clears the pool and
 * destroys the engine. NextId predicts the handler's id, and Named tells whether that id still
 * maps to a function.
 */
#include <gtest/gtest.h>

#include <string>

#include "LuaEngine.h"
#include "TestDir.h"
#include "TestHttpServer.h"
#include "TransferTestSupport.h"
#include "base/AutoreleasePool.h"
#include "lua_curl_asset.h"
#include "lua_module_register.h"
#include "tolua_fix.h"

using cocos2d::LuaEngine;

namespace {

// The upload handler's id is released after its one result; a script cannot see that, the registry can.
class CurlAssetBindingThreaded : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        MakeEngineOnMainThread();
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getfield(L, LUA_GLOBALSINDEX, "_G");
        lua_module_register(L);
        registerCurlAssetClass(L);
        lua_pop(L, 1);
    }
    static void TearDownTestSuite() {
        cocos2d::AutoreleasePool::getInstance()->clear();
        LuaEngine::destroyInstance();
    }

    // executeString returns 0 on success, which the test asserts.
    static int Run(const std::string& code) { return LuaEngine::getInstance()->executeString(code.c_str()); }
    static bool Global(const char* name) {
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getglobal(L, name);
        const bool set = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        return set;
    }
    // Whether the handler id still names a function.
    static bool Named(int id) {
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        toluafix_get_function_by_refid(L, id);
        const bool named = lua_isfunction(L, -1);
        lua_pop(L, 1);
        return named;
    }
    // The id that the next handler will get.
    static int NextId() {
        // References a throwaway function, removes it at once, and reports the id one past it. The
        // test takes this as the id the next handler will get.
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_pushcfunction(L, [](lua_State*) { return 0; });
        const int id = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        toluafix_remove_function_by_refid(L, id);
        return id + 1;
    }

    TestHttpServer m_server;
    TestDir m_dir;
};

TEST_F(CurlAssetBindingThreaded, UploadHandlerIdIsReleasedAfterItsResult) {
    m_dir.write("f.txt", "x");
    const std::string create = "CurlAsset:createUploader('" + m_server.url("/empty") + "', '" + m_dir.file("f.txt") + "')";

    int id = NextId();
    // With no form parts, the result is delivered inside uploadFile, so the handler's id is
    // already released when Run returns.
    ASSERT_EQ(Run("early = " + create + "; early:uploadFile(function() earlyDone = true end)"), 0);
    EXPECT_TRUE(Global("earlyDone")) << "the empty form's result comes at once";
    EXPECT_FALSE(Named(id));

    id = NextId();
    // A form part makes the upload run for real, so the id stays named until frames deliver the
    // result.
    ASSERT_EQ(Run("late = " + create + "; late:addToForm('a', 'b'); late:uploadFile(function() lateDone = true end)"), 0);
    EXPECT_TRUE(Named(id)) << "held while the upload runs";
    EXPECT_TRUE(RunFramesUntil([] { return Global("lateDone"); }));
    EXPECT_FALSE(Named(id));
}

} // namespace
