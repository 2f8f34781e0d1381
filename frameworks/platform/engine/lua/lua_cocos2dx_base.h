#pragma once

extern "C" {
#include "lua.h"
}

// cc.Ref, cc.Director, cc.Scheduler, cc.Event, cc.EventCustom, cc.EventListener,
// cc.EventListenerCustom, cc.EventDispatcher and cc.FileUtils into the module table on top.
int register_all_cocos2dx_base(lua_State* L);
