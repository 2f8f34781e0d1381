#pragma once

extern "C" {
#include "lua.h"
}

// cc.Node, cc.Scene, cc.Sprite, cc.SpriteFrame, cc.DrawNode, cc.RenderTexture and the action classes
// into the module table on top. cc.Ref must be registered before.
int register_all_cocos2dx_2d(lua_State* L);
