/*
 * Releases an owned script handler id through the running Lua engine when its owner dies or share
 * cannot make one; id 0 is skipped.
 */
#include "LuaHandler.h"

#include "LuaEngine.h"

std::shared_ptr<const LuaHandler> LuaHandler::share(int id) {
    try {
        return std::make_shared<LuaHandler>(id);
    } catch (...) {
        release(id);
        throw;
    }
}

LuaHandler::~LuaHandler() {
    release(_id);
}

void LuaHandler::release(int id) noexcept {
    if (id == 0) return;
    if (cocos2d::LuaEngine* engine = cocos2d::LuaEngine::existingInstance()) engine->removeScriptHandler(id);
}
