#pragma once

extern "C" {
#include "lua.h"
}

// The script table `tolua` (type, cast, getpeer, setpeer, inherit, takeownership, releaseownership),
// the same over both tolua++ runtimes: ours installs it from tolua_open; over Debian's libtolua++ it is
// installed again right after tolua_open, replacing Debian's, whose functions trust their arguments
// (a wrong one crashes the client). Every argument is checked before the runtime sees it.
void toluaOpenScriptTable(lua_State* L);

// Whether type names a class: its metatable was made by a class registration (the registry maps it
// back to the name), not merely registered under that name by another module (luaL_newmetatable).
bool toluaIsClass(lua_State* L, const char* type);
