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

LuaEngine* LuaEngine::existingInstance() {
    return s_instance;
}

void LuaEngine::destroyInstance() {
    LuaEngine* engine = s_instance;
    if (engine == nullptr) return;
    // Gone before its state closes: what is let go meanwhile finds no engine to touch.
    s_instance = nullptr;
    ScriptEngineManager* manager = ScriptEngineManager::getInstance();
    if (manager->getScriptEngine() == engine) manager->removeScriptEngine();
    delete engine;
}

LuaEngine::LuaEngine() : _stack(LuaStack::create()) {
    _stack->retain();
}

LuaEngine::~LuaEngine() {
    _stack->release();
}

} // namespace cocos2d
