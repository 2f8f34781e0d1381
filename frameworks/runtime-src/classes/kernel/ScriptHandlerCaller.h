#pragma once

#include <cstdint>

namespace cocos2d {
class CCmd_Data;
}

// How the kernel bridge calls a script's handler by its id. The kernel never sees Lua: the Lua
// bindings install the one that calls through the engine's Lua stack.
struct IScriptHandlerCaller {
    // The handler with the buffer as its one argument; nothing when the id names no function.
    virtual void CallWithCmd(uint32_t id, cocos2d::CCmd_Data* data) = 0;
    // The handler with two integers.
    virtual void CallWithNumbers(uint32_t id, int first, int second) = 0;
    // Forgets the handler's function: its last message has been delivered.
    virtual void Release(uint32_t id) = 0;

  protected:
    ~IScriptHandlerCaller() = default;
};
