/*
 * Binds unZipAsync for Lua: it checks all three arguments, takes a reference to the handler, and
 * starts the extraction inside luaBindingRunNative.
 */
#include "lua_unzip_asset.h"

#include "CUnZipAsset.h"
#include "LuaBindingSupport.h"
#include "LuaEngine.h"
#include "tolua_fix.h"

int lua_host_unZipAsync(lua_State* L) {
    // Checks first, so that a refused call takes no handler id; texts are strings or numbers.
    if (lua_gettop(L) != 3 || !lua_isstring(L, 1) || !lua_isstring(L, 2) || !lua_isfunction(L, 3)) return 0;
    const char* zipPath = lua_tostring(L, 1);
    const char* destDir = lua_tostring(L, 2);
    const int handler = toluafix_ref_function(L, 3, 0);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            CUnZipAsset::start(zipPath, destDir, handler);
            return true;
        },
        fault);
    // On a native fault the handler reference is removed before luaBindingRaise reports it, so no
    // reference outlives the failed start.
    if (outcome != LuaNativeOutcome::Ok) {
        cocos2d::LuaEngine::getInstance()->getLuaStack()->removeScriptHandler(handler);
        return luaBindingRaise(L, outcome, "unZipAsync", fault);
    }
    lua_pushboolean(L, 1);
    return 1;
}
