/*
 * Tests for the tolua fix layer. Function handler ids are counted process-wide, start at 1, are
 * never reused, and keep their functions in a registry table. Non-functions get id 0 and take no
 * id. A native object pushed into Lua keeps one userdata while it lives, keeps script-set fields,
 * resolves to nothing once destroyed, and is pushed with its most derived registered type. The
 * fixtures reuse LuaEngineTest, so each test starts on a new engine.
 */
#include <string>

#include <gtest/gtest.h>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "LuaBasicConversions.h"
#include "LuaTestSupport.h"
#include "tolua_fix.h"

using namespace cocos2d;

namespace {

using ToluaFixHandlers = LuaEngineTest;
using ToluaFixObjects = LuaEngineTest;

// The code always compiles here, so a function is referenced and then popped.
int refFunction(lua_State* L, const char* code) {
    luaL_loadstring(L, code);
    const int id = toluafix_ref_function(L, -1, 0);
    lua_pop(L, 1);
    return id;
}

} // namespace

// Only a fresh process can see id 1, because earlier tests advance the shared counter. The
// threadsafe style runs the block in a newly started copy of the test binary.
TEST(ToluaFixFirstHandler, FirstIdOfTheProcessIsOne) {
    // A fresh process: the counter is process-wide.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child builds a bare state with only toluafix_open and exits with 0 only if the first two
    // ids are 1 and 2.
    EXPECT_EXIT(
        {
            lua_State* L = luaL_newstate();
            toluafix_open(L);
            const int first = refFunction(L, "return 1");
            const int second = refFunction(L, "return 2");
            lua_close(L);
            std::exit(first == 1 && second == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ToluaFixHandlers, IdsCountUpAndAreNeverReused) {
    const int a = refFunction(L, "return 'a'");
    const int b = refFunction(L, "return 'b'");
    ASSERT_GT(a, 0);
    // Consecutive refs get consecutive ids.
    EXPECT_EQ(b, a + 1);

    // After removal the id maps to nil, and the next ref takes b + 1, not b, so removed ids are
    // not given out again. a is still callable.
    toluafix_remove_function_by_refid(L, b);
    toluafix_get_function_by_refid(L, b);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    const int c = refFunction(L, "return 'c'");
    EXPECT_EQ(c, b + 1);
    toluafix_get_function_by_refid(L, a);
    ASSERT_TRUE(lua_isfunction(L, -1));
    lua_call(L, 0, 1);
    EXPECT_STREQ(lua_tostring(L, -1), "a");
    lua_pop(L, 1);

    // The functions live in the registry table of that name.
    lua_getfield(L, LUA_REGISTRYINDEX, "toluafix_refid_function_mapping");
    // The mapping is keyed by integer id, so a raw integer lookup finds the function.
    lua_rawgeti(L, -1, c);
    EXPECT_TRUE(lua_isfunction(L, -1));
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ToluaFixHandlers, NonFunctionsGetIdZeroAndTakeNoId) {
    const int before = refFunction(L, "return 0");
    // Numbers, strings, tables, nil and booleans each give id 0. The next real ref is before + 1,
    // proving that none of them consumed an id.
    for (const char* code : {"x = 1", "x = 'f'", "x = {}", "x = nil", "x = true"}) {
        run(code);
        lua_getglobal(L, "x");
        EXPECT_EQ(toluafix_ref_function(L, -1, 0), 0) << code;
        lua_pop(L, 1);
    }
    EXPECT_EQ(refFunction(L, "return 0"), before + 1);
    // An id that was never given out pushes nil.
    toluafix_get_function_by_refid(L, 999999);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(ToluaFixObjects, SameUserdataWhileTheObjectLives) {
    Node* node = Node::create();
    object_to_luaval<Node>(L, "cc.Node", node);
    object_to_luaval<Node>(L, "cc.Node", node);
    // Both pushes yield the very same userdata, and the object gets a nonzero _luaID.
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_NE(node->_luaID, 0u);
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), node);
    lua_settop(L, 0);

    // Fields that a script gives the object stay with it, even after the script dropped it.
    lua_pushnil(L);
    // n is cleared before the first push.
    lua_setglobal(L, "n");
    object_to_luaval<Node>(L, "cc.Node", node);
    lua_setglobal(L, "n");
    // The script drops its only reference and the collector runs. The field is still found on the
    // userdata pushed afterwards, so it is tied to the object itself.
    EXPECT_EQ(run("n.extra = 42; n = nil; collectgarbage('collect')"), "");
    object_to_luaval<Node>(L, "cc.Node", node);
    lua_setglobal(L, "n");
    EXPECT_EQ(run("assert(n.extra == 42, tostring(n.extra))"), "");
}

TEST_F(ToluaFixObjects, DestroyedObjectLeavesAUserdataThatFindsNothing) {
    Node* node = Node::create();
    object_to_luaval<Node>(L, "cc.Node", node);
    lua_setglobal(L, "n");
    EXPECT_EQ(run("n:setTag(7); assert(n:getTag() == 7)"), "");

    // Nothing retained the node, so clearing the pool destroys it.
    AutoreleasePool::getInstance()->clear(); // destroyed: the engine tells the Lua side
    lua_getglobal(L, "n");
    EXPECT_TRUE(lua_isuserdata(L, -1));
    // The userdata survives but resolves to null, and luaval_to_object then succeeds with nullptr,
    // just as it does for nil.
    EXPECT_EQ(tolua_tousertype(L, -1, nullptr), nullptr);
    Node* converted = reinterpret_cast<Node*>(1);
    EXPECT_TRUE(luaval_to_object<Node>(L, -1, "cc.Node", &converted));
    EXPECT_EQ(converted, nullptr);
    lua_pop(L, 1);
    EXPECT_EQ(errorText("n:getTag()"),
              "invalid 'cobj' in function 'lua_cocos2dx_Node_getTag': the object is gone (released, kept "
              "past its frame without retain, or kept past the callback that was given it)");

    // The registry no longer maps its id.
    lua_getfield(L, LUA_REGISTRYINDEX, TOLUA_REFID_PTR_MAPPING);
    // lua_next from nil returning 0 means the id table is empty; the node was the only object
    // mapped in this new engine.
    lua_pushnil(L);
    EXPECT_EQ(lua_next(L, -2), 0);
    lua_settop(L, 0);
}

TEST_F(ToluaFixObjects, PushedWithTheMostDerivedRegisteredType) {
    Node* scene = Scene::create();
    // Although pushed as cc.Node, the value gets cc.Scene's metatable. The globals checked below
    // map the typeid name and the class name to registered type names.
    object_to_luaval<Node>(L, "cc.Node", scene);
    lua_setglobal(L, "s");
    EXPECT_EQ(run("assert(getmetatable(s) == cc.Scene)"), "");
    EXPECT_EQ(g_luaType[typeid(Scene).name()], "cc.Scene");
    EXPECT_EQ(g_typeCast["Scene"], "cc.Scene");
    EXPECT_EQ(g_typeCast["Node"], "cc.Node");
}

TEST_F(ToluaFixObjects, UnregisteredTypeAndNullPushNil) {
    Node* node = Node::create();
    unsigned int id = 0;
    // An unregistered type name pushes nil, and so does a null object. Each pushes exactly one
    // value, which leaves two on the stack.
    toluafix_pushusertype_ccobject(L, toluafix_new_object_refid(), &id, node, "cc.NoSuchType");
    EXPECT_TRUE(lua_isnil(L, -1));
    object_to_luaval<Node>(L, "cc.Node", static_cast<Node*>(nullptr));
    EXPECT_TRUE(lua_isnil(L, -1));
    EXPECT_EQ(lua_gettop(L), 2);
    lua_settop(L, 0);
}
