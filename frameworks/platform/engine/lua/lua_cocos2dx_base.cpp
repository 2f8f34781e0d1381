/*
 * Binds core engine services for Lua scripts: reference counting on cc.Ref, the Director singleton
 * with its scenes, sizes and frame timing, a headless check on the view, timed script callbacks on
 * the Scheduler, custom events with their listeners and dispatcher, and file access through
 * FileUtils. Each binding reads self, or the class table for getInstance and create, at stack
 * index 1. It checks that value and the argument count, converts the arguments and calls the
 * native object. Calls without a result return self so they can chain. Several bindings run their
 * native part inside luaBindingRunNative and return through luaBindingRaise on any outcome other
 * than Ok. register_all_cocos2dx_base installs every class table, with each base class registered
 * before the classes that name it as their parent.
 */
#include "lua_cocos2dx_base.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "2d/Scene.h"
#include "LuaBasicConversions.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"
#include "LuaEngine.h"
#include "LuaHandler.h"
#include "base/Director.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "tolua_fix.h"

using namespace cocos2d;

namespace {

// ---- cc.Ref

int lua_cocos2dx_Ref_retain(lua_State* L) {
    // luaBindingSelf reads index 1 as the named type. A null result ends the call through
    // luaBindingInvalidCobj before the argument count is even checked.
    auto* cobj = luaBindingSelf<Ref>(L, "cc.Ref");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Ref_retain");
    // argc excludes self, so ref:retain() counts 0.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Ref:retain", argc, 0);
    // Each retain from a script needs a matching release, or the native object's count never
    // reaches zero.
    cobj->retain();
    // Leaves only self on the stack, so it is returned as the one result.
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Ref_release(lua_State* L) {
    auto* cobj = luaBindingSelf<Ref>(L, "cc.Ref");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Ref_release");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Ref:release", argc, 0);
    cobj->release();
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Ref_getReferenceCount(lua_State* L) {
    auto* cobj = luaBindingSelf<Ref>(L, "cc.Ref");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Ref_getReferenceCount");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Ref:getReferenceCount", argc, 0);
    // The count is pushed as a Lua number.
    lua_pushnumber(L, cobj->getReferenceCount());
    return 1;
}

// ---- cc.Director

int lua_cocos2dx_Director_getInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getInstance", argc, 0);
    // Called on the class table with a colon. The singleton is pushed as a cc.Director userdata.
    tolua_pushusertype(L, Director::getInstance(), "cc.Director");
    return 1;
}

int lua_cocos2dx_Director_getScheduler(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getScheduler");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getScheduler", argc, 0);
    // Typed as cc.Scheduler so scheduleScriptFunc and unscheduleScriptEntry can be called on the
    // result.
    tolua_pushusertype(L, cobj->getScheduler(), "cc.Scheduler");
    return 1;
}

int lua_cocos2dx_Director_getEventDispatcher(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getEventDispatcher");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getEventDispatcher", argc, 0);
    // Typed as cc.EventDispatcher so the add, remove and dispatch bindings below work on it.
    tolua_pushusertype(L, cobj->getEventDispatcher(), "cc.EventDispatcher");
    return 1;
}

int lua_cocos2dx_Director_getRunningScene(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getRunningScene");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getRunningScene", argc, 0);
    object_to_luaval<Scene>(L, "cc.Scene", cobj->getRunningScene());
    return 1;
}

// runWithScene and replaceScene: one scene argument.
int sceneSetter(lua_State* L, const char* bindingName, const char* functionName,
                void (Director::*set)(Scene*)) {
    // runWithScene and replaceScene share this body. set is the Director member that receives the
    // checked scene.
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, functionName);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, bindingName, argc, 1);
    // Starts null, so a failed conversion cannot leave a stale pointer behind.
    Scene* scene = nullptr;
    // A nil argument can convert yet give null. The extra !scene test keeps a null scene from ever
    // reaching the Director.
    if (!luaval_to_object<Scene>(L, 2, "cc.Scene", &scene, bindingName) || !scene)
        return luaBindingInvalidArgs(L, functionName);
    (cobj->*set)(scene);
    // Returns the director so calls can chain.
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Director_runWithScene(lua_State* L) {
    return sceneSetter(L, "cc.Director:runWithScene", "lua_cocos2dx_Director_runWithScene",
                       &Director::runWithScene);
}

