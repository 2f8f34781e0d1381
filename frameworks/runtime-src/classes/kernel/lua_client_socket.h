#pragma once

struct lua_State;

// Registers "cc.CClientSocket" as the global class table CClientSocket (the global table on top of
// the stack).
void registerClientSocketClass(lua_State* L);
