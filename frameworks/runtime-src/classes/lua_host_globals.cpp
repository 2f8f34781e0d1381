// These bindings raise no Lua error, so C++ strings may live in their frames.
#include "lua_host_globals.h"

#include <string>

#include "AppDelegate.h"
#include "DirectoryRemover.h"
#include "HostClock.h"
#include "LuaHostArgs.h"
#include "ValueFile.h"
#include "base/Log.h"
#include "os.h"
#include "platform/FileUtils.h"
#include "tolua_fix.h"

extern "C" {
#include <lua.h>
}

// readByDecrypt(file, key) -> text ("" when absent)
int lua_host_readByDecrypt(lua_State* L) {
    std::string file, key;
    if (lua_gettop(L) != 2 || !hostTextArg(L, 1, &file) || !hostTextArg(L, 2, &key)) return 0;
    const std::string text = ValueFile::read(file, key);
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}

// saveByEncrypt(file, key, value)
int lua_host_saveByEncrypt(lua_State* L) {
    std::string file, key, value;
    if (lua_gettop(L) != 3 || !hostTextArg(L, 1, &file) || !hostTextArg(L, 2, &key) ||
        !hostTextArg(L, 3, &value))
        return 0;
    ValueFile::save(file, key, value);
    return 0;
}

// setbackgroundcallback(handler) -> true
int lua_host_setbackgroundcallback(lua_State* L) {
    if (lua_gettop(L) != 1 || !lua_isfunction(L, 1)) return 0;
    AppDelegate* delegate = AppDelegate::getDelegate();
    if (!delegate) return 0;
    delegate->setBackgroundHandler(toluafix_ref_function(L, 1, 0));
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
    std::string path;
    if (!hostTextArg(L, 1, &path)) return 0;
    os::openFolder(path);
    lua_pushboolean(L, 1);
    return 1;
}

// createDirectory(path) -> boolean; missing parents are created too.
int lua_host_createDirectory(lua_State* L) {
    std::string path;
    if (!hostTextArg(L, 1, &path)) return 0;
    lua_pushboolean(L, cocos2d::FileUtils::getInstance()->createDirectory(path) ? 1 : 0);
    return 1;
}

// removeDirectory(path) -> boolean
int lua_host_removeDirectory(lua_State* L) {
    std::string path;
    if (!hostTextArg(L, 1, &path)) return 0;
    lua_pushboolean(L, DirectoryRemover::removeDirectory(path) ? 1 : 0);
    return 1;
}

// currentTime() -> milliseconds since the epoch
int lua_host_currentTime(lua_State* L) {
    lua_pushnumber(L, static_cast<lua_Number>(HostClock::currentTimeMillis()));
    return 1;
}

// nativeMessageBox(message, title)
int lua_host_nativeMessageBox(lua_State* L) {
    std::string message, title;
    if (lua_gettop(L) != 2 || !hostTextArg(L, 1, &message) || !hostTextArg(L, 2, &title)) return 0;
    cocos2d::MessageBox(message.c_str(), title.c_str());
    return 0;
}

// isDebug() -> false
int lua_host_isDebug(lua_State* L) {
    lua_pushboolean(L, 0);
    return 1;
}
