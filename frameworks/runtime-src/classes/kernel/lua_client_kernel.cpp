/*
 * Supplies the kernel bridge's handler caller, a single object kept for the whole process, that
 * reaches handlers through the engine's Lua stack.
 */
#include "lua_client_kernel.h"

#include "CCmd_Data.h"
#include "LuaEngine.h"

using cocos2d::LuaEngine;

namespace {

// Calls a handler through the engine's Lua stack, which calls protected and clears the stack.
class LuaHandlerCaller final : public IScriptHandlerCaller {
  public:
    void CallWithCmd(uint32_t id, cocos2d::CCmd_Data* data) override {
        cocos2d::LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        // Only a probe: the function is popped again, so the stack holds just the arguments when
        // executeFunctionByHandler gets their count.
        if (!stack->pushFunctionByHandler(static_cast<int>(id))) return;
        lua_pop(stack->getLuaState(), 1);
        stack->pushObject(data, "cc.CCmd_Data");
        stack->executeFunctionByHandler(static_cast<int>(id), 1);
    }

    void CallWithNumbers(uint32_t id, int first, int second) override {
        cocos2d::LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        if (!stack->pushFunctionByHandler(static_cast<int>(id))) return;
        lua_pop(stack->getLuaState(), 1);
        stack->pushInt(first);
        stack->pushInt(second);
        stack->executeFunctionByHandler(static_cast<int>(id), 2);
    }

    // Drops the engine's reference to the function, so no later call finds it.
    void Release(uint32_t id) override { LuaEngine::getInstance()->removeScriptHandler(static_cast<int>(id)); }
};

} // namespace

IScriptHandlerCaller* luaKernelHandlerCaller() {
    // A function-local static is built on the first call and lasts until the program exits.
    static LuaHandlerCaller caller;
    return &caller;
}
