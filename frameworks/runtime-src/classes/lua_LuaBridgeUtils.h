#pragma once

struct lua_State;

// LuaBridgeUtils into the global table (the nameless module).
int registerLuaBridgeUtilsModule(lua_State* L);
