/*
 * Runs once per Lua state: a registry flag stops repeat calls, then toluaPushUbox makes sure the
 * pointer table exists and toluaOpenScriptTable runs.
 */
#include "lua_tolua.h"
#include "tolua_shared.h"

void tolua_open(lua_State* L) {
    lua_pushliteral(L, "tolua_opened");
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool opened = lua_toboolean(L, -1);
    lua_pop(L, 1);
    if (opened) return;
    lua_pushliteral(L, "tolua_opened");
    lua_pushboolean(L, 1);
    lua_rawset(L, LUA_REGISTRYINDEX);
    toluaPushUbox(L);
    lua_pop(L, 1);
    toluaOpenScriptTable(L);
}
