#pragma once

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include "LuaBindingErrors.h"
#include "tolua++.h"

// Shared pieces of the generated-style bindings. The raising helpers never return; call them only
// where no C++ object with a destructor is alive in the binding's frame.

inline int luaBindingArgCountError(lua_State* L, const char* bindingName, int given, int expected) {
    return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, bindingName, given, expected);
}

inline int luaBindingInvalidArgs(lua_State* L, const char* functionName) {
    return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, functionName);
}

inline int luaBindingInvalidCobj(lua_State* L, const char* functionName) {
    return luaL_error(L, LUA_BINDING_ERR_INVALID_COBJ, functionName);
}

// The object of a method's self (index 1) when it is a userdata of type or a type derived from it
// and its object still lives; null otherwise.
template <class T> T* luaBindingSelf(lua_State* L, const char* type) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, type, 0, &err)) return nullptr;
    return static_cast<T*>(tolua_tousertype(L, 1, nullptr));
}
