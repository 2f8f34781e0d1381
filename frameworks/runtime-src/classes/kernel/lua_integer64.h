#pragma once

#include <cstdint>

struct lua_State;

// Registers "cc.Integer64" as the global class table Integer64 (the global table on top of the stack).
void registerInteger64Class(lua_State* L);
// Pushes a new autoreleased Integer64 holding value; returns 1 (0 without a state).
int pushInteger64(lua_State* L, int64_t value);
// The value of the Integer64 at index lo; false when it is not one (or its object is gone).
bool luaToInteger64(lua_State* L, int lo, int64_t* value);
