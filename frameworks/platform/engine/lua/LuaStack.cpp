/*
 * Builds and drives one Lua state: init opens the standard libraries and tolua, routes print to
 * the engine log and puts a require loader right after the preload searcher, so modules are found
 * through FileUtils as ".luac" before ".lua". File runs and require both load through
 * luaLoadBuffer, which deciphers chunks that start with the configured sign and skips a byte-order
 * mark. The key and sign are state shared by every later load. Each execute method runs script
 * code through callFunction, which adds the global traceback handler when it is a function and
 * turns the first result into an int.
 */
#include "LuaStack.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include "lauxlib.h"
#include "lualib.h"
}

#include "LuaBasicConversions.h"
#include "base/Data.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/__String.h"
#include "base/Log.h"
#include "base/xxtea.h"
#include "platform/FileUtils.h"
#include "tolua++.h"
#include "tolua_fix.h"

namespace cocos2d {

namespace {

const char kByteOrderMark[] = "\xEF\xBB\xBF";

// Drops a ".luac" or ".lua" extension.
std::string withoutScriptExtension(const std::string& name) {
    // Only one extension is dropped, so "a.lua.luac" becomes "a.lua". The size check keeps a bare
    // ".lua" unchanged, because nothing would be left of the name.
    for (const char* ext : {".luac", ".lua"}) {
        const size_t n = strlen(ext);
        if (name.size() > n && name.compare(name.size() - n, n, ext) == 0)
            return name.substr(0, name.size() - n);
    }
    return name;
}

// The script file for a name without extension: ".luac" before ".lua", looked up through FileUtils.
std::string findScriptFile(const std::string& base) {
    FileUtils* files = FileUtils::getInstance();
    for (const char* ext : {".luac", ".lua"}) {
        const std::string full = files->fullPathForFilename(base + ext);
        // An empty result or a path that does not exist moves on to ".lua". When neither file
        // exists, the empty string tells callers that nothing was found.
        if (!full.empty() && files->isFileExist(full)) return full;
    }
    return std::string();
}

// print: the texts of all arguments, separated by tabs, as one engine log line.
int luaPrint(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (int i = 1; i <= n; ++i) {
        if (i > 1) luaL_addchar(&b, '\t');
        // Each argument goes through the global tostring, as the standard print does, so
        // __tostring metamethods and a replaced tostring apply.
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (!lua_isstring(L, -1)) return luaL_error(L, "'tostring' must return a string to 'print'");
        luaL_addvalue(&b);
    }
    luaL_pushresult(&b);
    // One log call per print keeps the tab-joined text on a single engine log line.
    cocos2d::log("%s", lua_tostring(L, -1));
    return 0;
}

// Finds and loads the module's script; pushes the loaded function (returns 1), a "no file" note for
// require's message (returns 0) or an error message (returns -1). C++ objects live only in here.
int loadModule(lua_State* L, LuaStack* stack, const char* moduleName) {
    // The extension is stripped before dots become slashes, so "ui.main.lua" gives "ui/main" and
    // not "ui/main/lua".
    std::string name = withoutScriptExtension(moduleName);
    for (char& c : name) {
        if (c == '.') c = '/';
    }
    // The plain name is tried first, before any package.path pattern.
    std::vector<std::string> candidates{name};
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "path");
        if (lua_isstring(L, -1)) {
            const std::string path = lua_tostring(L, -1);
            size_t start = 0;
            // Splits package.path on ';'. With "./?.lua;lib/?.lua" and name "ui/main", the
            // candidates are "ui/main", "ui/main" again and "lib/ui/main". Using <= lets the piece
            // after the last ';' through, and a piece without '?', such as the empty one after a
            // trailing ';', is skipped.
            while (start <= path.size()) {
                size_t end = path.find(';', start);
                if (end == std::string::npos) end = path.size();
                std::string pattern = path.substr(start, end - start);
                start = end + 1;
                const size_t q = pattern.find('?');
                if (q == std::string::npos) continue;
                // Only the first '?' in a pattern is replaced.
                pattern.replace(q, 1, name);
                if (pattern.compare(0, 2, "./") == 0) pattern.erase(0, 2);
                candidates.push_back(withoutScriptExtension(pattern));
            }
        }
        lua_pop(L, 1);
    }
    // Pops package, or whatever non-table value stood in its place, so the stack is back to its
    // state on entry.
    lua_pop(L, 1);

