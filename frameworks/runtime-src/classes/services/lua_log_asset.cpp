#include "lua_log_asset.h"

#include "LogAsset.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"

// These bindings raise no error of their own: a wrong argument count or a self that is no userdata
// does what each function says below. The object called on is always the one instance.

namespace {

// An argument as text up to its first zero byte; one that is neither a string nor a number is empty.
const char* textArgument(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    return text ? text : "";
}

// Runs the native work, then raises only if it failed (out of memory).
template <class Body> int runLogWork(lua_State* L, const char* name, Body body) {
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            body(LogAsset::getInstance());
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, name, fault);
    return 0;
}

// LogAsset:getInstance() -> the instance ("cc.LogAsset", not owned by Lua); nothing with arguments.
int lua_LogAsset_getInstance(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    runLogWork(L, "lua_LogAsset_getInstance", [](LogAsset*) {}); // makes the instance on first use
    tolua_pushusertype(L, LogAsset::getInstance(), "cc.LogAsset");
    return 1;
}

// log:init(root, enabled[, pretty]); with another count, logging goes off and the root becomes "".
int lua_LogAsset_init(lua_State* L) {
    const int argc = lua_gettop(L);
    if (!lua_isuserdata(L, 1)) return 0;
    const bool counted = argc == 3 || argc == 4;
    const char* root = counted ? textArgument(L, 2) : "";
    const bool enabled = counted && lua_toboolean(L, 3);
    const bool pretty = argc == 4 && lua_toboolean(L, 4);
    return runLogWork(L, "lua_LogAsset_init", [&](LogAsset* log) { log->init(root, enabled, pretty); });
}

// log:logData(text[, withTime]); nothing with another count.
int lua_LogAsset_logData(lua_State* L) {
    const int argc = lua_gettop(L);
    if (!lua_isuserdata(L, 1) || (argc != 2 && argc != 3)) return 0;
    const char* text = textArgument(L, 2);
    const bool withTime = argc == 3 && lua_toboolean(L, 3);
    return runLogWork(L, "lua_LogAsset_logData", [&](LogAsset* log) { log->logData(text, withTime); });
}

} // namespace

void registerLogAssetClass(lua_State* L) {
    static const luaL_Reg methods[] = {{"getInstance", lua_LogAsset_getInstance},
                                       {"init", lua_LogAsset_init},
                                       {"logData", lua_LogAsset_logData},
                                       {nullptr, nullptr}};
    registerLuaClass<LogAsset>(L, "LogAsset", "cc.LogAsset", "", methods);
}
