#pragma once

struct lua_State;

// The class table CirCleBy (type "cc.CircleBy", base "cc.ActionInterval") with its one function
// create(duration, centre, radius).
void registerCircleByClass(lua_State* L);
