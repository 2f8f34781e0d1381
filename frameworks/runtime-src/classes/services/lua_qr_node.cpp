// Hand-written bindings: they raise no Lua error of their own; wrong arguments give nil or false.
#include "lua_qr_node.h"

#include <string>

#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "QrNode.h"
#include "tolua_fix.h"

namespace {

const char* const kType = "cc.QrNode";

// A number argument truncated toward zero (0 when it is no number).
int intArg(lua_State* L, int index) {
    int value = 0;
    luaval_to_int32(L, index, &value);
    return value;
}

// A string argument (a number counts as its text; anything else is empty).
const char* textArg(lua_State* L, int index, size_t* length) {
    const char* text = lua_isstring(L, index) ? lua_tolstring(L, index, length) : nullptr;
    if (!text) *length = 0;
    return text ? text : "";
}

// A save or a capture answers once: its handler is let go after that call, or at once when the
// request is refused or dropped.
void releaseHandler(int handler) {
    cocos2d::LuaEngine::getInstance()->removeScriptHandler(handler);
}

void callPathHandler(int handler, const std::string& fullPath) {
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    stack->pushString(fullPath.c_str(), static_cast<int>(fullPath.size()));
    stack->executeFunctionByHandler(handler, 1);
    releaseHandler(handler);
}

void callCaptureHandler(int handler, bool success, const std::string& path) {
    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
    stack->pushBoolean(success);
    stack->pushString(path.c_str(), static_cast<int>(path.size()));
    stack->executeFunctionByHandler(handler, 2);
    releaseHandler(handler);
}

// QrNode:createQrNode(text, size [, moduleSize = 5 [, level = 0 [, version = 0 [, autoExtent = true
// [, mask = -1]]]]]) -> "cc.QrNode" or nil
int l_createQrNode(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc < 3) {
        lua_pushnil(L);
        return 1;
    }
    size_t length = 0;
    const char* text = textArg(L, 2, &length); // used up to its first NUL byte
    const int size = intArg(L, 3);
    const int moduleSize = argc >= 4 ? intArg(L, 4) : 5;
    const int level = argc >= 5 ? intArg(L, 5) : 0;
    const int version = argc >= 6 ? intArg(L, 6) : 0;
    const bool autoExtent = argc >= 7 ? lua_toboolean(L, 7) != 0 : true;
    const int mask = argc >= 8 ? intArg(L, 8) : -1;
    QrNode* node = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            node = QrNode::create(std::string(text), size, moduleSize, level, version, autoExtent, mask);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "createQrNode", fault);
    object_to_luaval<QrNode>(L, kType, node);
    return 1;
}

// node:saveQrToFile(fileName, handler) -> boolean; later handler(fullPath), "" when not written
int l_saveQrToFile(lua_State* L) {
    QrNode* node = lua_gettop(L) == 3 ? luaBindingSelf<QrNode>(L, kType) : nullptr;
    if (!node || !lua_isfunction(L, 3)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    size_t length = 0;
    const char* fileName = textArg(L, 2, &length);
    const int handler = toluafix_ref_function(L, 3, 0);
    bool started = false;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            started = node->saveQrToFile(std::string(fileName, length),
                                         [handler](const std::string& fullPath) { callPathHandler(handler, fullPath); });
            return true;
        },
        fault);
    if (!started) releaseHandler(handler);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "saveQrToFile", fault);
    lua_pushboolean(L, started ? 1 : 0);
    return 1;
}

// captureScreenWithArea(rect, fileName, handler) -> false; later handler(success, path), path "" when
// nothing was written
int l_captureScreenWithArea(lua_State* L) {
    if (lua_gettop(L) != 3 || !lua_isfunction(L, 3)) {
        lua_pushboolean(L, 0);
        return 1;
    }
    cocos2d::Rect rect;
    if (!luaval_to_rect(L, 1, &rect)) rect = cocos2d::Rect();
    size_t length = 0;
    const char* fileName = textArg(L, 2, &length);
    const int handler = toluafix_ref_function(L, 3, 0);
    bool taken = false;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            taken = QrNode::captureScreenWithArea(
                [handler](bool success, const std::string& path) { callCaptureHandler(handler, success, path); },
                std::string(fileName, length), rect);
            return true;
        },
        fault);
    if (!taken) releaseHandler(handler);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "captureScreenWithArea", fault);
    lua_pushboolean(L, 0);
    return 1;
}

const luaL_Reg kMethods[] = {
    {"createQrNode", l_createQrNode},
    {"saveQrToFile", l_saveQrToFile},
    {nullptr, nullptr},
};

} // namespace

void registerQrNodeClass(lua_State* L) {
    registerLuaClass<QrNode>(L, "QrNode", kType, "cc.Node", kMethods);
    lua_pushcfunction(L, l_captureScreenWithArea);
    lua_setfield(L, LUA_GLOBALSINDEX, "captureScreenWithArea");
}
