#pragma once

#include <string>

extern "C" {
#include <lua.h>
}

// A string argument of a host global (a number counts as its text); false for anything else.
inline bool hostTextArg(lua_State* L, int index, std::string* out) {
    if (!lua_isstring(L, index)) return false;
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    out->assign(text, length);
    return true;
}
