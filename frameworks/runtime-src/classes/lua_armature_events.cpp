#include "lua_armature_events.h"

#include <string>

#include "CCArmatureDisplay.h"
#include "LuaBindingErrors.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "LuaHandler.h"
#include "base/EventCustom.h"

namespace {

// display:setAnimationEventListener(eventType, handler): every event of that type on the display's
// dispatcher calls the handler with the armature's data name and the event's name.
int lua_setAnimationEventListener(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT_ALT, "CCArmatureDisplay:setAnimationEventListener",
                          argc, 2);
    tolua_Error err;
    dragonBones::CCArmatureDisplay* display = nullptr;
    if (tolua_isusertype(L, 1, "CCArmatureDisplay", 0, &err))
        display = static_cast<dragonBones::CCArmatureDisplay*>(tolua_tousertype(L, 1, nullptr));
    if (!display) return luaL_error(L, LUA_BINDING_ERR_INVALID_COBJ, "lua_setAnimationEventListener");
    // A new id on every call; 0 when the handler is no function, whose events then reach nothing.
    const int handlerId = lua_isnil(L, 2) || lua_isstring(L, 2) ? toluafix_ref_function(L, 3, 0) : 0;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            // The handler goes with the listener: when the display's dispatcher goes, at the latest.
            const auto handler = LuaHandler::share(handlerId);
            std::string eventType;
            if (!luaval_to_std_string(L, 2, &eventType, "CCArmatureDisplay:setAnimationEventListener"))
                return false;
            display->getEventDispatcher()->addCustomEventListener(
                eventType, [handler](cocos2d::EventCustom* event) {
                    const auto* object = static_cast<const dragonBones::EventObject*>(event->getUserData());
                    if (!object || !object->armature) return;
                    cocos2d::LuaStack* stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
                    stack->pushString(object->armature->getArmatureData()->name.c_str());
                    stack->pushString(object->type.c_str());
                    stack->executeFunctionByHandler(handler->id(), 2);
                });
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_setAnimationEventListener", fault);
    return 0;
}

} // namespace

int addArmatureEventListenerMethod(lua_State* L) {
    if (!L) return 0;
    lua_pushstring(L, "CCArmatureDisplay");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) tolua_function(L, "setAnimationEventListener", lua_setAnimationEventListener);
    lua_pop(L, 1);
    return 0;
}

int registerArmatureEventBinding(lua_State* L) {
    return addArmatureEventListenerMethod(L);
}
