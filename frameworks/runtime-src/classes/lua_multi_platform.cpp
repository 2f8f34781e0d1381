#include "lua_multi_platform.h"

#include "LuaBasicConversions.h"
#include "LuaEngine.h"

namespace {

void callMultiPlatform(const char* field) {
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    // Without the table or the callback there is nobody to tell. Nothing here runs in a protected
    // call, so the reads never raise: a raising __index counts as no callback.
    if (luaval_push_field(L, LUA_GLOBALSINDEX, "MultiPlatform") && lua_istable(L, -1)) {
        if (luaval_push_field(L, lua_gettop(L), field) && lua_isfunction(L, -1)) {
            lua_pushvalue(L, -2);
            lua_pushinteger(L, 1);
            stack->executeFunction(2);
        }
    }
    lua_settop(L, top);
}

} // namespace

void notifyScreenChanged() {
    callMultiPlatform("callbackOnScreenChanged");
}

void notifyShaking() {
    callMultiPlatform("callbackOnShaking");
}
