#pragma once

extern "C" {
#include "lua.h"
}

// downFileAsync(url, fileName, saveDir, handler) -> true: starts a CDownAsset whose reports reach the
// handler through the kernel queue. Nothing happens, and nothing is returned, unless there are exactly
// four arguments and the fourth is a function.
int lua_host_downFileAsync(lua_State* L);
