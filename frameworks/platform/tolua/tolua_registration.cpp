#include "tolua_shared.h"

namespace {

// __index of every class metatable, for an object, a class table or an inheriting table (1) and a
// key (2): an object's peer first, by an ordinary lookup (its own metatable takes part: a script's
// class sits there), then the metatable and its bases in order, raw.
int indexEvent(lua_State* L) {
    if (lua_type(L, 1) == LUA_TUSERDATA && toluaPushPeer(L, 1)) {
        lua_pushvalue(L, 2);
        lua_gettable(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
    }
    if (!lua_getmetatable(L, 1)) return 0;
    for (;;) {
        lua_pushvalue(L, 2);
        lua_rawget(L, -2);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        if (!lua_getmetatable(L, -1)) return 0;
        lua_remove(L, -2);
    }
}

// __newindex: a field stored on an object goes to its peer (made on first use) by an ordinary store,
// so the peer's own __newindex takes part; on a class table or an inheriting table it is stored in the
// table itself, so a function added to a base reaches every derived class.
int newindexEvent(lua_State* L) {
    lua_settop(L, 3);
    if (lua_type(L, 1) != LUA_TUSERDATA) {
        lua_rawset(L, 1);
        return 0;
    }
    if (!toluaPushPeer(L, 1)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setfenv(L, 1);
    }
    lua_insert(L, 2);
    lua_settable(L, 2);
    return 0;
}

} // namespace

void toluaPushClassMetatable(lua_State* L, const char* type) {
    if (!luaL_newmetatable(L, type)) return;
    // A new class: its name for tolua.type, its events and the shared pointer table.
    lua_pushvalue(L, -1);
    lua_pushstring(L, type);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushliteral(L, "__index");
    lua_pushcfunction(L, indexEvent);
    lua_rawset(L, -3);
    lua_pushliteral(L, "__newindex");
    lua_pushcfunction(L, newindexEvent);
    lua_rawset(L, -3);
    lua_pushliteral(L, TOLUA_UBOX);
    toluaPushUbox(L);
    lua_rawset(L, -3);
}

void tolua_usertype(lua_State* L, const char* type) {
    toluaPushClassMetatable(L, type);
    lua_pop(L, 1);
}

void tolua_module(lua_State* L, const char* name, int hasvar) {
    (void)hasvar;
    if (name == nullptr) return;
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    const bool exists = lua_istable(L, -1);
    lua_pop(L, 1);
    if (exists) return;
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_rawset(L, -3);
}

void tolua_beginmodule(lua_State* L, const char* name) {
    if (name == nullptr) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return;
    }
    lua_pushstring(L, name);
    lua_rawget(L, -2);
}

void tolua_endmodule(lua_State* L) {
    lua_pop(L, 1);
}

void tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction col) {
    (void)col;
    toluaPushClassMetatable(L, name);
    if (base != nullptr && base[0] != '\0') {
        toluaPushClassMetatable(L, base);
        lua_setmetatable(L, -2);
    }
    lua_pushstring(L, lname);
    lua_insert(L, -2);
    lua_rawset(L, -3);
}

void tolua_function(lua_State* L, const char* name, lua_CFunction func) {
    lua_pushstring(L, name);
    lua_pushcfunction(L, func);
    lua_rawset(L, -3);
}
