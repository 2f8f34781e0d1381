#pragma once

struct lua_State;

// The DragonBones classes in the global table (the nameless module); "CCArmatureDisplay" is then
// the display class's metatable in the registry.
int register_all_dragonbones(lua_State* L);
