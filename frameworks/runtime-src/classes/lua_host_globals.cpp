// These bindings raise no Lua error: arguments are read as plain values, the C++ work runs through
// the native-work runner (a C++ exception gives no result), results are pushed after it.
#include "lua_host_globals.h"

#include <string>

#include "AppDelegate.h"
#include "DirectoryRemover.h"
#include "HostClock.h"
#include "LuaBindingSupport.h"
#include "LuaHostArgs.h"
#include "ValueFile.h"
#include "base/Log.h"
#include "os.h"
#include "platform/FileUtils.h"
#include "tolua_fix.h"

extern "C" {
#include <lua.h>
}

namespace {

// Runs the C++ work; false when it threw (the binding then gives no result).
template <class Body> bool runNative(Body&& body) {
    LuaNativeFault fault;
    return luaBindingRunNative(
               [&] {
                   body();
                   return true;
               },
               fault) == LuaNativeOutcome::Ok;
}

} // namespace

// readByDecrypt(file, key) -> text ("" when absent)
int lua_host_readByDecrypt(lua_State* L) {
    Text file, key;
    if (lua_gettop(L) != 2 || !textArg(L, 1, &file) || !textArg(L, 2, &key)) return 0;
    std::string text;
    if (!runNative([&] { text = ValueFile::read(file.str(), key.str()); })) return 0;
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// saveByEncrypt(file, key, value)
int lua_host_saveByEncrypt(lua_State* L) {
    Text file, key, value;
    if (lua_gettop(L) != 3 || !textArg(L, 1, &file) || !textArg(L, 2, &key) || !textArg(L, 3, &value))
        return 0;
    runNative([&] { ValueFile::save(file.str(), key.str(), value.str()); });
    return 0;
}

// setbackgroundcallback(handler) -> true
int lua_host_setbackgroundcallback(lua_State* L) {
    if (lua_gettop(L) != 1 || !lua_isfunction(L, 1)) return 0;
    AppDelegate* delegate = AppDelegate::getDelegate();
    if (!delegate) return 0;
    const int handler = toluafix_ref_function(L, 1, 0);
    if (!runNative([&] { delegate->setBackgroundHandler(handler); })) return 0;
    lua_pushboolean(L, 1);
    return 1;
}

// removebackgroundcallback()
int lua_host_removebackgroundcallback(lua_State*) {
    if (AppDelegate* delegate = AppDelegate::getDelegate()) delegate->setBackgroundHandler(0);
    return 0;
}

// onUpDateBaseApp(path) -> true: opens the folder in the system's file manager.
int lua_host_onUpDateBaseApp(lua_State* L) {
    Text path;
    if (!textArg(L, 1, &path)) return 0;
    runNative([&] { os::openFolder(path.str()); });
    lua_pushboolean(L, 1);
    return 1;
}

// createDirectory(path) -> boolean; missing parents are created too.
int lua_host_createDirectory(lua_State* L) {
    Text path;
    if (!textArg(L, 1, &path)) return 0;
    bool created = false;
    runNative([&] { created = cocos2d::FileUtils::getInstance()->createDirectory(path.str()); });
    lua_pushboolean(L, created ? 1 : 0);
    return 1;
}

// removeDirectory(path) -> boolean
int lua_host_removeDirectory(lua_State* L) {
    Text path;
    if (!textArg(L, 1, &path)) return 0;
    bool removed = false;
    runNative([&] { removed = DirectoryRemover::removeDirectory(path.str()); });
    lua_pushboolean(L, removed ? 1 : 0);
    return 1;
}

// currentTime() -> milliseconds since the epoch
int lua_host_currentTime(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(HostClock::currentTimeMillis()));
    return 1;
}

// nativeMessageBox(message, title)
int lua_host_nativeMessageBox(lua_State* L) {
    Text message, title;
    if (lua_gettop(L) != 2 || !textArg(L, 1, &message) || !textArg(L, 2, &title)) return 0;
    runNative([&] { cocos2d::MessageBox(message.str().c_str(), title.str().c_str()); });
    return 0;
}

// isDebug() -> false
int lua_host_isDebug(lua_State* L) {
    lua_pushboolean(L, 0);
    return 1;
}
