/*
 * Keeps the mapping between engine objects and their Lua userdata, and between integer handler ids
 * and Lua functions, in four registry tables keyed by id. toluafix_open must create the tables
 * before any other call, since every lookup reads them with rawget. Pushing an object records its
 * userdata, pointer and type name under its id. Removing by id clears the userdata's pointer,
 * drops tolua's ubox cache entries and erases all three records. Object ids and handler ids come
 * from two file-level counters that only grow.
 */
#include "tolua_fix.h"

#include "lua_tolua.h"

namespace {

// Both counters are pre-incremented, so the first id is 1 and 0 stays free to mean "none".
int s_functionRefId = 0;
unsigned int s_objectRefId = 0;

// Pushes the registry table of that name.
void pushRegistryTable(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void newRegistryTable(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_newtable(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Removes ubox[ptr] from the tolua ubox of the metatable at index mt when it holds the userdata at ud.
void dropFromUbox(lua_State* L, int mt, int ud, void* ptr) {
    lua_pushstring(L, "tolua_ubox");
    lua_rawget(L, mt); // ubox
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2); // ubox ubox[ptr]
    // The entry is cleared only when it still holds this very userdata; a different userdata
    // cached for the same address is left alone.
    if (lua_rawequal(L, -1, ud)) {
        lua_pushlightuserdata(L, ptr);
        lua_pushnil(L);
        // The stack here is ubox, ubox[ptr], ptr, nil, so -4 is the ubox table.
        lua_rawset(L, -4);
    }
    lua_pop(L, 2);
}

} // namespace

void toluafix_open(lua_State* L) {
    newRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    newRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    newRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    newRegistryTable(L, TOLUA_REFID_USERDATA_MAPPING);
}

unsigned int toluafix_new_object_refid() {
    return ++s_objectRefId;
}

void toluafix_pushusertype_ccobject(lua_State* L, unsigned int refid, unsigned int* p_refid, void* ptr,
                                    const char* type) {
    if (ptr == nullptr || p_refid == nullptr || type == nullptr) {
        lua_pushnil(L);
        return;
    }
    // A type that no class registration made (another module's metatable, say) is no class to push.
    if (!toluaIsClass(L, type)) {
        lua_pushnil(L);
        return;
    }
    // An object that already has an id keeps it, and refid is used only the first time. For
    // example, a fresh object with _luaID 0 and refid 7 gets id 7 for this push and every later
    // one.
    if (*p_refid == 0) *p_refid = refid;
    const lua_Number id = *p_refid;

    // The userdata this state already made for the object.
    pushRegistryTable(L, TOLUA_REFID_USERDATA_MAPPING);
    lua_pushnumber(L, id);
    lua_rawget(L, -2);
    // A cached userdata is returned alone: the mapping table beneath it is removed.
    if (lua_isuserdata(L, -1)) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 2);

    tolua_pushusertype(L, ptr, type);
    pushRegistryTable(L, TOLUA_REFID_USERDATA_MAPPING);
    lua_pushnumber(L, id);
    // The new userdata sits at -3 below the table and key. The copy becomes the stored value, and
    // the original stays on top for the caller.
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING);
    lua_pushnumber(L, id);
    lua_pushlightuserdata(L, ptr);
    lua_rawset(L, -3);
    lua_pop(L, 1);

    pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);
    lua_pushnumber(L, id);
    lua_pushstring(L, type);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

void toluafix_remove_ccobject_by_refid(lua_State* L, unsigned int refid) {
    // Id 0 never names an object, so nothing is looked up.
    if (refid == 0) return;
    const int top = lua_gettop(L);
    const lua_Number id = refid;

    pushRegistryTable(L, TOLUA_REFID_PTR_MAPPING); // top+1
    lua_pushnumber(L, id);
    lua_rawget(L, top + 1);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    // No recorded pointer means the id was never pushed or has already been removed, so the stack
    // is restored and nothing else changes.
    if (ptr == nullptr) {
        lua_settop(L, top);
        return;
    }
    pushRegistryTable(L, TOLUA_REFID_TYPE_MAPPING);     // top+2
    pushRegistryTable(L, TOLUA_REFID_USERDATA_MAPPING); // top+3
    lua_pushnumber(L, id);
    lua_rawget(L, top + 3); // top+4: the userdata
    if (lua_isuserdata(L, top + 4)) {
        // Drop the tolua cache entries (its own metatable's and the pushed type's) so that a new
        // object at the same address gets a fresh userdata, then detach the object.
        if (lua_getmetatable(L, top + 4)) {
            // The metatable is on top, and the userdata stays at top+4 as the value that must
            // match.
            dropFromUbox(L, lua_gettop(L), top + 4, ptr);
            lua_pop(L, 1);
        }
        lua_pushnumber(L, id);
        lua_rawget(L, top + 2);
        if (lua_isstring(L, -1)) {
            // The type recorded at push time may name a different metatable than the userdata's
            // own, so its ubox is cleared as well.
            luaL_getmetatable(L, lua_tostring(L, -1));
            if (lua_istable(L, -1)) dropFromUbox(L, lua_gettop(L), top + 4, ptr);
            lua_pop(L, 1);
        }
        // After the type name is popped, the userdata's stored pointer is overwritten with null,
        // so later script calls through it find no object.
        lua_pop(L, 1);
        *static_cast<void**>(lua_touserdata(L, top + 4)) = nullptr;
    }
    // Trims back to the three tables and erases the id from each of them. After this, the userdata
    // is held only by whatever script references remain.
    lua_settop(L, top + 3);
    lua_pushnumber(L, id);
    lua_pushnil(L);
    lua_rawset(L, top + 3);
    lua_pushnumber(L, id);
    lua_pushnil(L);
    lua_rawset(L, top + 2);
    lua_pushnumber(L, id);
    lua_pushnil(L);
    lua_rawset(L, top + 1);
    lua_settop(L, top);
}

int toluafix_ref_function(lua_State* L, int lo, int def) {
    (void)def;
    if (!lua_isfunction(L, lo)) return 0;
    const int refid = ++s_functionRefId;
    // Turns a negative relative index into an absolute one before the mapping table is pushed,
    // because the push would shift it; pseudo-indices at or below LUA_REGISTRYINDEX are left
    // unchanged. With a top of 5, lo -1 becomes 5.
    const int abs = lo > 0 || lo <= LUA_REGISTRYINDEX ? lo : lua_gettop(L) + lo + 1;
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_pushinteger(L, refid);
    lua_pushvalue(L, abs);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return refid;
}

// An unknown or removed id yields nil. The mapping table is then removed, so exactly one value is
// left.
void toluafix_get_function_by_refid(lua_State* L, int refid) {
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_pushinteger(L, refid);
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void toluafix_remove_function_by_refid(lua_State* L, int refid) {
    pushRegistryTable(L, TOLUA_REFID_FUNCTION_MAPPING);
    lua_pushinteger(L, refid);
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err) {
    // A stack shorter than lo is not a function. With def, a missing argument also passes;
    // otherwise err records the index and the expected type for tolua's error report.
    if (lua_gettop(L) >= (lo < 0 ? -lo : lo) && lua_isfunction(L, lo)) return 1;
    if (def && lua_isnone(L, lo)) return 1;
    err->index = lo;
    err->array = 0;
    err->type = type;
    return 0;
}
