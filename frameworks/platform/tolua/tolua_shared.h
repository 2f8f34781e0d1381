#pragma once

#include "tolua++.h"

// What the runtime's files share; not for the bindings.

// The registry key of the pointer -> userdata table, also a field of every class metatable.
#define TOLUA_UBOX "tolua_ubox"
// The field of a Lua table made by tolua.inherit that holds its object.
#define TOLUA_C_INSTANCE ".c_instance"

// Pushes the pointer -> userdata table, making it first when it is missing.
void toluaPushUbox(lua_State* L);
// Pushes the metatable of the type, making it first when it is missing.
void toluaPushClassMetatable(lua_State* L, const char* type);
// Whether the metatable at mt is the one at base or derives from it (both absolute indices).
bool toluaDerives(lua_State* L, int mt, int base);
// Pushes the peer table of the userdata at ud and returns true; false and nothing pushed when it has
// none. On every lookup of an object's field: inline, and a userdata's environment is always a table.
inline bool toluaPushPeer(lua_State* L, int ud) {
    lua_getfenv(L, ud);
    if (!lua_rawequal(L, -1, LUA_REGISTRYINDEX)) return true;
    lua_pop(L, 1);
    return false;
}
// The index of the object that the value at lo stands for: lo itself, or for a table made by
// tolua.inherit its object, pushed (then *pushed is true and the caller pops it).
int toluaObjectIndex(lua_State* L, int lo, bool* pushed);
