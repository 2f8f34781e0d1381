/*
 * Publishes the class table LuaBridgeUtils to Lua with two static calls: one clears the font cache
 * and one passes a string through LuaBridgeUtils::doDataDecrypt. Both count their arguments after
 * the class table and raise a Lua error on a wrong count. Registration opens tolua and places the
 * class inside the nameless module, which puts it into the global table.
 */
#include "lua_LuaBridgeUtils.h"

#include <string>

#include "LuaBindingErrors.h"
#include "LuaBindingSupport.h"
#include "LuaBridgeUtils.h"
#include "LuaClassRegistration.h"

namespace {

// LuaBridgeUtils:clearFontCache() -> the class table
int lua_luagridgeutil_LuaBridgeUtils_clearFontCache(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT_ALT, "LuaBridgeUtils:clearFontCache", argc, 0);
    LuaBridgeUtils::clearFontCache();
    // Drops everything above the class table, so that table is what gets returned.
    lua_settop(L, 1);
    return 1;
}

// LuaBridgeUtils:doDataDecrypt(text) -> the unscrambled text
int lua_luagridgeutil_LuaBridgeUtils_doDataDecrypt(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT_ALT, "LuaBridgeUtils:doDataDecrypt", argc, 1);
    LuaNativeFault fault;
    std::string plain;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string text;
            if (!luaval_to_std_string(L, 2, &text, "LuaBridgeUtils:doDataDecrypt")) return false;
            plain = LuaBridgeUtils::doDataDecrypt(text);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_luagridgeutil_LuaBridgeUtils_doDataDecrypt", fault);
    // Pushed by length, so zero bytes inside the result survive.
    lua_pushlstring(L, plain.data(), plain.size());
    return 1;
}

} // namespace

int registerLuaBridgeUtilsModule(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"clearFontCache", lua_luagridgeutil_LuaBridgeUtils_clearFontCache},
        {"doDataDecrypt", lua_luagridgeutil_LuaBridgeUtils_doDataDecrypt},
        {nullptr, nullptr},
    };
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    registerLuaClass<LuaBridgeUtils>(L, "LuaBridgeUtils", "LuaBridgeUtils", "", methods);
    tolua_endmodule(L);
    return 1;
}
