#pragma once

struct lua_State;

// Module "bugly" with the class CrashReport and its class function initCrashReport, in the table on
// top of the stack.
int luaopen_bugly_module(lua_State* L);
// The globals "initCrashReport", "setAppChannel" and "reportBuglyException".
int register_bugly_globals(lua_State* L);
