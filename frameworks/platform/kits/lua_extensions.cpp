/*
 * Fills package.preload so that require finds the LuaSocket C cores and every embedded Lua module
 * without searching the file system. Nothing is loaded or run until a script requires that module
 * name.
 */
#include "lua_extensions.h"

#include "lua_embedded_chunks.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>

int luaopen_socket_core(lua_State* L);
int luaopen_mime_core(lua_State* L);
}

namespace {

// package.preload loader of an embedded chunk: runs it with the module name, as require would.
int loadEmbeddedChunk(lua_State* L) {
    // The closure's only upvalue is this chunk's index into kEmbeddedLuaChunks, set when it was
    // registered below.
    const EmbeddedLuaChunk& chunk = kEmbeddedLuaChunks[lua_tointeger(L, lua_upvalueindex(1))];
    // A chunk name starting with "=" is shown as written in error messages and tracebacks, rather
    // than quoted as source text.
    lua_pushfstring(L, "=%s", chunk.moduleName);
    const int rc =
        luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.bytes), chunk.size, lua_tostring(L, -1));
    if (rc != 0) return luaL_error(L, "error loading module '%s': %s", chunk.moduleName, lua_tostring(L, -1));
    lua_pushstring(L, chunk.moduleName);
    // As with require, the module name is the chunk's one argument, and its single result becomes
    // the loader's result.
    lua_call(L, 1, 1);
    return 1;
}

} // namespace

int luaopen_lua_extensions_cocos(lua_State* L) {
    lua_getfield(L, LUA_GLOBALSINDEX, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, luaopen_socket_core);
    lua_setfield(L, -2, "socket.core");
    lua_pushcfunction(L, luaopen_mime_core);
    lua_setfield(L, -2, "mime.core");
    for (int i = 0; i < kEmbeddedLuaChunkCount; ++i) {
        lua_pushinteger(L, i);
        lua_pushcclosure(L, loadEmbeddedChunk, 1);
        lua_setfield(L, -2, kEmbeddedLuaChunks[i].moduleName);
    }
    // Pops the preload table and the package table pushed at the start.
    lua_pop(L, 2);
    return 0;
}
