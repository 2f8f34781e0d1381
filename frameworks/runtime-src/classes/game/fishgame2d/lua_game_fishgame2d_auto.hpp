#pragma once

struct lua_State;

// Opens the module "game" in the table on top of the stack with the classes "game.NewPathManager" and
// "game.MathAide". Returns 1.
int register_all_game_fishgame2d(lua_State* L);
