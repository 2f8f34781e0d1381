#pragma once

struct lua_State;

// The host's global functions for files, values, time and shell. Hand-written bindings: a failed
// argument check does nothing and returns no value.
int lua_host_readByDecrypt(lua_State* L);
int lua_host_saveByEncrypt(lua_State* L);
int lua_host_setbackgroundcallback(lua_State* L);
int lua_host_removebackgroundcallback(lua_State* L);
int lua_host_onUpDateBaseApp(lua_State* L);
int lua_host_createDirectory(lua_State* L);
int lua_host_removeDirectory(lua_State* L);
int lua_host_currentTime(lua_State* L);
int lua_host_nativeMessageBox(lua_State* L);
int lua_host_isDebug(lua_State* L);
