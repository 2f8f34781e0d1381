/*
 * A Lua binding that checks its four arguments, registers the handler function and starts a
 * CDownAsset download with it, returning true.
 */
#include "lua_down_file_async.h"

#include "CDownAsset.h"
#include "LuaBindingSupport.h"
#include "lua_service_args.h"
#include "tolua_fix.h"

int lua_host_downFileAsync(lua_State* L) {
    if (lua_gettop(L) != 4 || !lua_isfunction(L, 4)) return 0;
    const char* url = luaServiceText(L, 1);
    const char* fileName = luaServiceText(L, 2);
    const char* saveDir = luaServiceText(L, 3);
    const int handler = toluafix_ref_function(L, 4, 0);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            CDownAsset::start(url, fileName, saveDir, handler);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) {
        // The handler reference is released before the raise, which ends the call, so that it does
        // not stay registered.
        toluafix_remove_function_by_refid(L, handler);
        return luaBindingRaise(L, outcome, "downFileAsync", fault);
    }
    lua_pushboolean(L, 1);
    return 1;
}
