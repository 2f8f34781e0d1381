#pragma once

// The texts that generated-style bindings raise. Raise them with luaL_error only where no C++
// object with a destructor is alive in the binding's frame.

// Wrong argument count: binding name, count given, count expected.
#define LUA_BINDING_ERR_ARG_COUNT "%s has wrong number of arguments: %d, was expecting %d \n"
// The same for the fish module's GetInstance, Release and MathAide bindings, LuaBridgeUtils and
// setAnimationEventListener.
#define LUA_BINDING_ERR_ARG_COUNT_ALT "%s has wrong number of arguments: %d, was expecting %d\n "
// An argument that does not convert: the binding's function name.
#define LUA_BINDING_ERR_INVALID_ARGS "invalid arguments in function '%s'"
// A method called on a userdata whose object is gone (or on a null self): the binding's function name.
#define LUA_BINDING_ERR_INVALID_COBJ "invalid 'cobj' in function '%s'"