int lua_cocos2dx_Director_replaceScene(lua_State* L) {
    return sceneSetter(L, "cc.Director:replaceScene", "lua_cocos2dx_Director_replaceScene",
                       &Director::replaceScene);
}

int lua_cocos2dx_Director_getWinSize(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getWinSize");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getWinSize", argc, 0);
    size_to_luaval(L, cobj->getWinSize());
    return 1;
}

int lua_cocos2dx_Director_getOpenGLView(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getOpenGLView");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getOpenGLView", argc, 0);
    // The view is typed cc.GLView, which inherits the cc.Ref methods.
    object_to_luaval<GLView>(L, "cc.GLView", cobj->getOpenGLView());
    return 1;
}

// Scripts that must end by themselves without a display (the demo, script tests) ask the view.
int lua_cocos2dx_GLView_isHeadless(lua_State* L) {
    auto* cobj = luaBindingSelf<GLView>(L, "cc.GLView");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_GLView_isHeadless");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.GLView:isHeadless", argc, 0);
    lua_pushboolean(L, cobj->isHeadless());
    return 1;
}

int lua_cocos2dx_Director_getVisibleSize(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getVisibleSize");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getVisibleSize", argc, 0);
    size_to_luaval(L, cobj->getVisibleSize());
    return 1;
}

int lua_cocos2dx_Director_getAnimationInterval(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getAnimationInterval");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getAnimationInterval", argc, 0);
    // The interval is in seconds per frame: 60 frames per second gives about 0.0167.
    lua_pushnumber(L, cobj->getAnimationInterval());
    return 1;
}

int lua_cocos2dx_Director_setAnimationInterval(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_setAnimationInterval");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Director:setAnimationInterval", argc, 1);
    double interval = 0;
    if (!luaval_to_number(L, 2, &interval, "cc.Director:setAnimationInterval"))
        return luaBindingInvalidArgs(L, "lua_cocos2dx_Director_setAnimationInterval");
    // Lua numbers are doubles and the Director takes a float, so 1/60 is stored as roughly
    // 0.016666668.
    cobj->setAnimationInterval(static_cast<float>(interval));
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_Director_getTotalFrames(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_getTotalFrames");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:getTotalFrames", argc, 0);
    // The frame count is pushed as a Lua number.
    lua_pushnumber(L, cobj->getTotalFrames());
    return 1;
}

// Registered as endToLua because end is a reserved word in Lua, so director:end() would not parse.
// The count error uses the script name.
int lua_cocos2dx_Director_end(lua_State* L) {
    auto* cobj = luaBindingSelf<Director>(L, "cc.Director");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Director_end");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.Director:endToLua", argc, 0);
    cobj->end();
    lua_settop(L, 1);
    return 1;
}

// ---- cc.Scheduler: each script entry is a schedule with a target of its own (the scheduler pauses
// by target), named by its entry id.

struct ScriptEntry {
    // The registry reference of the script function, returned by toluafix_ref_function.
    // unscheduleScriptEntry removes it again.
    int handler;
};

// Every entry is scheduled under this same key. Each entry is its own target, so the target still
// tells the schedules apart.
const char kScriptEntryKey[] = "lua.scriptEntry";
// Pre-incremented before use, so the first id handed out is 1 and 0 is never issued.
unsigned int s_lastScriptEntryId = 0;
// Node-based: an entry's address, its schedule target, stays put while it lives.
std::unordered_map<unsigned int, ScriptEntry> s_scriptEntries;

// Stores the handler in a new map entry, then schedules a lambda with that entry's address as the
// target. The lambda captures the handler id by value. On each tick it pushes the elapsed dt and
// runs the script function with that one argument.
unsigned int scheduleScriptEntry(Scheduler* scheduler, int handler, float interval, bool paused) {
    const unsigned int entryId = ++s_lastScriptEntryId;
    // A fresh id means operator[] inserts a new entry, whose address stays stable until it is
    // erased.
    ScriptEntry& entry = s_scriptEntries[entryId];
    entry.handler = handler;
    // Repeats forever with no initial delay. An entry created paused does not fire until its
    // target is resumed.
    scheduler->schedule(
        [handler](float dt) {
            LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
            stack->pushFloat(dt);
            stack->executeFunctionByHandler(handler, 1);
        },
        &entry, interval, CC_REPEAT_FOREVER, 0.0f, paused, kScriptEntryKey);
    // Lua gets the numeric id, not the address. The map turns the id back into the target.
    return entryId;
}

