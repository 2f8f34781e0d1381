#pragma once

extern "C" {
#include "lua.h"
}

#include "tolua++.h"

// Registry tables of the Lua layer.
#define TOLUA_REFID_PTR_MAPPING "toluafix_refid_ptr_mapping"
#define TOLUA_REFID_TYPE_MAPPING "toluafix_refid_type_mapping"
#define TOLUA_REFID_FUNCTION_MAPPING "toluafix_refid_function_mapping"
// Keeps each pushed object's userdata while the object lives, so the same userdata comes back.
#define TOLUA_REFID_USERDATA_MAPPING "toluafix_refid_userdata_mapping"

// Creates the registry tables above; LuaStack does it when it opens a state.
void toluafix_open(lua_State* L);

// Pushes an engine object as userdata with the metatable of type. *p_refid is the object's _luaID:
// when it is 0 the object takes refid (see toluafix_new_object_refid). The same userdata is pushed
// again while the object lives; toluafix_remove_ccobject_by_refid detaches it when the object dies.
// Pushes nil for a null object or a type that no class registration made.
void toluafix_pushusertype_ccobject(lua_State* L, unsigned int refid, unsigned int* p_refid, void* ptr,
                                    const char* type);
// The next object id (process-wide, from 1, never reused).
unsigned int toluafix_new_object_refid();
// Detaches the userdata of a dying object: it then holds no object, so tolua_tousertype gives null.
void toluafix_remove_ccobject_by_refid(lua_State* L, unsigned int refid);

// Stores the function at index lo under the next handler id (process-wide counter, first id 1,
// never reused) in the registry table "toluafix_refid_function_mapping" and returns the id; 0 when
// the value is no function. def is unused (kept for the engine's signature).
int toluafix_ref_function(lua_State* L, int lo, int def);
// Pushes the handler's function, or nil.
void toluafix_get_function_by_refid(lua_State* L, int refid);
// Forgets the handler's function; the id stays used.
void toluafix_remove_function_by_refid(lua_State* L, int refid);
// tolua-style check that the value at lo is a function (with def: or absent).
int toluafix_isfunction(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
