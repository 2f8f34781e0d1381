#pragma once

#include <string>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

// Runs code in L and gives the error message, or "" when it ran; leaves the stack as it found it.
inline std::string runLuaChunk(lua_State* L, const std::string& code) {
    const int top = lua_gettop(L);
    std::string message;
    if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) message = lua_tostring(L, -1);
    lua_settop(L, top);
    return message;
}

// The error text of running code, without the position that Lua puts before errors raised by
// functions called from a chunk ("[string \"...\"]:1: "); "" when it ran.
inline std::string runLuaChunkErrorText(lua_State* L, const std::string& code) {
    std::string message = runLuaChunk(L, code);
    const std::string prefix = "[string \"";
    if (message.compare(0, prefix.size(), prefix) == 0) {
        const size_t end = message.find("\"]:");
        const size_t colon = end == std::string::npos ? end : message.find(": ", end + 3);
        if (colon != std::string::npos) message.erase(0, colon + 2);
    }
    return message;
}
