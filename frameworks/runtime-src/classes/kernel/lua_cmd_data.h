#pragma once

struct lua_State;

// Registers "cc.CCmd_Data" as the global class table CCmd_Data (the global table on top of the stack).
void registerCCmdDataClass(lua_State* L);