    for (const std::string& candidate : candidates) {
        const std::string full = findScriptFile(candidate);
        if (full.empty()) continue;
        const Data data = FileUtils::getInstance()->getDataFromFile(full);
        // The "@" prefix marks the chunk name as a file name, so Lua error messages and tracebacks
        // show the path.
        const std::string chunkName = "@" + full;
        if (stack->luaLoadBuffer(L, reinterpret_cast<const char*>(data.getBytes()),
                                 static_cast<int>(data.getSize()), chunkName.c_str()) != 0) {
            // luaLoadBuffer left its own message on top. The wrapped message is pushed above it
            // and the original is removed, so exactly one value is left.
            lua_pushfstring(L, "error loading module '%s' from file '%s':\n\t%s", moduleName, full.c_str(),
                            lua_tostring(L, -1));
            lua_remove(L, -2);
            return -1;
        }
        // On success the compiled function is the one value left for the loader to return.
        return 1;
    }
    // Says where it looked: the search paths are what a script author sets up wrongly.
    std::string paths;
    for (const std::string& path : FileUtils::getInstance()->getSearchPaths()) {
        if (!paths.empty()) paths += "; ";
        paths += path;
    }
    // A string result is how a Lua 5.1 loader reports that it found nothing; require gathers these
    // notes into its final error.
    lua_pushfstring(L, "\n\tno script '%s' (.luac or .lua) through the file search paths (%s)", name.c_str(),
                    paths.empty() ? "none" : paths.c_str());
    return 0;
}

int luaRequireLoader(lua_State* L) {
    // The LuaStack comes from the closure upvalue set in init, so module loads use that stack's
    // deciphering settings.
    auto* stack = static_cast<LuaStack*>(lua_touserdata(L, lua_upvalueindex(1)));
    const char* moduleName = luaL_checkstring(L, 1);
    // The error is raised only after loadModule has returned, so its strings and vectors are
    // already destroyed when the error unwinds. Otherwise the pushed function or note is the
    // result.
    if (loadModule(L, stack, moduleName) < 0) return lua_error(L);
    return 1;
}

// Inserts the function on top into package.loaders at position 2 (after the preload searcher).
void insertLoader(lua_State* L) {
    // Precondition: the function to insert is on top. After these pushes the stack is function,
    // package, loaders, so the function sits two below loaders.
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "loaders");
    const int loaders = lua_gettop(L);
    const int n = static_cast<int>(lua_objlen(L, loaders));
    // Entries are shifted up from the end so that none is overwritten. With 4 entries, 4 moves to
    // 5, 3 to 4 and 2 to 3, then the new function takes 2. Entry 1 keeps its place, so preloaded
    // modules still win.
    for (int i = n; i >= 2; --i) {
        lua_rawgeti(L, loaders, i);
        lua_rawseti(L, loaders, i + 1);
    }
    lua_pushvalue(L, loaders - 2);
    lua_rawseti(L, loaders, 2);
    // Pops loaders, package and the inserted function.
    lua_pop(L, 3);
}

} // namespace

LuaStack* LuaStack::create() {
    // The result of init is not checked. The object is autoreleased, so a caller that keeps it
    // must retain it.
    auto* stack = new LuaStack();
    stack->init();
    stack->autorelease();
    return stack;
}

LuaStack::~LuaStack() {
    // lua_close frees everything the state holds, so no script call may come after destruction.
    if (_state) lua_close(_state);
}

bool LuaStack::init() {
    _state = luaL_newstate();
    luaL_openlibs(_state);
    tolua_open(_state);
    toluafix_open(_state);
    // Registered after luaL_openlibs, so it replaces the standard print and scripts log through
    // the engine.
    lua_register(_state, "print", luaPrint);
    // The loader closure reaches this LuaStack through a light userdata upvalue. The state is
    // closed in the destructor, so the closure never outlives the object.
    lua_pushlightuserdata(_state, this);
    lua_pushcclosure(_state, luaRequireLoader, 1);
    insertLoader(_state);
    return true;
}

void LuaStack::addSearchPath(const char* path) {
    lua_getglobal(_state, "package");
    lua_getfield(_state, -1, "path");
    const char* current = lua_tostring(_state, -1);
    // For example, "scripts" with package.path "?.lua" gives "scripts/?.lua;?.lua". A missing path
    // leaves a trailing ';'. The stack is package, old path, new string, so -3 is package.
    lua_pushfstring(_state, "%s/?.lua;%s", path, current ? current : "");
    lua_setfield(_state, -3, "path");
    // Pops the old path value and package.
    lua_pop(_state, 2);
}

void LuaStack::addLuaLoader(lua_CFunction func) {
    // A null function is ignored. Each added loader goes to position 2, so the latest one is tried
    // first after preload.
    if (func == nullptr) return;
    lua_pushcfunction(_state, func);
    insertLoader(_state);
}

void LuaStack::removeScriptObjectByObject(Ref* object) {
    if (object) toluafix_remove_ccobject_by_refid(_state, object->_luaID);
}