void unscheduleScriptEntry(Scheduler* scheduler, unsigned int entryId) {
    auto it = s_scriptEntries.find(entryId);
    // An unknown id, 0, or one already removed returns without doing anything, so unscheduling
    // twice is a no-op.
    if (it == s_scriptEntries.end()) return;
    // The handler is copied out first because erase destroys the entry that holds it.
    const int handler = it->second.handler;
    // Also forgets a paused state, so a later entry at the same address starts clean.
    scheduler->unscheduleAllForTarget(&it->second);
    // Erased only after the scheduler has let go of this address as a target.
    s_scriptEntries.erase(it);
    // The registry reference is dropped last, once no schedule can still call this handler.
    LuaEngine::getInstance()->removeScriptHandler(handler);
}

int lua_cocos2dx_Scheduler_scheduleScriptFunc(lua_State* L) {
    auto* cobj = luaBindingSelf<Scheduler>(L, "cc.Scheduler");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Scheduler_scheduleScriptFunc");
    const int argc = lua_gettop(L) - 1;
    // Takes exactly a function, an interval and a paused flag. For example,
    // scheduler:scheduleScriptFunc(f, 0.5, false) calls f about every half second and returns an
    // id.
    if (argc != 3) return luaBindingArgCountError(L, "cc.Scheduler:scheduleScriptFunc", argc, 3);
    tolua_Error err;
    double interval = 0;
    bool paused = false;
    // All three checks run before the function is referenced, so a bad argument leaves no registry
    // reference behind.
    if (!toluafix_isfunction(L, 2, "LUA_FUNCTION", 0, &err) ||
        !luaval_to_number(L, 3, &interval, "cc.Scheduler:scheduleScriptFunc") ||
        !luaval_to_boolean(L, 4, &paused, "cc.Scheduler:scheduleScriptFunc"))
        return luaBindingInvalidArgs(L, "lua_cocos2dx_Scheduler_scheduleScriptFunc");
    const int handler = toluafix_ref_function(L, 2, 0);
    // The entry id is pushed as a Lua number. Scripts keep it to pass to unscheduleScriptEntry.
    lua_pushnumber(L, scheduleScriptEntry(cobj, handler, static_cast<float>(interval), paused));
    return 1;
}

int lua_cocos2dx_Scheduler_unscheduleScriptEntry(lua_State* L) {
    auto* cobj = luaBindingSelf<Scheduler>(L, "cc.Scheduler");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_Scheduler_unscheduleScriptEntry");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.Scheduler:unscheduleScriptEntry", argc, 1);
    unsigned int entryId = 0;
    // The id must convert to an unsigned 32-bit value before the map is searched.
    if (!luaval_to_uint32(L, 2, &entryId, "cc.Scheduler:unscheduleScriptEntry"))
        return luaBindingInvalidArgs(L, "lua_cocos2dx_Scheduler_unscheduleScriptEntry");
    unscheduleScriptEntry(cobj, entryId);
    lua_settop(L, 1);
    return 1;
}

// ---- cc.EventCustom

int lua_cocos2dx_EventCustom_getEventName(lua_State* L) {
    auto* cobj = luaBindingSelf<EventCustom>(L, "cc.EventCustom");
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_EventCustom_getEventName");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.EventCustom:getEventName", argc, 0);
    // The length is passed explicitly, so names with embedded zero bytes reach Lua whole.
    const std::string& name = cobj->getEventName();
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// ---- cc.EventListenerCustom

// The listener calls the script function with the event (a cc.EventCustom valid during the call); the
// handler goes with the listener.
EventListenerCustom* createScriptListener(const std::string& eventName,
                                          const std::shared_ptr<const LuaHandler>& handler) {
    // The lambda keeps a copy of the shared_ptr, so the handler lives as long as the listener's
    // callback. Each event is pushed as a cc.EventCustom userdata and becomes the handler's only
    // argument.
    return EventListenerCustom::create(eventName, [handler](EventCustom* event) {
        LuaStack* stack = LuaEngine::getInstance()->getLuaStack();
        stack->pushObject(event, "cc.EventCustom");
        stack->executeFunctionByHandler(handler->id(), 1);
    });
}

