#pragma once

extern "C" {
#include "lua.h"
}

// Registers CurlAsset as "cc.CurlAsset" (base "cc.Node") in the table on top of the stack.
void registerCurlAssetClass(lua_State* L);
