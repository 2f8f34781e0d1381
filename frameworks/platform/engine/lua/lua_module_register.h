#pragma once

extern "C" {
#include "lua.h"
}

// Binds the engine classes that scripts use into the table "cc" (cc.Director, cc.Scheduler,
// cc.Node, cc.Scene, cc.Sprite, cc.SpriteFrame, cc.DrawNode, cc.RenderTexture, cc.FileUtils with its
// resource-cipher methods, cc.EventDispatcher, cc.EventListenerCustom, the action bases) and the
// helpers cc.p, cc.size, cc.rect, cc.c3b, cc.c4b, cc.c4f; and ccexp.AudioEngine into the table "ccexp".
// Leaves the stack as it found it. Returns 1.
int lua_module_register(lua_State* L);
