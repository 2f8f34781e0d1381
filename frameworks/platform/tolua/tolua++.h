#pragma once

// Our own tolua++ runtime, the one the client links on every system: the functions the bindings call,
// under tolua++'s names and with C linkage (so its benchmark can set it beside Debian's libtolua++).
//
// A class's metatable is registered under its type name and is also its class table; its own
// metatable is its base's, so a lookup walks the base chain, and a key stored in a class table stays
// there (a function added to a base serves every derived class). Every pointer pushed has one userdata
// (found again through the weak table "tolua_ubox" of the registry, which each class metatable also
// holds under "tolua_ubox"); its block holds the pointer. An object's peer table (the userdata's
// environment; the registry stands for "no peer") comes first in a lookup and takes the fields stored
// on the object, through ordinary gets and sets: the peer's own metatable (a script's class) takes part.

extern "C" {
#include "lauxlib.h"
#include "lua.h"

// Where a type check failed: the stack index, and the type that was expected.
struct tolua_Error {
    int index;
    int array;
    const char* type;
};

// Once per state: the "tolua_ubox" table and the script table "tolua" (type, cast, getpeer, setpeer,
// inherit, takeownership, releaseownership). Later calls do nothing.
void tolua_open(lua_State* L);

// Registers the type's metatable unless it exists.
void tolua_usertype(lua_State* L, const char* type);
// Makes the table name in the table on top of the stack unless it exists; nothing for a null name.
// hasvar is unused: no module has variables.
void tolua_module(lua_State* L, const char* name, int hasvar);
// Pushes the table name of the table on top of the stack (the global table for a null name).
void tolua_beginmodule(lua_State* L, const char* name);
// Pops the table pushed by tolua_beginmodule.
void tolua_endmodule(lua_State* L);
// Stores the class table of type name under lname in the table on top of the stack, deriving it from
// base (none when base is empty). col is unused: no class has a collector, the engine's reference
// counting owns every object pushed.
void tolua_cclass(lua_State* L, const char* lname, const char* name, const char* base, lua_CFunction col);
// Sets name of the table on top of the stack to the function.
void tolua_function(lua_State* L, const char* name, lua_CFunction func);

// Pushes the object as userdata of the type: nil for a null pointer or an unregistered type. The
// pointer's userdata is pushed again while it lives; pushed as a derived type, it takes that type.
void tolua_pushusertype(lua_State* L, void* value, const char* type);
// The object at narg: def when absent, null when the value is no object (nil, another value, or a
// userdata whose object is gone).
void* tolua_tousertype(lua_State* L, int narg, void* def);
// Whether the value at lo is an object of the type or of a type derived from it; nil is (a null
// object), and so is an absent value when def is set. Fills err when not.
int tolua_isusertype(lua_State* L, int lo, const char* type, int def, tolua_Error* err);
}
