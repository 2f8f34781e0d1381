#include "lua_circle_by.h"

#include "CirCleBy.h"
#include "LuaBindingSupport.h"
#include "LuaClassRegistration.h"

namespace {

// CirCleBy:create(duration, centre, radius) -> "cc.CircleBy", or nil with another argument count.
// A duration or radius that is no number counts as 0; a centre that is no table is (0, 0) and a
// missing member x or y is 0.
int tolua_CircleBy_create(lua_State* L) {
    if (lua_gettop(L) != 4) {
        lua_pushnil(L);
        return 1;
    }
    const double duration = lua_isnumber(L, 2) ? lua_tonumber(L, 2) : 0;
    const double radius = lua_isnumber(L, 4) ? lua_tonumber(L, 4) : 0;
    cocos2d::Vec2 centre;
    if (!luaval_to_vec2(L, 3, &centre, "tolua_CircleBy_create")) centre = cocos2d::Vec2();
    CirCleBy* action = nullptr;
    LuaNativeFault fault;
    const LuaNativeOutcome outcome = luaBindingRunNative(
        [&] {
            action = CirCleBy::create(static_cast<float>(duration), centre, static_cast<float>(radius));
            return true;
        },
        fault);
    if (outcome != LuaNativeOutcome::Ok) return luaBindingRaise(L, outcome, "tolua_CircleBy_create", fault);
    object_to_luaval<CirCleBy>(L, "cc.CircleBy", action);
    return 1;
}

} // namespace

void registerCircleByClass(lua_State* L) {
    static const luaL_Reg methods[] = {{"create", tolua_CircleBy_create}, {nullptr, nullptr}};
    registerLuaClass<CirCleBy>(L, "CirCleBy", "cc.CircleBy", "cc.ActionInterval", methods);
}