int lua_cocos2dx_EventListenerCustom_create(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return luaBindingArgCountError(L, "cc.EventListenerCustom:create", argc, 2);
    tolua_Error err;
    // Only the types are checked here. lua_isstring also accepts numbers, so 5 becomes the event
    // name "5". The name is converted later, inside the native run.
    if (!lua_isstring(L, 2) || !toluafix_isfunction(L, 3, "LUA_FUNCTION", 0, &err))
        return luaBindingInvalidArgs(L, "lua_cocos2dx_EventListenerCustom_create");
    // The function is referenced before native code runs. The integer reference is then given to
    // LuaHandler::share inside the run.
    const int handler = toluafix_ref_function(L, 3, 0);
    EventListenerCustom* listener = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            const auto owner = LuaHandler::share(handler);
            std::string name;
            // The conversion result is ignored because the argument's type was already checked
            // above.
            luaval_to_std_string(L, 2, &name);
            listener = createScriptListener(name, owner);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_cocos2dx_EventListenerCustom_create", fault);
    // Scripts pass the pushed listener to one of the EventDispatcher add bindings.
    object_to_luaval<EventListenerCustom>(L, "cc.EventListenerCustom", listener);
    return 1;
}

// ---- cc.EventDispatcher

int lua_cocos2dx_EventDispatcher_addEventListenerWithFixedPriority(lua_State* L) {
    const char* fname = "lua_cocos2dx_EventDispatcher_addEventListenerWithFixedPriority";
    auto* cobj = luaBindingSelf<EventDispatcher>(L, "cc.EventDispatcher");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaBindingArgCountError(L, "cc.EventDispatcher:addEventListenerWithFixedPriority", argc, 2);
    EventListener* listener = nullptr;
    int priority = 0;
    // The listener must convert and be non-null, and the priority must fit in int32. Otherwise
    // nothing is added.
    if (!luaval_to_object<EventListener>(L, 2, "cc.EventListener", &listener) || !listener ||
        !luaval_to_int32(L, 3, &priority))
        return luaBindingInvalidArgs(L, fname);
    cobj->addEventListenerWithFixedPriority(listener, priority);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_EventDispatcher_addEventListenerWithSceneGraphPriority(lua_State* L) {
    const char* fname = "lua_cocos2dx_EventDispatcher_addEventListenerWithSceneGraphPriority";
    auto* cobj = luaBindingSelf<EventDispatcher>(L, "cc.EventDispatcher");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2)
        return luaBindingArgCountError(L, "cc.EventDispatcher:addEventListenerWithSceneGraphPriority", argc,
                                       2);
    EventListener* listener = nullptr;
    Node* node = nullptr;
    // Both objects must be present. The dispatcher ties the listener to the node's place in the
    // scene graph.
    if (!luaval_to_object<EventListener>(L, 2, "cc.EventListener", &listener) || !listener ||
        !luaval_to_object<Node>(L, 3, "cc.Node", &node) || !node)
        return luaBindingInvalidArgs(L, fname);
    cobj->addEventListenerWithSceneGraphPriority(listener, node);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_EventDispatcher_removeEventListener(lua_State* L) {
    const char* fname = "lua_cocos2dx_EventDispatcher_removeEventListener";
    auto* cobj = luaBindingSelf<EventDispatcher>(L, "cc.EventDispatcher");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.EventDispatcher:removeEventListener", argc, 1);
    EventListener* listener = nullptr;
    // A nil listener is rejected before the dispatcher sees it.
    if (!luaval_to_object<EventListener>(L, 2, "cc.EventListener", &listener) || !listener)
        return luaBindingInvalidArgs(L, fname);
    cobj->removeEventListener(listener);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_EventDispatcher_dispatchCustomEvent(lua_State* L) {
    const char* fname = "lua_cocos2dx_EventDispatcher_dispatchCustomEvent";
    auto* cobj = luaBindingSelf<EventDispatcher>(L, "cc.EventDispatcher");
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, "cc.EventDispatcher:dispatchCustomEvent", argc, 1);
    // Only the type is checked before self is saved. The name is converted inside the native run.
    if (!lua_isstring(L, 2)) return luaBindingInvalidArgs(L, fname);
    // Script listeners called meanwhile empty the stack: self comes back from the registry.
    lua_pushvalue(L, 1);
    // luaL_ref pops the copy pushed above and keeps self alive in the registry while listeners
    // run.
    const int selfRef = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string name;
            luaval_to_std_string(L, 2, &name);
            cobj->dispatchCustomEvent(name);
            return true;
        },
        fault);
    // Pushes self back on top as the single result. The reference is freed right after, even when
    // the outcome is an error.
    lua_rawgeti(L, LUA_REGISTRYINDEX, selfRef);
    luaL_unref(L, LUA_REGISTRYINDEX, selfRef);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, fname, fault);
    return 1;
}

