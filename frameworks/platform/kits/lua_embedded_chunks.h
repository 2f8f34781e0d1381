#pragma once

#include <cstddef>

// A Lua module carried in the executable as its Lua source.
struct EmbeddedLuaChunk {
    const char* moduleName;
    const unsigned char* bytes;
    std::size_t size;
};

// Generated at build time from the LuaSocket Lua sources.
extern const EmbeddedLuaChunk kEmbeddedLuaChunks[];
extern const int kEmbeddedLuaChunkCount;
