#pragma once

extern "C" {
#include "lua.h"
}

// The script table `tolua` (type, cast, getpeer, setpeer, inherit, takeownership, releaseownership),
// installed by tolua_open. Every argument is checked before the runtime sees it: a wrong one raises
// Lua's argument error or answers nil, never reaches an object that is not there.
void toluaOpenScriptTable(lua_State* L);

// Whether type names a class: its metatable was made by a class registration (the registry maps it
// back to the name), not merely registered under that name by another module (luaL_newmetatable).
bool toluaIsClass(lua_State* L, const char* type);
