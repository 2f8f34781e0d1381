/*
 * Lua bindings for cc.CClientSocket. Every method but createSocket takes the socket as self at
 * index 1. Native calls that may fault run through luaBindingRunNative, and a fault becomes a Lua
 * error through luaBindingRaise. A script creates a socket with a handler function, connects,
 * sends CCmd_Data buffers and gives up its reference with relaseSocket or closeSocket.
 */
#include "lua_client_socket.h"

#include <cstring>

#include "CClientSocket.h"
#include "CCmd_Data.h"
#include "Converters.h"
#include "Integer64.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "tolua_fix.h"

using cocos2d::CClientSocket;
using cocos2d::CCmd_Data;

namespace {

const char* const kType = "cc.CClientSocket";
// Matches the 128-byte UTF-16LE key that ISocketServer::Connect takes.
constexpr size_t kKeyField = 128;

CClientSocket* self(lua_State* L) {
    return luaBindingSelf<CClientSocket>(L, kType);
}

int argsAfterSelf(lua_State* L) {
    return lua_gettop(L) - 1;
}

// A non-number reads as 0 through lua_tonumber; NaN also becomes 0 through FromNumber.
int toInt(lua_State* L, int lo) {
    return static_cast<int>(cocos2d::Integer64::FromNumber(lua_tonumber(L, lo)));
}

int l_createSocket(lua_State* L) {
    // Only self plus one function argument is accepted; anything else returns nothing.
    if (lua_gettop(L) != 2 || lua_type(L, 2) != LUA_TFUNCTION) return 0;
    const int handler = toluafix_ref_function(L, 2, 0);
    CClientSocket* socket = nullptr;
    LuaNativeFault fault;
    LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            socket = CClientSocket::create(handler);
            // The script's own reference, given up by relaseSocket or closeSocket.
            if (socket) socket->RetainForScript();
            return true;
        },
        fault);
    // The handler belongs to the socket's service, which lets it go after its last event; without a
    // service nothing will ever call it.
    if (outcome != LuaNativeOutcome::Ok || !socket || !socket->IsAlive()) toluafix_remove_function_by_refid(L, handler);
    // Raises only after the function reference has been removed, so a fault does not keep the
    // handler referenced.
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "createSocket", fault);
    if (!socket) return 0;
    object_to_luaval<CClientSocket>(L, kType, socket);
    return 1;
}

int l_connectSocket(lua_State* L) {
    CClientSocket* socket = self(L);
    if (!socket || !socket->IsAlive()) return 0;
    // A nil host reaches Connect as null.
    const char* host = lua_type(L, 2) == LUA_TNIL ? nullptr : lua_tostring(L, 2);
    // The cast keeps the low 16 bits. For example, 70000 becomes 4464.
    auto port = static_cast<uint16_t>(toInt(L, 3));
    // A key is used only when exactly three arguments follow self.
    const bool keyed = argsAfterSelf(L) == 3;
    size_t keyLength = 0;
    const char* keyText = keyed ? lua_tolstring(L, 4, &keyLength) : nullptr;
    bool connected = false;
    LuaNativeFault fault;
    LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            // The conversion's result is ignored, so a key longer than the field is cut at the
            // last whole character that fits. For example, 64 ASCII characters fill all 128 bytes.
            uint8_t key[kKeyField] = {};
            if (keyed) Utf8ToUtf16Le(keyText, keyText ? keyLength : 0, reinterpret_cast<char*>(key), sizeof key);
            connected = socket->Connect(host, port, keyed ? key : nullptr);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "connectSocket", fault);
    lua_pushboolean(L, connected);
    return 1;
}

int l_sendData(lua_State* L) {
    CClientSocket* socket = self(L);
    if (!socket || !socket->IsAlive() || argsAfterSelf(L) != 1) return 0;
    tolua_Error err;
    if (!tolua_isusertype(L, 2, "cc.CCmd_Data", 0, &err)) return 0;
    auto* data = static_cast<CCmd_Data*>(tolua_tousertype(L, 2, nullptr));
    // Failure returns nothing, so the script sees nil rather than false.
    if (!data || !socket->SendCmdData(data)) return 0;
    lua_pushboolean(L, 1);
    return 1;
}

int l_relaseSocket(lua_State* L) {
    if (CClientSocket* socket = self(L)) {
        // Closes the connection before giving up the script's reference; closeSocket gives up only
        // the reference and returns true.
        socket->Close();
        socket->ReleaseForScript();
    }
    return 0;
}

int l_closeSocket(lua_State* L) {
    if (CClientSocket* socket = self(L)) socket->ReleaseForScript();
    lua_pushboolean(L, 1);
    return 1;
}

int l_setheartbeatkeep(lua_State* L) {
    if (CClientSocket* socket = self(L)) socket->SetHeartbeatKeep(lua_toboolean(L, 2) != 0);
    return 0;
}

int l_setdelaytime(lua_State* L) {
    if (CClientSocket* socket = self(L)) socket->SetDelayTime(toInt(L, 2));
    return 0;
}

int l_setwaittime(lua_State* L) {
    if (CClientSocket* socket = self(L)) socket->SetWaitTime(toInt(L, 2));
    return 0;
}

// Method names as scripts call them; the null entry ends the table.
const luaL_Reg kMethods[] = {
    {"createSocket", l_createSocket},
    {"sendData", l_sendData},
    {"relaseSocket", l_relaseSocket},
    {"closeSocket", l_closeSocket},
    {"connectSocket", l_connectSocket},
    {"setheartbeatkeep", l_setheartbeatkeep},
    {"setdelaytime", l_setdelaytime},
    {"setwaittime", l_setwaittime},
    {nullptr, nullptr},
};

} // namespace

void registerClientSocketClass(lua_State* L) {
    cocos2d::ScriptEngineManager::getInstance()->setScriptEngine(cocos2d::LuaEngine::getInstance());
    // Registers the class with cc.Node as its base type.
    registerLuaClass<CClientSocket>(L, "CClientSocket", kType, "cc.Node", kMethods);
}
