#pragma once

struct lua_State;

// Registers "cc.QrNode" (base "cc.Node") as the global class table QrNode, with createQrNode and
// saveQrToFile, and the global function captureScreenWithArea (the global table on top of the stack).
void registerQrNodeClass(lua_State* L);
