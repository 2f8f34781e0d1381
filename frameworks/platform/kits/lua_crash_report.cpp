/*
 * Binds the crash reporter's three static calls for Lua, both as the module "bugly" with the class
 * CrashReport (holding only initCrashReport) and as plain globals. Each wrapper reads its
 * arguments as strings and returns nothing to the script. Numbers are converted to text, and any
 * other value, or a missing argument, is passed as an empty string.
 */
#include "lua_crash_report.h"

#include "CrashReport.h"

extern "C" {
#include <lua.h>
}
#include "tolua++.h"

namespace {

const char* textAt(lua_State* L, int index) {
    const char* text = lua_tostring(L, index);
    return text ? text : "";
}

// initCrashReport(appId [, debug]); as a class function the class table comes first.
int initCrashReport(lua_State* L, int first) {
    // The debug flag follows Lua truthiness, so an absent or nil second argument means false.
    CrashReport::initCrashReport(textAt(L, first), lua_toboolean(L, first + 1) != 0);
    return 0;
}

int lua_CrashReport_initCrashReport(lua_State* L) {
    return initCrashReport(L, 2);
}
int lua_initCrashReport(lua_State* L) {
    return initCrashReport(L, 1);
}

int lua_setAppChannel(lua_State* L) {
    CrashReport::setAppChannel(textAt(L, 1));
    return 0;
}

int lua_reportBuglyException(lua_State* L) {
    CrashReport::reportException(textAt(L, 1), textAt(L, 2));
    return 0;
}

} // namespace

int luaopen_bugly_module(lua_State* L) {
    tolua_module(L, "bugly", 0);
    tolua_beginmodule(L, "bugly");
    tolua_usertype(L, "bugly.CrashReport");
    // The empty base name and the null collector leave CrashReport with no parent class and no
    // collector function.
    tolua_cclass(L, "CrashReport", "bugly.CrashReport", "", nullptr);
    tolua_beginmodule(L, "CrashReport");
    tolua_function(L, "initCrashReport", lua_CrashReport_initCrashReport);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 0;
}

int register_bugly_globals(lua_State* L) {
    lua_register(L, "initCrashReport", lua_initCrashReport);
    lua_register(L, "setAppChannel", lua_setAppChannel);
    lua_register(L, "reportBuglyException", lua_reportBuglyException);
    return 0;
}
