#pragma once

struct lua_State;

// unZipAsync(zipPath, destDir, handler) -> true: starts an extraction whose result (1 or 0, then 0)
// reaches the handler through the kernel queue.
int lua_host_unZipAsync(lua_State* L);
