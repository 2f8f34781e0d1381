#pragma once

struct lua_State;

// The host's global functions for text: machine identifier, clipboard and MD5. Hand-written bindings:
// a failed argument check does nothing and returns no value.
int lua_text_GetMachineID(lua_State* L);
int lua_text_copyToClipboard(lua_State* L);
int lua_text_getStringFromClipBoard(lua_State* L);
int lua_text_md5(lua_State* L);
