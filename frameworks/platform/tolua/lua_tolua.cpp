#include "lua_tolua.h"

extern "C" {
#include "lauxlib.h"
}

#include "tolua_shared.h"

// The script table over the runtime: a class's metatable is registered under its type name and the
// registry maps it back to that name; an object's peer is its environment.

namespace {

// Pushes the class name of the value at index and returns true when it is an object (a userdata whose
// metatable a class registration made); false and nothing pushed otherwise.
bool pushClassName(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return false;
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TSTRING) return true;
    lua_pop(L, 1);
    return false;
}

// The native object that the value at index stands for: an object's, or that of the object a table
// made by tolua.inherit holds; null for any other value and for a gone object.
void* objectPointer(lua_State* L, int index) {
    bool pushed = false;
    const int object = toluaObjectIndex(L, index, &pushed);
    void* value = nullptr;
    if (pushClassName(L, object)) {
        lua_pop(L, 1);
        value = tolua_tousertype(L, object, nullptr);
    }
    if (pushed) lua_pop(L, 1);
    return value;
}

// tolua.type(value): an object's type name, else Lua's name of the value's type.
int type(lua_State* L) {
    luaL_checkany(L, 1);
    if (!pushClassName(L, 1)) lua_pushstring(L, luaL_typename(L, 1));
    return 1;
}

// tolua.cast(object, typeName): the object as that class, or nil (no object, or no class of that
// name). Whether the object really is of that class is the caller's word, as tolua++ has always had it.
int cast(lua_State* L) {
    void* value = objectPointer(L, 1);
    const char* typeName = lua_tostring(L, 2);
    if (value == nullptr || typeName == nullptr || !toluaIsClass(L, typeName)) {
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

// tolua.inherit(table, object): bindings take the table for the object. The table keeps its own
// metatable (the script's class), as with tolua++.
int inherit(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TUSERDATA);
    lua_settop(L, 2);
    lua_pushliteral(L, TOLUA_C_INSTANCE);
    lua_insert(L, 2);
    lua_rawset(L, 1);
    return 0;
}

// tolua.takeownership(object) and tolua.releaseownership(object): Lua never deletes an object here
// (the engine's reference counting owns every object), so neither changes anything.
int ownership(lua_State* L) {
    luaL_checktype(L, 1, LUA_TUSERDATA);
    return 0;
}

} // namespace

void toluaOpenScriptTable(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"type", type},
        {"cast", cast},
        {"getpeer", getpeer},
        {"setpeer", setpeer},
        {"inherit", inherit},
        {"takeownership", ownership},
        {"releaseownership", ownership},
        {nullptr, nullptr},
    };
    lua_newtable(L);
    luaL_register(L, nullptr, functions);
    lua_setglobal(L, "tolua");
}

bool toluaIsClass(lua_State* L, const char* type) {
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, type);
    const bool is = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return is;
}