// ---- cc.FileUtils

FileUtils* fileUtilsSelf(lua_State* L) {
    // The cast from index 1 shared by all the FileUtils bindings.
    return luaBindingSelf<FileUtils>(L, "cc.FileUtils");
}

int lua_cocos2dx_FileUtils_getInstance(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.FileUtils:getInstance", argc, 0);
    // The singleton is pushed as a cc.FileUtils userdata. Like getInstance on the Director, it is
    // called on the class table.
    tolua_pushusertype(L, FileUtils::getInstance(), "cc.FileUtils");
    return 1;
}

int lua_cocos2dx_FileUtils_getWritablePath(lua_State* L) {
    auto* cobj = fileUtilsSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_FileUtils_getWritablePath");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.FileUtils:getWritablePath", argc, 0);
    std::string path;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            // The path is copied out inside the run and pushed to Lua only after the run ends.
            path = cobj->getWritablePath();
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_cocos2dx_FileUtils_getWritablePath", fault);
    lua_pushlstring(L, path.data(), path.size());
    return 1;
}

// A method taking one string; push hands its result to Lua once the native scope has ended.
template <class Result>
int stringMethod(lua_State* L, const char* bindingName, const char* functionName,
                 Result (FileUtils::*call)(const std::string&) const, void (*push)(lua_State*, const Result&)) {
    auto* cobj = fileUtilsSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, functionName);
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaBindingArgCountError(L, bindingName, argc, 1);
    // Value-initialized, so it starts as false for predicates or an empty string for text.
    Result result{};
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string arg;
            // A path that does not convert ends the lambda with false before the FileUtils member
            // is called.
            if (!luaval_to_std_string(L, 2, &arg, bindingName)) return false;
            result = (cobj->*call)(arg);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, functionName, fault);
    push(L, result);
    return 1;
}

// Takes const bool& so its type matches the push parameter of stringMethod when Result is bool.
void pushBoolean(lua_State* L, const bool& value) {
    lua_pushboolean(L, value);
}

void pushText(lua_State* L, const std::string& text) {
    lua_pushlstring(L, text.data(), text.size());
}

// A method taking one string and giving a boolean.
int stringPredicate(lua_State* L, const char* bindingName, const char* functionName,
                    bool (FileUtils::*call)(const std::string&) const) {
    // Fixes Result to bool. The matching pushBoolean hands the answer to Lua as a boolean.
    return stringMethod<bool>(L, bindingName, functionName, call, pushBoolean);
}

// A method taking one string and giving a string.
int stringFunction(lua_State* L, const char* bindingName, const char* functionName,
                   std::string (FileUtils::*call)(const std::string&) const) {
    // Fixes Result to std::string. pushText keeps the full length of the result.
    return stringMethod<std::string>(L, bindingName, functionName, call, pushText);
}

int lua_cocos2dx_FileUtils_isFileExist(lua_State* L) {
    return stringPredicate(L, "cc.FileUtils:isFileExist", "lua_cocos2dx_FileUtils_isFileExist",
                           &FileUtils::isFileExist);
}

int lua_cocos2dx_FileUtils_isDirectoryExist(lua_State* L) {
    return stringPredicate(L, "cc.FileUtils:isDirectoryExist", "lua_cocos2dx_FileUtils_isDirectoryExist",
                           &FileUtils::isDirectoryExist);
}

int lua_cocos2dx_FileUtils_createDirectory(lua_State* L) {
    // Returns the boolean that FileUtils::createDirectory gives for the given path.
    return stringPredicate(L, "cc.FileUtils:createDirectory", "lua_cocos2dx_FileUtils_createDirectory",
                           &FileUtils::createDirectory);
}

