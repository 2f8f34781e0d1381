/*
 * Registers the DragonBones types in the global table for scripts. Most are plain tolua classes
 * with no methods, kept only so that their type names and inheritance are known. CCArmatureDisplay
 * derives from cc.Node and gets create and dispatchDBEvent. Each bound function checks its
 * argument count, then runs the native work through luaBindingRunNative. Only when that reports Ok
 * does it push a result; any other outcome goes to luaBindingRaise as a Lua error.
 */
#include "lua_dragonbones.h"

#include <string>

#include "CCArmatureDisplay.h"
#include "LuaBindingErrors.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"

namespace {

// CCArmatureDisplay:create(armatureDataName)
int lua_dragonbones_CCArmatureDisplay_create(lua_State* L) {
    // The class table sits at index 1 because create is called with a colon, so argc counts only
    // the arguments after it.
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "CCArmatureDisplay:create", argc, 1);
    dragonBones::CCArmatureDisplay* display = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string name;
            if (luaval_to_std_string(L, 2, &name, "CCArmatureDisplay:create"))
                display = dragonBones::CCArmatureDisplay::create(name);
            // The lambda answers true even when the name is not a string; that case leaves display
            // null and is reported below.
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_dragonbones_CCArmatureDisplay_create", fault);
    // A null display covers both a failed name conversion and create giving no object for that
    // name.
    if (!display)
        return luaL_error(L, LUA_BINDING_ERR_INVALID_ARGS, "lua_dragonbones_CCArmatureDisplay_create");
    object_to_luaval<dragonBones::CCArmatureDisplay>(L, "CCArmatureDisplay", display);
    return 1;
}

// display:dispatchDBEvent(type)
int lua_dragonbones_CCArmatureDisplay_dispatchDBEvent(lua_State* L) {
    // Self must be a display: any other object would be taken for one.
    auto* display = luaBindingSelf<dragonBones::CCArmatureDisplay>(L, "CCArmatureDisplay");
    if (!display)
        return luaL_error(L, LUA_BINDING_ERR_INVALID_COBJ,
                          "lua_dragonbones_CCArmatureDisplay_dispatchDBEvent");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return luaL_error(L, LUA_BINDING_ERR_ARG_COUNT, "CCArmatureDisplay:dispatchDBEvent", argc, 1);
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            std::string type;
            if (!luaval_to_std_string(L, 2, &type, "CCArmatureDisplay:dispatchDBEvent")) return false;
            display->dispatchDBEvent(type);
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok)
        return luaBindingRaise(L, outcome, "lua_dragonbones_CCArmatureDisplay_dispatchDBEvent", fault);
    // Drops everything but self, so the method returns the display itself and calls can be
    // chained.
    lua_settop(L, 1);
    return 1;
}

// A kit class that scripts reach only as a type here.
void registerPlainClass(lua_State* L, const char* name, const char* base) {
    tolua_usertype(L, name);
    tolua_cclass(L, name, name, base, nullptr);
    tolua_beginmodule(L, name);
    tolua_endmodule(L);
    g_typeCast[name] = name;
}

} // namespace

int register_all_dragonbones(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    // Each base is registered here ahead of the classes that name it; for example, BaseObject
    // comes before Slot, and Slot before CCSlot.
    registerPlainClass(L, "BaseObject", "");
    registerPlainClass(L, "Slot", "BaseObject");
    registerPlainClass(L, "AnimationState", "BaseObject");
    registerPlainClass(L, "BaseFactory", "");
    registerPlainClass(L, "Animation", "BaseObject");
    registerPlainClass(L, "CCFactory", "BaseFactory");
    registerPlainClass(L, "CCSlot", "Slot");
    registerPlainClass(L, "Armature", "BaseObject");
    registerPlainClass(L, "WorldClock", "");
    // The array ends with a null pair, as luaL_Reg lists must, and is static so that it is built
    // only once.
    static const luaL_Reg displayMethods[] = {
        {"create", lua_dragonbones_CCArmatureDisplay_create},
        {"dispatchDBEvent", lua_dragonbones_CCArmatureDisplay_dispatchDBEvent},
        {nullptr, nullptr},
    };
    // The Lua class name and the registry metatable name are both CCArmatureDisplay.
    registerLuaClass<dragonBones::CCArmatureDisplay>(L, "CCArmatureDisplay", "CCArmatureDisplay", "cc.Node",
                                                     displayMethods);
    registerPlainClass(L, "Bone", "BaseObject");
    tolua_endmodule(L);
    return 1;
}
