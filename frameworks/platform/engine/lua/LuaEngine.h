#pragma once

#include "LuaStack.h"
#include "base/ScriptEngineManager.h"

namespace cocos2d {

// The engine's script engine: one LuaStack for the process. Installed in ScriptEngineManager (on
// first use when no engine is installed; the application installs it too) so that objects destroyed
// while a script holds them are forgotten on the Lua side.
class LuaEngine : public ScriptEngineProtocol {
  public:
    static LuaEngine* getInstance();
    // The engine when there is one, without making one: for what may outlive it.
    static LuaEngine* existingInstance();
    // Closes the Lua state and uninstalls the engine from ScriptEngineManager when installed there.
    static void destroyInstance();
    ~LuaEngine() override;

    LuaStack* getLuaStack() const { return _stack; }

    void addSearchPath(const char* path) { _stack->addSearchPath(path); }
    void addLuaLoader(lua_CFunction func) { _stack->addLuaLoader(func); }

    // 0 on success (see LuaStack).
    int executeString(const char* codes) { return _stack->executeString(codes); }
    int executeScriptFile(const char* filename) { return _stack->executeScriptFile(filename); }
    int executeGlobalFunction(const char* functionName) {
        return _stack->executeGlobalFunction(functionName);
    }

    void removeScriptObjectByObject(Ref* object) override { _stack->removeScriptObjectByObject(object); }
    void removeScriptHandler(int handler) { _stack->removeScriptHandler(handler); }

  private:
    LuaEngine();

    LuaStack* _stack;
};

} // namespace cocos2d