int lua_cocos2dx_FileUtils_removeFile(lua_State* L) {
    return stringPredicate(L, "cc.FileUtils:removeFile", "lua_cocos2dx_FileUtils_removeFile",
                           &FileUtils::removeFile);
}

int lua_cocos2dx_FileUtils_getStringFromFile(lua_State* L) {
    // The file's whole content comes back as one Lua string, including any zero bytes.
    return stringFunction(L, "cc.FileUtils:getStringFromFile", "lua_cocos2dx_FileUtils_getStringFromFile",
                          &FileUtils::getStringFromFile);
}

int lua_cocos2dx_FileUtils_fullPathForFilename(lua_State* L) {
    return stringFunction(L, "cc.FileUtils:fullPathForFilename", "lua_cocos2dx_FileUtils_fullPathForFilename",
                          &FileUtils::fullPathForFilename);
}

int lua_cocos2dx_FileUtils_writeStringToFile(lua_State* L) {
    const char* fname = "lua_cocos2dx_FileUtils_writeStringToFile";
    auto* cobj = fileUtilsSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    if (argc != 2) return luaBindingArgCountError(L, "cc.FileUtils:writeStringToFile", argc, 2);
    bool result = false;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string data, path;
            // The data comes first and the path second, as in fu:writeStringToFile("text", path).
            // A failed conversion of either one skips the write.
            if (!luaval_to_std_string(L, 2, &data) || !luaval_to_std_string(L, 3, &path)) return false;
            result = cobj->writeStringToFile(data, path);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, fname, fault);
    lua_pushboolean(L, result);
    return 1;
}

int lua_cocos2dx_FileUtils_addSearchPath(lua_State* L) {
    const char* fname = "lua_cocos2dx_FileUtils_addSearchPath";
    auto* cobj = fileUtilsSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, fname);
    const int argc = lua_gettop(L) - 1;
    // Accepts one or two arguments, but the count error reports 2 as the expected count.
    if (argc != 1 && argc != 2) return luaBindingArgCountError(L, "cc.FileUtils:addSearchPath", argc, 2);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string path;
            bool front = false;
            // front is only read when the second argument is given. When it is omitted it stays
            // false.
            if (!luaval_to_std_string(L, 2, &path) || (argc != 1 && !luaval_to_boolean(L, 3, &front)))
                return false;
            cobj->addSearchPath(path, front);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, fname, fault);
    lua_settop(L, 1);
    return 1;
}

int lua_cocos2dx_FileUtils_getSearchPaths(lua_State* L) {
    auto* cobj = fileUtilsSelf(L);
    if (!cobj) return luaBindingInvalidCobj(L, "lua_cocos2dx_FileUtils_getSearchPaths");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "cc.FileUtils:getSearchPaths", argc, 0);
    const std::vector<std::string>& paths = cobj->getSearchPaths();
    // Preallocates the array part for every path.
    lua_createtable(L, static_cast<int>(paths.size()), 0);
    for (size_t i = 0; i < paths.size(); ++i) {
        lua_pushlstring(L, paths[i].data(), paths[i].size());
        // Indexes are 1-based: {"a/", "b/"} becomes {[1]="a/", [2]="b/"}, and an empty list gives
        // an empty table.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

} // namespace