void LuaStack::removeScriptHandler(int handler) {
    toluafix_remove_function_by_refid(_state, handler);
}

int LuaStack::executeString(const char* codes) {
    // A compile error is logged and popped here, so callChunk only ever finds a function on top.
    if (luaL_loadstring(_state, codes) != 0) {
        cocos2d::log("[LUA ERROR] %s", lua_tostring(_state, -1));
        lua_pop(_state, 1);
        return LUA_ERRSYNTAX;
    }
    return callChunk();
}

int LuaStack::executeScriptFile(const char* filename) {
    const std::string full = findScriptFile(withoutScriptExtension(filename ? filename : ""));
    if (full.empty()) {
        cocos2d::log("[LUA ERROR] can not find script file %s", filename ? filename : "(null)");
        return LUA_ERRFILE;
    }
    const Data data = FileUtils::getInstance()->getDataFromFile(full);
    // An empty file can read as null data but has size 0. It still loads, because luaLoadBuffer
    // treats a null chunk as "", and it runs as a no-op. Only a non-empty file that reads as null
    // is an error.
    if (data.isNull() && FileUtils::getInstance()->getFileSize(full) != 0) {
        cocos2d::log("[LUA ERROR] can not read script file %s", full.c_str());
        return LUA_ERRFILE;
    }
    const std::string chunkName = "@" + full;
    const int status = luaLoadBuffer(_state, reinterpret_cast<const char*>(data.getBytes()),
                                     static_cast<int>(data.getSize()), chunkName.c_str());
    // A load or decipher error is logged and popped here, as in executeString.
    if (status != 0) {
        cocos2d::log("[LUA ERROR] %s", lua_tostring(_state, -1));
        lua_pop(_state, 1);
        return status;
    }
    return callChunk();
}

int LuaStack::executeGlobalFunction(const char* functionName) {
    // A missing global pushes nil, which callFunction logs as not a function, and the result is 0.
    lua_getglobal(_state, functionName);
    return executeFunction(0);
}

int LuaStack::callFunction(int numArgs, int* result, bool callback) {
    // The function sits below the numArgs arguments: with 2 arguments it is at -3.
    const int functionIndex = -(numArgs + 1);
    if (!lua_isfunction(_state, functionIndex)) {
        cocos2d::log("[LUA ERROR] value at stack [%d] is not a function", functionIndex);
        // Pops the non-function and its arguments, so this path also leaves the stack below the
        // call.
        lua_pop(_state, numArgs + 1);
        *result = 0;
        return LUA_ERRRUN;
    }
    int traceback = 0;
    lua_getglobal(_state, "__G__TRACKBACK__");
    if (lua_isfunction(_state, -1)) {
        // Example: top 10 before the lookup with 2 arguments puts the function at 8. The handler
        // pushed at 11 moves to 8 and the function shifts to 9, so traceback = 11 - 3 = 8.
        lua_insert(_state, functionIndex - 1);
        traceback = lua_gettop(_state) + functionIndex;
    } else {
        lua_pop(_state, 1);
    }
    // One result is always kept, nil when the function returns none, so the cleanup below pops a
    // fixed count.
    const int status = lua_pcall(_state, numArgs, 1, traceback);
    if (status != 0) {
        // The raw message is logged here only when no handler was installed.
        if (traceback == 0) cocos2d::log("[LUA ERROR] %s", lua_tostring(_state, -1));
        const char* text = lua_tostring(_state, -1);
        // Copied before the pop because the text belongs to the stack value. A non-string error
        // object gives the fixed text.
        const std::string message = text ? text : "(error object is not a string)";
        // Pops the error value and, when installed, the handler.
        lua_pop(_state, traceback == 0 ? 1 : 2);
        *result = 0;
        if (callback) reportCallbackError(message);
        return status;
    }
    int ret = 0;
    // Checked by type and not with lua_isnumber, so a numeric string such as "5" gives 0 rather
    // than 5.
    if (lua_type(_state, -1) == LUA_TNUMBER) {
        luaval_to_int32(_state, -1, &ret);
    } else if (lua_isboolean(_state, -1)) {
        ret = lua_toboolean(_state, -1);
    }
    lua_pop(_state, traceback == 0 ? 1 : 2);
    *result = ret;
    return 0;
}

int LuaStack::callChunk() {
    int ignored = 0;
    // Chunks are run with callback false, so their errors are never passed to reportCallbackError.
    return callFunction(0, &ignored, false);
}

void LuaStack::reportCallbackError(const std::string& message) {
    if (_reportingError) return;
    _reportingError = true;
    cocos2d::MessageBox(message.c_str(), "Lua Error");
    __String text("lua_src_error");
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("cocos2dx_messagebox_ok_clicked", &text);
    _reportingError = false;
}

