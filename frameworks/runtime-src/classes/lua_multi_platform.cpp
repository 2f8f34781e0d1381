#include "lua_multi_platform.h"

#include "LuaEngine.h"

namespace {

void callMultiPlatform(const char* field) {
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    lua_State* L = stack->getLuaState();
    const int top = lua_gettop(L);
    lua_getglobal(L, "MultiPlatform");
    // Without the table or the callback there is nobody to tell (indexing nil would raise outside
    // any protected call).
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, field);
        if (lua_isfunction(L, -1)) {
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
