#pragma once

struct lua_State;

// The pbc module "protobuf.c" (global protobuf with member c). The pbc runtime is not on this
// platform: the module table is registered empty. Leaves the module table on the stack.
int luaopen_protobuf_c(lua_State* L);
