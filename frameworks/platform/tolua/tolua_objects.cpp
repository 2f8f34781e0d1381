#include "tolua_shared.h"

namespace {

// The object's pointer in the userdata at index, or null when it is no full userdata of pointer size.
void* storedPointer(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return nullptr;
    return *static_cast<void**>(lua_touserdata(L, index));
}

// Pushes a new userdata for value with the metatable at mt and no peer, and keeps it in the pointer
// table at ubox.
void pushNewObject(lua_State* L, void* value, int mt, int ubox) {
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = value;
    lua_pushvalue(L, mt);
    lua_setmetatable(L, -2);
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    lua_setfenv(L, -2);
    lua_pushlightuserdata(L, value);
    lua_pushvalue(L, -2);
    lua_rawset(L, ubox);
}

} // namespace

void toluaPushUbox(lua_State* L) {
    lua_pushliteral(L, TOLUA_UBOX);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
    // Weak values: an object's userdata goes when the scripts drop it (the Lua layer keeps the
    // userdata of live engine objects itself).
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushliteral(L, TOLUA_UBOX);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

bool toluaDerives(lua_State* L, int mt, int base) {
    lua_pushvalue(L, mt);
    for (;;) {
        if (lua_rawequal(L, -1, base)) {
            lua_pop(L, 1);
            return true;
        }
        if (!lua_getmetatable(L, -1)) {
            lua_pop(L, 1);
            return false;
        }
        lua_remove(L, -2);
    }
}

int toluaObjectIndex(lua_State* L, int lo, bool* pushed) {
    *pushed = false;
    if (!lua_istable(L, lo)) return lo;
    if (lo < 0 && lo > LUA_REGISTRYINDEX) lo = lua_gettop(L) + lo + 1;
    lua_pushliteral(L, TOLUA_C_INSTANCE);
    lua_rawget(L, lo);
    *pushed = true;
    return lua_gettop(L);
}

void tolua_pushusertype(lua_State* L, void* value, const char* type) {
    if (value == nullptr) {
        lua_pushnil(L);
        return;
    }
    luaL_getmetatable(L, type);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    const int mt = lua_gettop(L);
    lua_pushliteral(L, TOLUA_UBOX);
    lua_rawget(L, mt);
    const int ubox = mt + 1;
    if (!lua_istable(L, ubox)) { // a metatable that no class registration made
        lua_settop(L, mt - 1);
        lua_pushnil(L);
        return;
    }
    lua_pushlightuserdata(L, value);
    lua_rawget(L, ubox);
    // The pointer's userdata: kept when its type is the one asked for or derives from it, given the
    // type asked for when that derives from its type. An unrelated type at the same address (another
    // object there now) gets a new userdata, the address's one from then on.
    bool reuse = false;
    if (lua_type(L, -1) == LUA_TUSERDATA && lua_getmetatable(L, -1)) {
        const int old = lua_gettop(L);
        if (toluaDerives(L, old, mt)) {
            reuse = true;
        } else if (toluaDerives(L, mt, old)) {
            lua_pushvalue(L, mt);
            lua_setmetatable(L, old - 1);
            reuse = true;
        }
        lua_pop(L, 1);
    }
    if (!reuse) {
        lua_pop(L, 1);
        pushNewObject(L, value, mt, ubox);
    }
    lua_replace(L, mt);
    lua_settop(L, mt);
}

void* tolua_tousertype(lua_State* L, int narg, void* def) {
    if (lua_type(L, narg) == LUA_TNONE) return def;
    bool pushed = false;
    const int index = toluaObjectIndex(L, narg, &pushed);
    void* value = storedPointer(L, index);
    if (pushed) lua_pop(L, 1);
    return value;
}

int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    const int kind = lua_type(L, lo);
    if (kind == LUA_TNIL || (def && kind == LUA_TNONE)) return 1;
    bool pushed = false;
    const int index = toluaObjectIndex(L, lo, &pushed);
    bool is = false;
    if (lua_type(L, index) == LUA_TUSERDATA && lua_getmetatable(L, index)) {
        const int mt = lua_gettop(L);
        luaL_getmetatable(L, type);
        is = lua_istable(L, -1) && toluaDerives(L, mt, mt + 1);
        lua_pop(L, 2);
    }
    if (pushed) lua_pop(L, 1);
    if (is) return 1;
    err->index = lo;
    err->array = 0;
    err->type = type;
    return 0;
}
