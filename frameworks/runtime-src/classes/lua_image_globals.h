#pragma once

struct lua_State;

// The host's global functions for images and the emoji test. Hand-written bindings: they raise no
// Lua error; a failed argument check returns no value, or nil or false where the function's result
// says so. An argument that is neither a string nor a number where a path is expected names no path.
int lua_host_checkData(lua_State* L);
int lua_host_loadImageByte(lua_State* L);
int lua_host_cleanImageByte(lua_State* L);
int lua_host_createSpriteWithBMPFile(lua_State* L);
int lua_host_createSpriteFrameWithBMPFile(lua_State* L);
int lua_host_reSizeGivenFile(lua_State* L);
int lua_host_containEmoji(lua_State* L);
