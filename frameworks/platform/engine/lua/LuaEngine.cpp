#include "LuaEngine.h"

namespace cocos2d {

namespace {
LuaEngine* s_instance = nullptr;
}

LuaEngine* LuaEngine::getInstance() {
    if (s_instance == nullptr) {
        s_instance = new LuaEngine();
        // Objects pushed to Lua must be forgotten when they die, even before the application
        // installs the engine itself.
        ScriptEngineManager* manager = ScriptEngineManager::getInstance();
        if (manager->getScriptEngine() == nullptr) manager->setScriptEngine(s_instance);
    }
    return s_instance;
}

void LuaEngine::destroyInstance() {
    if (s_instance == nullptr) return;
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    if (manager->getScriptEngine() == s_instance) manager->removeScriptEngine();
    delete s_instance;
    s_instance = nullptr;
}

LuaEngine::LuaEngine() : _stack(LuaStack::create()) {
    _stack->retain();
}

LuaEngine::~LuaEngine() {
    _stack->release();
}

} // namespace cocos2d
