/*
 * Hands out one function-local static manager, made on first call.
 */
#include "base/ScriptEngineManager.h"

namespace cocos2d {

ScriptEngineManager* ScriptEngineManager::getInstance() {
    static ScriptEngineManager manager;
    return &manager;
}

} // namespace cocos2d
