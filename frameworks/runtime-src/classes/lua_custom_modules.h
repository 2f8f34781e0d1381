#pragma once

struct lua_State;

// Makes every native extension reachable from the scripts, in its fixed order. Runs once at launch,
// with the global table pushed by the caller on top of the engine's Lua stack. Returns 0.
int registerCustomLuaModules();

// package.preload["cjson"] opens lua-cjson on first require; leaves the stack as it found it.
int registerCjsonPreload(lua_State* L);
