#pragma once

extern "C" {
#include "lua.h"
}

// Arguments of the services' hand-written bindings, read into plain values before any native work.

// A text argument: a string, or a number as its text; anything else, or an absent argument, is "".
// The text lives as long as the argument stays on the stack.
inline const char* luaServiceText(lua_State* L, int index) {
    const char* text = lua_isstring(L, index) ? lua_tostring(L, index) : nullptr;
    return text ? text : "";
}

// An integer argument: a number, or a string holding one, truncated; anything else gives 0. An absent
// argument gives fallback.
inline long luaServiceInteger(lua_State* L, int index, long fallback) {
    return lua_isnone(L, index) ? fallback : static_cast<long>(lua_tointeger(L, index));
}
