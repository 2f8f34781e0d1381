// The two calls of CClientKernel that reach into Lua, kept beside the other Lua glue.
#include "CClientKernel.h"
#include "CCmd_Data.h"
#include "LuaEngine.h"

using cocos2d::LuaEngine;

void CClientKernel::CallHandlerWithCmd(uint32_t id, cocos2d::CCmd_Data* data) {
    if (id == 0) return;
    cocos2d::LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    if (!stack->pushFunctionByHandler(static_cast<int>(id))) return;
    lua_pop(stack->getLuaState(), 1);
    stack->pushObject(data, "cc.CCmd_Data");
    stack->executeFunctionByHandler(static_cast<int>(id), 1);
}

void CClientKernel::CallHandlerWithNumbers(uint32_t id, int first, int second) {
    if (id == 0) return;
    cocos2d::LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
    if (!stack->pushFunctionByHandler(static_cast<int>(id))) return;
    lua_pop(stack->getLuaState(), 1);
    stack->pushInt(first);
    stack->pushInt(second);
    stack->executeFunctionByHandler(static_cast<int>(id), 2);
}

void CClientKernel::ReleaseHandler(uint32_t id) {
    if (id != 0) LuaEngine::getInstance()->getLuaStack()->removeScriptHandler(static_cast<int>(id));
}
