/*
 * Adds Lua methods to the registered cc.FileUtils class table that set, clear and query the
 * engine's resource cipher key and sign. Each method counts the arguments after self at index 1
 * and raises a count error when the count is wrong. setXXTEAKeyAndSign converts its four arguments
 * inside luaBindingRunNative and raises through luaBindingRaise on any outcome other than Ok. The
 * setters return self by trimming the stack to index 1. isEncryptoHead and decryptoData check
 * their counts and then always raise an invalid-arguments error.
 */
#include "lua_file_cipher.h"

#include <string>

#include "LuaBasicConversions.h"
#include "LuaBindingErrors.h"
#include "LuaBindingSupport.h"
#include "platform/FileUtils.h"

extern "C" {
#include "lauxlib.h"
}

using cocos2d::FileUtils;

namespace {

// The file utilities are one object: the call goes to it whatever self the script passed.

int lua_cocos2dx_FileUtils_setXXTEAKeyAndSign(lua_State* L) {
    // Index 1 is self, so argc counts only the real arguments: for obj:setXXTEAKeyAndSign(k, 3, s,
    // 2) the top is 5 and argc is 4.
    const int argc = lua_gettop(L) - 1;
    if (argc != 4)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "cc.FileUtils:setXXTEAKeyAndSign", argc, 4);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string key, sign;
            int keyLength = 0, signLength = 0;
            bool ok = true;
            // ok is combined with &= rather than a short-circuit, so every conversion runs even
            // after one fails; any failure makes the lambda return false and the engine call is
            // skipped.
            ok &= luaval_to_std_string(L, 2, &key, "cc.FileUtils:setXXTEAKeyAndSign");
            ok &= luaval_to_int32(L, 3, &keyLength, "cc.FileUtils:setXXTEAKeyAndSign");
            ok &= luaval_to_std_string(L, 4, &sign, "cc.FileUtils:setXXTEAKeyAndSign");
            ok &= luaval_to_int32(L, 5, &signLength, "cc.FileUtils:setXXTEAKeyAndSign");
            if (!ok) return false;
            // A length beyond the text would read past it: each is kept within its text.
            const auto within = [](int length, const std::string& text) {
                // Clamps to the range 0..text.size(): with key "abcd", a length of 9 gives 4 and a
                // length of -2 gives 0. The size_t cast is only reached for non-negative lengths,
                // so no negative value is converted.
                return length < 0 ? 0
                                  : (static_cast<std::size_t>(length) > text.size() ? static_cast<int>(text.size())
                                                                                    : length);
            };
            FileUtils::getInstance()->setXXTEAKeyAndSign(key.c_str(), within(keyLength, key), sign.c_str(),
                                                         within(signLength, sign));
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_cocos2dx_FileUtils_setXXTEAKeyAndSign", fault);
    // Drops the four arguments and leaves self as the single result, so calls on the object can be
    // chained.
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_FileUtils_cleanupXXTEAKeyAndSign(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "cc.FileUtils:cleanupXXTEAKeyAndSign", argc, 0);
    FileUtils::getInstance()->cleanupXXTEAKeyAndSign();
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_FileUtils_getRandomCode(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "cc.FileUtils:getRandomCode", argc, 0);
    // The engine's code reaches the script as a lua_Number.
    lua_pushnumber(L, FileUtils::getInstance()->getRandomCode());
    return 1;
}

// Takes data pointers that a script cannot supply: never reaches the engine.
int lua_cocos2dx_FileUtils_isEncryptoHead(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "cc.FileUtils:isEncryptoHead", argc, 2);
    return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, "lua_cocos2dx_FileUtils_isEncryptoHead");
}

int lua_cocos2dx_FileUtils_decryptoData(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 3) return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "cc.FileUtils:decryptoData", argc, 3);
    return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, "lua_cocos2dx_FileUtils_decryptoData");
}

} // namespace

// Looks up the class table under its name in the registry, and tolua_function adds each method to
// the table on top of the stack. When the lookup gives no table nothing is added, and lua_pop
// removes whatever the lookup pushed, so the stack ends as it began.
int register_file_cipher_methods(lua_State* L) {
    lua_pushstring(L, "cc.FileUtils");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        tolua_function(L, "setXXTEAKeyAndSign", lua_cocos2dx_FileUtils_setXXTEAKeyAndSign);
        tolua_function(L, "cleanupXXTEAKeyAndSign", lua_cocos2dx_FileUtils_cleanupXXTEAKeyAndSign);
        tolua_function(L, "getRandomCode", lua_cocos2dx_FileUtils_getRandomCode);
        tolua_function(L, "isEncryptoHead", lua_cocos2dx_FileUtils_isEncryptoHead);
        tolua_function(L, "decryptoData", lua_cocos2dx_FileUtils_decryptoData);
    }
    lua_pop(L, 1);
    return 0;
}
