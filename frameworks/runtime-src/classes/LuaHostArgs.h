#pragma once

#include <string>

extern "C" {
#include <lua.h>
}

// A string argument of a host global (a number counts as its text), as it lies on the Lua stack: no
// C++ object holds it, so the binding may still raise after reading it.
struct Text {
    const char* data = nullptr;
    size_t size = 0;
    std::string str() const { return std::string(data, size); }
};

inline bool textArg(lua_State* L, int index, Text* out) {
    if (!lua_isstring(L, index)) return false;
    out->data = lua_tolstring(L, index, &out->size);
    return true;
}

// The same argument copied into out; false for anything else.
inline bool hostTextArg(lua_State* L, int index, std::string* out) {
    Text text;
    if (!textArg(L, index, &text)) return false;
    out->assign(text.data, text.size);
    return true;
}
