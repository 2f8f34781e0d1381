#pragma once

struct lua_State;

// The SQLite module under the global "sqlite3" with the lsqlite3 interface that scripts use.
// Leaves the module table on the stack.
int luaopen_lsqlite3(lua_State* L);
