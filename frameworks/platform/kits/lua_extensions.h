#pragma once

struct lua_State;

// The engine's Lua extensions: package.preload gets the LuaSocket C modules "socket.core" and
// "mime.core" and the LuaSocket Lua modules, compiled into the executable.
int luaopen_lua_extensions_cocos(lua_State* L);
