#pragma once

#include <string>

extern "C" {
#include "lua.h"
}

#include "base/Ref.h"

namespace cocos2d {

// One Lua state with the standard libraries and tolua, the script loader (".luac" before ".lua",
// enciphered chunks, byte-order mark) and the calls into scripts. Main thread only.
class LuaStack : public Ref {
  public:
    // A new state, autoreleased.
    static LuaStack* create();
    ~LuaStack() override;

    lua_State* getLuaState() const { return _state; }

    // Prepends "path/?.lua" to package.path (the require loader also tries it through FileUtils).
    void addSearchPath(const char* path);
    // Inserts a loader into package.loaders right after the preload searcher.
    void addLuaLoader(lua_CFunction func);

    // Forgets the script side of an object being destroyed: its userdata then finds no object.
    void removeScriptObjectByObject(Ref* object);
    // Releases a handler id; the id is never given out again.
    void removeScriptHandler(int handler);

    // 0 when the code ran without error.
    int executeString(const char* codes);
    // Runs a script file found through FileUtils: "name.luac" is tried before "name.lua" (either
    // extension on the given name is ignored for the lookup). 0 when it ran without error; non-zero
    // when the file is missing or unreadable, cannot be deciphered, does not compile or raises an error.
    int executeScriptFile(const char* filename);
    // Calls the global function with no arguments; its first result as by executeFunction.
    int executeGlobalFunction(const char* functionName);

    // Calls the function below the top numArgs values with them, with the global "__G__TRACKBACK__"
    // as error handler when that is a function. The first result as an integer: a number truncated
    // toward zero, a boolean 0 or 1, anything else 0; 0 on error. Leaves the stack below the call.
    int executeFunction(int numArgs);
    // As executeFunction on the function with the handler id (numArgs values popped and 0 when the
    // id names no function), then empties the stack.
    int executeFunctionByHandler(int handler, int numArgs);
    // Pushes the handler's function; false (and nothing pushed) when the id names no function.
    bool pushFunctionByHandler(int handler);

    void clean();
    void pushInt(int intValue);
    void pushFloat(float floatValue);
    void pushBoolean(bool boolValue);
    void pushString(const char* stringValue);
    void pushString(const char* stringValue, int length);
    void pushNil();
    // Pushes the object as userdata of its registered type (typeName when the type maps know none);
    // the same userdata while the object lives.
    void pushObject(Ref* objectValue, const char* typeName);

    // Chunks that begin with the sign are XXTEA-deciphered with the key. Kept only when both are
    // non-empty; otherwise nothing is deciphered.
    void setXXTEAKeyAndSign(const char* key, int keyLen, const char* sign, int signLen);
    void cleanupXXTEAKeyAndSign();

    // Loads a chunk (deciphering it when it begins with the sign, skipping a UTF-8 byte-order mark)
    // and leaves the compiled function on the stack; on failure the error message instead. Returns
    // the lua_load status (LUA_ERRSYNTAX also for a chunk that does not decipher).
    int luaLoadBuffer(lua_State* L, const char* chunk, int chunkSize, const char* chunkName);

  protected:
    LuaStack() = default;
    bool init();

  private:
    // Calls the function below the top numArgs values (as executeFunction); the call's status
    // (0 when it ran) and its first result through result. A callback's error is reported to the
    // script's error handler (reportCallbackError).
    int callFunction(int numArgs, int* result, bool callback);
    // A script callback raised: the error is shown (a log line without a screen) and
    // "cocos2dx_messagebox_ok_clicked" goes out with "lua_src_error", so the handler decides.
    void reportCallbackError(const std::string& message);
    // Runs the loaded chunk on top; 0 when it ran.
    int callChunk();

    lua_State* _state = nullptr;
    std::string _xxteaKey;
    std::string _xxteaSign;
    bool _xxteaEnabled = false;
    // While the error event is out, a raising listener of it is logged only, not reported again.
    bool _reportingError = false;
};

} // namespace cocos2d
