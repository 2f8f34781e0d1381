#pragma once

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

#include <cstdio>
#include <exception>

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

// Says so when self is a script object whose engine object was destroyed (its userdata points at
// nothing): the usual cause is an autoreleased object kept past its frame without retain.
inline int luaBindingInvalidCobj(lua_State* L, const char* functionName) {
    bool gone = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_objlen(L, 1) >= sizeof(void*) && lua_getmetatable(L, 1)) {
        lua_pushliteral(L, "tolua_ubox");
        lua_rawget(L, -2);
        gone = !lua_isnil(L, -1) && *static_cast<void**>(lua_touserdata(L, 1)) == nullptr;
        lua_pop(L, 2);
    }
    if (gone)
        return luaL_error(L, LUA_BINDING_ERR_INVALID_COBJ "%s", functionName,
                          ": the object is gone (released, kept past its frame without retain, or kept past "
                          "the callback that was given it)");
    return luaL_error(L, LUA_BINDING_ERR_INVALID_COBJ, functionName);
}

// The object of a method's self (index 1, or the object argument at index) when it is a userdata of
// type or a type derived from it and its object still lives; null otherwise. Runs no metamethods.
template <class T> T* luaBindingSelf(lua_State* L, const char* type, int index = 1) {
    tolua_Error err;
    if (!tolua_isusertype(L, index, type, 0, &err)) return nullptr;
    return static_cast<T*>(tolua_tousertype(L, index, nullptr));
}

// A binding's native work runs apart from Lua's errors: Lua raises with longjmp, which would skip the
// destructors of C++ objects alive in the frame, and a C++ exception must never cross into the VM.
// The form is: read and check the arguments into plain values, run the C++ work through
// luaBindingRunNative, and raise with luaBindingRaise only after its scope has ended.
enum class LuaNativeOutcome { Ok, BadArguments, Fault };

struct LuaNativeFault {
    char text[256] = {0};
};

// Runs body (a callable returning true when its arguments were good); a C++ exception becomes the
// fault's text.
template <class Body> LuaNativeOutcome luaBindingRunNative(Body&& body, LuaNativeFault& fault) noexcept {
    try {
        return body() ? LuaNativeOutcome::Ok : LuaNativeOutcome::BadArguments;
    } catch (const std::exception& error) {
        std::snprintf(fault.text, sizeof fault.text, "%s", error.what());
    } catch (...) {
        std::snprintf(fault.text, sizeof fault.text, "unknown native error");
    }
    return LuaNativeOutcome::Fault;
}

// Raises the error of a failed outcome: the invalid-arguments text with the binding's function name,
// or the fault's text. Never returns.
inline int luaBindingRaise(lua_State* L, LuaNativeOutcome outcome, const char* functionName,
                           const LuaNativeFault& fault) {
    if (outcome == LuaNativeOutcome::BadArguments) return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, functionName);
    return luaL_error(L, "%s", fault.text);
}
