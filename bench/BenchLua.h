#pragma once

#include <cstdio>
#include <cstdlib>

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

// Runs a benchmark's Lua set-up chunk; a benchmark cannot go on without it, so an error aborts.
inline void RunBenchScript(lua_State* L, const char* script) {
    if (luaL_dostring(L, script) != 0) {
        std::fprintf(stderr, "bench script: %s\n", lua_tostring(L, -1));
        std::abort();
    }
}
