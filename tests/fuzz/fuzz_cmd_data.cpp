// The message buffer (CCmd_Data) as scripts drive it: through its Lua class, every field type pushed
// and read, sizes, counts and unit lengths taken from the input. The driver below reads the input
// byte by byte: the buffer's size first, then one method and its arguments at a time. A received
// packet's body is such a buffer filled with outside bytes, so the input also fills one directly.
#include <cstdint>

#include "FuzzSupport.h"
#include "LuaEngine.h"
#include "base/AutoreleasePool.h"
#include "lua_custom_modules.h"
#include "lua_module_register.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

const char* const kDriver = R"lua(
local bytes = ...
local at = 1
local function byte()
  local b = bytes:byte(at) or 0
  at = at + 1
  return b
end
local numbers = { 0, 1, -1, 255, 256, 65535, 65536, -65536, 2^31, -2^31, 2^53, -2^63, 1e300, -1e300, 0/0, 1/0 }
local function number()
  local k = byte() % 4
  if k == 0 then return byte() end
  if k == 1 then return byte() * 256 + byte() end
  if k == 2 then return numbers[byte() % #numbers + 1] end
  return -byte()
end
local function text()
  local n = byte() % 64
  local s = bytes:sub(at, at + n - 1)
  at = at + n
  return s
end
local data = CCmd_Data:create(number())
local score = Integer64:new()
local pushes = { "pushbool", "pushbyte", "pushword", "pushshort", "pushint", "pushdword", "pushfloat",
                 "pushdouble", "pushscore" }
local reads = { "readbool", "readbyte", "readword", "readshort", "readint", "readdword", "readfloat",
                "readdouble" }
while at <= #bytes do
  local op = byte() % 10
  if op == 0 then
    data[pushes[byte() % #pushes + 1]](data, number())
  elseif op == 1 then
    data[reads[byte() % #reads + 1]](data)
  elseif op == 2 then
    data:pushstring(text(), number())
  elseif op == 3 then
    if byte() % 2 == 0 then data:readstring(number()) else data:readstring() end
  elseif op == 4 then
    if byte() % 2 == 0 then data:pushByteData(text()) else data:pushByteData(text(), number()) end
  elseif op == 5 then
    data:readscore(score)
  elseif op == 6 then
    data:setcmdinfo(number(), number())
    assert(data:getmain() and data:getsub())
  elseif op == 7 then
    data:resetread()
  elseif op == 8 then
    assert(#data:getByteData() == data:getlen())
    assert(data:getcurlen() <= 65535)
  else
    local body = CCmd_Data:create(0)
    body:pushByteData(text())
    body:resetread()
    body:readstring()
  end
end
)lua";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* const L = [] {
        lua_State* state = cocos2d::LuaEngine::getInstance()->getLuaStack()->getLuaState();
        // As at launch: the global table stays on the stack for the client's own modules.
        lua_getfield(state, LUA_GLOBALSINDEX, "_G");
        lua_module_register(state);
        registerCustomLuaModules();
        lua_settop(state, 0);
        if (luaL_loadstring(state, kDriver) != 0) __builtin_trap();
        lua_setfield(state, LUA_REGISTRYINDEX, "fuzz_cmd_data");
        return state;
    }();
    lua_getfield(L, LUA_REGISTRYINDEX, "fuzz_cmd_data");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    // A Lua error is an allowed outcome (an assertion in the driver is not).
    if (lua_pcall(L, 1, 0, 0) != 0) {
        const char* message = lua_tostring(L, -1);
        if (message && std::string(message).find("assertion failed") != std::string::npos) __builtin_trap();
        lua_pop(L, 1);
    }
    lua_gc(L, LUA_GCCOLLECT, 0);
    // What a frame's end does: the buffers made in this run go.
    cocos2d::AutoreleasePool::getInstance()->clear();
    return 0;
}
