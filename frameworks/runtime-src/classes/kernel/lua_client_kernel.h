#pragma once

#include "ScriptHandlerCaller.h"

// The kernel bridge's handler caller over the engine's Lua stack; lives for the whole process.
IScriptHandlerCaller* luaKernelHandlerCaller();