int register_all_cocos2dx_base(lua_State* L) {
    static const luaL_Reg ref[] = {{"retain", lua_cocos2dx_Ref_retain},
                                   {"release", lua_cocos2dx_Ref_release},
                                   {"getReferenceCount", lua_cocos2dx_Ref_getReferenceCount},
                                   {nullptr, nullptr}};
    // cc.Ref is registered first and with no base, so the classes below can name it as their
    // parent.
    registerLuaClass<Ref>(L, "Ref", "cc.Ref", "", ref);

    static const luaL_Reg director[] = {{"getInstance", lua_cocos2dx_Director_getInstance},
                                        {"getScheduler", lua_cocos2dx_Director_getScheduler},
                                        {"getEventDispatcher", lua_cocos2dx_Director_getEventDispatcher},
                                        {"getRunningScene", lua_cocos2dx_Director_getRunningScene},
                                        {"runWithScene", lua_cocos2dx_Director_runWithScene},
                                        {"replaceScene", lua_cocos2dx_Director_replaceScene},
                                        {"getWinSize", lua_cocos2dx_Director_getWinSize},
                                        {"getOpenGLView", lua_cocos2dx_Director_getOpenGLView},
                                        {"getVisibleSize", lua_cocos2dx_Director_getVisibleSize},
                                        {"getAnimationInterval", lua_cocos2dx_Director_getAnimationInterval},
                                        {"setAnimationInterval", lua_cocos2dx_Director_setAnimationInterval},
                                        {"getTotalFrames", lua_cocos2dx_Director_getTotalFrames},
                                        {"endToLua", lua_cocos2dx_Director_end},
                                        {nullptr, nullptr}};
    registerLuaClass<Director>(L, "Director", "cc.Director", "", director);

    // GLView names cc.Ref as its base, so retain and release work on the view as well.
    static const luaL_Reg glview[] = {{"isHeadless", lua_cocos2dx_GLView_isHeadless}, {nullptr, nullptr}};
    registerLuaClass<GLView>(L, "GLView", "cc.GLView", "cc.Ref", glview);

    static const luaL_Reg scheduler[] = {
        {"scheduleScriptFunc", lua_cocos2dx_Scheduler_scheduleScriptFunc},
        {"unscheduleScriptEntry", lua_cocos2dx_Scheduler_unscheduleScriptEntry},
        {nullptr, nullptr}};
    registerLuaClass<Scheduler>(L, "Scheduler", "cc.Scheduler", "", scheduler);

    // An empty method list shared by Event and EventListener. They exist as parents for the
    // classes after them and for luaval_to_object type checks such as cc.EventListener.
    static const luaL_Reg none[] = {{nullptr, nullptr}};
    registerLuaClass<Event>(L, "Event", "cc.Event", "cc.Ref", none);
    static const luaL_Reg eventCustom[] = {{"getEventName", lua_cocos2dx_EventCustom_getEventName},
                                           {nullptr, nullptr}};
    registerLuaClass<EventCustom>(L, "EventCustom", "cc.EventCustom", "cc.Event", eventCustom);
    registerLuaClass<EventListener>(L, "EventListener", "cc.EventListener", "cc.Ref", none);
    static const luaL_Reg listenerCustom[] = {{"create", lua_cocos2dx_EventListenerCustom_create},
                                              {nullptr, nullptr}};
    registerLuaClass<EventListenerCustom>(L, "EventListenerCustom", "cc.EventListenerCustom",
                                          "cc.EventListener", listenerCustom);

    static const luaL_Reg dispatcher[] = {
        {"addEventListenerWithFixedPriority", lua_cocos2dx_EventDispatcher_addEventListenerWithFixedPriority},
        {"addEventListenerWithSceneGraphPriority",
         lua_cocos2dx_EventDispatcher_addEventListenerWithSceneGraphPriority},
        {"removeEventListener", lua_cocos2dx_EventDispatcher_removeEventListener},
        {"dispatchCustomEvent", lua_cocos2dx_EventDispatcher_dispatchCustomEvent},
        {nullptr, nullptr}};
    registerLuaClass<EventDispatcher>(L, "EventDispatcher", "cc.EventDispatcher", "", dispatcher);

    static const luaL_Reg fileUtils[] = {{"getInstance", lua_cocos2dx_FileUtils_getInstance},
                                         {"getWritablePath", lua_cocos2dx_FileUtils_getWritablePath},
                                         {"isFileExist", lua_cocos2dx_FileUtils_isFileExist},
                                         {"isDirectoryExist", lua_cocos2dx_FileUtils_isDirectoryExist},
                                         {"createDirectory", lua_cocos2dx_FileUtils_createDirectory},
                                         {"getStringFromFile", lua_cocos2dx_FileUtils_getStringFromFile},
                                         {"writeStringToFile", lua_cocos2dx_FileUtils_writeStringToFile},
                                         {"fullPathForFilename", lua_cocos2dx_FileUtils_fullPathForFilename},
                                         {"addSearchPath", lua_cocos2dx_FileUtils_addSearchPath},
                                         {"getSearchPaths", lua_cocos2dx_FileUtils_getSearchPaths},
                                         {"removeFile", lua_cocos2dx_FileUtils_removeFile},
                                         {nullptr, nullptr}};
    registerLuaClass<FileUtils>(L, "FileUtils", "cc.FileUtils", "", fileUtils);
    // Returns 1 to the caller, as the other register functions do.
    return 1;
}