int LuaStack::executeFunction(int numArgs) {
    int result = 0;
    // The call status is dropped; an error shows only as the 0 result and the report.
    callFunction(numArgs, &result, true);
    return result;
}

int LuaStack::executeFunctionByHandler(int handler, int numArgs) {
    int ret = 0;
    if (pushFunctionByHandler(handler)) {
        // The caller pushed the arguments first and the function landed above them. Moving it
        // below them gives callFunction its expected layout.
        if (numArgs > 0) lua_insert(_state, -(numArgs + 1));
        ret = executeFunction(numArgs);
    } else {
        // When the id names no function, the caller's arguments are dropped and 0 is returned.
        lua_pop(_state, numArgs);
    }
    // Empties the whole stack, including anything the caller had below the arguments.
    clean();
    return ret;
}

bool LuaStack::pushFunctionByHandler(int handler) {
    toluafix_get_function_by_refid(_state, handler);
    if (lua_isfunction(_state, -1)) return true;
    lua_pop(_state, 1);
    return false;
}

void LuaStack::clean() {
    lua_settop(_state, 0);
}

void LuaStack::pushInt(int intValue) {
    lua_pushinteger(_state, intValue);
}

void LuaStack::pushFloat(float floatValue) {
    lua_pushnumber(_state, floatValue);
}

void LuaStack::pushBoolean(bool boolValue) {
    lua_pushboolean(_state, boolValue ? 1 : 0);
}

void LuaStack::pushString(const char* stringValue) {
    lua_pushstring(_state, stringValue);
}

void LuaStack::pushString(const char* stringValue, int length) {
    // The explicit length keeps zero bytes inside the text.
    lua_pushlstring(_state, stringValue, static_cast<size_t>(length));
}

void LuaStack::pushNil() {
    lua_pushnil(_state);
}

void LuaStack::pushObject(Ref* objectValue, const char* typeName) {
    object_to_luaval(_state, typeName, objectValue);
}

void LuaStack::setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen) {
    // Cleared first, so a call with a null or empty key or sign turns deciphering off instead of
    // keeping the old values.
    cleanupXXTEAKeyAndSign();
    if (key && keyLen > 0 && sign && signLen > 0) {
        _xxteaKey.assign(key, static_cast<size_t>(keyLen));
        _xxteaSign.assign(sign, static_cast<size_t>(signLen));
        _xxteaEnabled = true;
    }
}

void LuaStack::cleanupXXTEAKeyAndSign() {
    _xxteaKey.clear();
    _xxteaSign.clear();
    _xxteaEnabled = false;
}

int LuaStack::luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName) {
    // A null chunk or a negative size is read as an empty chunk.
    if (chunk == nullptr || chunkSize < 0) chunkSize = 0;
    const size_t signLen = _xxteaSign.size();
    // A chunk counts as enciphered only when it is at least as long as the sign and starts with
    // it. Any other chunk loads as plain text even when a key is set.
    if (_xxteaEnabled && static_cast<size_t>(chunkSize) >= signLen &&
        memcmp(chunk, _xxteaSign.data(), signLen) == 0) {
        xxtea_long plainLen = 0;
        unsigned char* plain = xxtea_decrypt(reinterpret_cast<const unsigned char*>(chunk) + signLen,
                                             static_cast<xxtea_long>(chunkSize - signLen),
                                             reinterpret_cast<const unsigned char*>(_xxteaKey.data()),
                                             static_cast<xxtea_long>(_xxteaKey.size()), &plainLen);
        // A failed decipher leaves a message on the stack like a load error, so callers pop it the
        // same way.
        if (plain == nullptr) {
            lua_pushfstring(L, "%s: the enciphered chunk does not decipher with the key", chunkName);
            return LUA_ERRSYNTAX;
        }
        const char* text = reinterpret_cast<const char*>(plain);
        // The byte-order mark is checked after deciphering, because it is part of the plain text.
        size_t skip = plainLen >= 3 && memcmp(text, kByteOrderMark, 3) == 0 ? 3 : 0;
        const int status = luaL_loadbuffer(L, text + skip, plainLen - skip, chunkName);
        // The deciphered copy is freed once luaL_loadbuffer has compiled it, on success and on
        // failure alike.
        free(plain);
        return status;
    }
    // Plain chunks skip the mark too, and a null chunk loads as the empty string.
    const size_t skip = chunkSize >= 3 && memcmp(chunk, kByteOrderMark, 3) == 0 ? 3 : 0;
    return luaL_loadbuffer(L, chunk ? chunk + skip : "", static_cast<size_t>(chunkSize) - skip, chunkName);
}

} // namespace cocos2d
