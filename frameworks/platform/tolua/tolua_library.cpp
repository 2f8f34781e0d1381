#include "tolua_shared.h"

namespace {

// tolua.type(value): an object's type name, else Lua's name of the value's type.
int type(lua_State* L) {
    luaL_checkany(L, 1);
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        lua_rawget(L, LUA_REGISTRYINDEX);
        if (lua_isstring(L, -1)) return 1;
        lua_pop(L, 1);
    }
    lua_pushstring(L, luaL_typename(L, 1));
    return 1;
}

// tolua.cast(object, typeName): the object as that type (the same userdata when the types are
// related), or nil.
int cast(lua_State* L) {
    void* value = tolua_tousertype(L, 1, nullptr);
    const char* typeName = lua_tostring(L, 2);
    if (value == nullptr || typeName == nullptr) {
        lua_pushnil(L);
        return 1;
    }
    tolua_pushusertype(L, value, typeName);
    return 1;
}

// tolua.getpeer(object): its peer table, or nil.
int getpeer(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    if (!toluaPushPeer(L, 1)) lua_pushnil(L);
    return 1;
}

// tolua.setpeer(object, table or nil).
int setpeer(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    luaL_argcheck(L, lua_istable(L, 2) || lua_isnil(L, 2), 2, "table or nil expected");
    lua_settop(L, 2);
    if (lua_isnil(L, 2)) { // no peer
        lua_pop(L, 1);
        lua_pushvalue(L, LUA_REGISTRYINDEX);
    }
    lua_setfenv(L, 1);
    return 0;
}

// tolua.inherit(table, object): the table takes the object's class, and bindings take it for the object.
int inherit(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TUSERDATA);
    lua_settop(L, 2);
    lua_pushliteral(L, TOLUA_C_INSTANCE);
    lua_pushvalue(L, 2);
    lua_rawset(L, 1);
    if (lua_getmetatable(L, 2)) lua_setmetatable(L, 1);
    return 0;
}

// tolua.takeownership(object) and tolua.releaseownership(object): Lua never deletes an object here
// (no class has a collector; the engine's reference counting owns every object), so neither
// changes anything.
int ownership(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    return 0;
}

} // namespace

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
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "tolua", 0);
    tolua_beginmodule(L, "tolua");
    tolua_function(L, "type", type);
    tolua_function(L, "cast", cast);
    tolua_function(L, "getpeer", getpeer);
    tolua_function(L, "setpeer", setpeer);
    tolua_function(L, "inherit", inherit);
    tolua_function(L, "takeownership", ownership);
    tolua_function(L, "releaseownership", ownership);
    tolua_endmodule(L);
    tolua_endmodule(L);
}
