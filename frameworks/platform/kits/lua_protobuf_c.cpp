/*
 * Registers "protobuf.c" with no functions, so requiring it yields an empty table.
 */
#include "lua_protobuf_c.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

int luaopen_protobuf_c(lua_State* L) {
    static const luaL_Reg none[] = {{nullptr, nullptr}};
    luaL_register(L, "protobuf.c", none);
    return 1;
}
