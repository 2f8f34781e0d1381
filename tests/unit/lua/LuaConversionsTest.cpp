/*
 * Tests for the conversions between Lua values and C++ values. Each case pushes a Lua expression
 * onto the fixture's fresh state and calls a luaval_to_* function on the top slot. It then checks
 * the returned success flag and the value written out, and pops so the stack stays balanced. Where
 * a case can fail, the output starts as a sentinel so a failure can be shown to leave it
 * untouched. The object and geometry tests also push C++ values into Lua and read them back, and
 * the last test ends by checking that the stack is empty.
 */
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "LuaBasicConversions.h"
#include "LuaTestSupport.h"

using namespace cocos2d;

namespace {

// Adds one helper on top of LuaEngineTest, which gives each test a new engine and its lua_State L.
class LuaConversions : public LuaEngineTest {
  protected:
    // Pushes the value of a Lua expression.
    void push(const std::string& expression) {
        // Prefixing "return" makes the expression a chunk whose single result is the value; if it
        // doesn't compile, the failure message shows the expression.
        ASSERT_EQ(luaL_loadstring(L, ("return " + expression).c_str()), 0) << expression;
        // With no arguments and one result, exactly one value is left on top, which every caller
        // reads at -1 and then pops.
        lua_call(L, 0, 1);
    }
};

} // namespace

TEST_F(LuaConversions, Int32) {
    struct Case {
        const char* lua;
        bool ok;
        int value;
    };
    // Numbers truncate toward zero (3.99 gives 3, -3.99 gives -3), and numeric strings convert,
    // including ones with spaces and hex. Values beyond 32 bits wrap modulo 2^32: 2^31 gives
    // INT_MIN and 2^32 + 5 gives 5. Text that isn't numeric fails, and so do nil, booleans, tables
    // and the empty string.
    const Case cases[] = {
        {"42", true, 42},      {"3.99", true, 3},
        {"-3.99", true, -3},   {"'17'", true, 17},
        {"' 8 '", true, 8},    {"'0x10'", true, 16},
        {"'-2.5'", true, -2},  {"2^31", true, -2147483647 - 1},
        {"2^32 + 5", true, 5}, {"-2^31", true, -2147483647 - 1},
        {"'abc'", false, 0},   {"nil", false, 0},
        {"true", false, 0},    {"{}", false, 0},
        {"''", false, 0},
    };
    for (const Case& c : cases) {
        push(c.lua);
        // On failure this sentinel must survive, which the check on the next line but one relies
        // on.
        int value = -12345;
        EXPECT_EQ(luaval_to_int32(L, -1, &value), c.ok) << c.lua;
        EXPECT_EQ(value, c.ok ? c.value : -12345) << c.lua;
        lua_pop(L, 1);
    }
    // 3000000000.7 is above INT_MAX but fits in 32 unsigned bits, so truncation gives exactly
    // 3000000000u.
    push("3000000000.7");
    unsigned int u = 0;
    EXPECT_TRUE(luaval_to_uint32(L, -1, &u));
    EXPECT_EQ(u, 3000000000u);
    lua_pop(L, 1);
}

TEST_F(LuaConversions, Number) {
    // Exact equality is fine here because 1.25 and -0.5 are exact in binary floating point.
    for (auto [lua, ok, value] :
         {std::tuple{"1.25", true, 1.25}, std::tuple{"'-0.5'", true, -0.5}, std::tuple{"'x'", false, 0.0},
          std::tuple{"nil", false, 0.0}, std::tuple{"false", false, 0.0}}) {
        push(lua);
        double d = 0;
        EXPECT_EQ(luaval_to_number(L, -1, &d), ok) << lua;
        if (ok) {
            EXPECT_EQ(d, value) << lua;
        }
        lua_pop(L, 1);
    }
}

TEST_F(LuaConversions, Boolean) {
    struct Case {
        const char* lua;
        bool ok;
        bool value;
    };
    // nil converts successfully to false. Numbers, the string 'true' and tables fail, so Lua
    // truthiness is not applied.
    const Case cases[] = {{"true", true, true}, {"false", true, false}, {"nil", true, false},
                          {"0", false, false},  {"1", false, false},    {"'true'", false, false},
                          {"{}", false, false}};
    for (const Case& c : cases) {
        push(c.lua);
        // Starting from the opposite of the expected value means a conversion that writes nothing
        // can't pass by accident.
        bool value = !c.value;
        EXPECT_EQ(luaval_to_boolean(L, -1, &value), c.ok) << c.lua;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.lua;
        }
        lua_pop(L, 1);
    }
    // An absent argument counts as nil.
    bool absent = true;
    // The loop has emptied the stack, so this index is an acceptable slot that holds no value.
    EXPECT_TRUE(luaval_to_boolean(L, lua_gettop(L) + 1, &absent));
    EXPECT_FALSE(absent);
}

TEST_F(LuaConversions, String) {
    struct Case {
        const char* lua;
        bool ok;
        std::string value;
    };
    // The embedded zero needs a std::string built with an explicit length of 3. Numbers convert to
    // their text and nil succeeds with "". Booleans, tables and functions fail and leave the
    // output as it was.
    const Case cases[] = {
        {"'abc'", true, "abc"}, {"'a\\0b'", true, std::string("a\0b", 3)},
        {"12", true, "12"},     {"1.5", true, "1.5"},
        {"nil", true, ""},      {"true", false, ""},
        {"{}", false, ""},      {"print", false, ""},
    };
    for (const Case& c : cases) {
        push(c.lua);
        std::string value = "unchanged";
        EXPECT_EQ(luaval_to_std_string(L, -1, &value), c.ok) << c.lua;
        EXPECT_EQ(value, c.ok ? c.value : "unchanged") << c.lua;
        lua_pop(L, 1);
    }
    // A number stays a number on the stack.
    push("7");
    std::string s;
    luaval_to_std_string(L, -1, &s);
    // lua_tolstring would turn a number into a string in its own slot; checking the type shows the
    // slot still holds a number after the conversion.
    EXPECT_EQ(lua_type(L, -1), LUA_TNUMBER);
    lua_pop(L, 1);
}

TEST_F(LuaConversions, TableOfStrings) {
    // Of the nine array entries, only the strings and numbers are kept, in order, with numbers as
    // text: five results. Booleans, tables and functions are skipped, and the hash key is not
    // read.
    push("{ 'a', 1, true, 'b', {}, 2.5, print, 'c', key = 'skipped' }");
    std::vector<std::string> values;
    EXPECT_TRUE(luaval_to_std_vector_string(L, -1, &values));
    EXPECT_EQ(values, (std::vector<std::string>{"a", "1", "b", "2.5", "c"}));
    lua_pop(L, 1);

    // Non-tables fail here, including nil, although luaval_to_std_string accepts nil.
    for (const char* lua : {"'a'", "nil", "5"}) {
        push(lua);
        std::vector<std::string> none;
        EXPECT_FALSE(luaval_to_std_vector_string(L, -1, &none)) << lua;
        lua_pop(L, 1);
    }
    // An empty table succeeds and yields an empty vector.
    push("{}");
    std::vector<std::string> empty;
    EXPECT_TRUE(luaval_to_std_vector_string(L, -1, &empty));
    EXPECT_TRUE(empty.empty());
    lua_pop(L, 1);
}

TEST_F(LuaConversions, Object) {
    Node* node = Node::create();
    Scene* scene = Scene::create();
    // Each object is pushed as a userdata of the named type and stored as a global so that the
    // case expressions can name it.
    object_to_luaval<Node>(L, "cc.Node", node);
    lua_setglobal(L, "node");
    object_to_luaval<Scene>(L, "cc.Scene", scene);
    lua_setglobal(L, "scene");

    struct Case {
        const char* lua;
        const char* type;
        bool ok;
        Node* value;
    };
    // A Scene converts as cc.Node, but a plain Node fails as cc.Scene. nil succeeds with nullptr,
    // while numbers, plain tables and strings fail.
    const Case cases[] = {
        {"node", "cc.Node", true, node},    {"scene", "cc.Node", true, scene},
        {"scene", "cc.Scene", true, scene}, {"node", "cc.Scene", false, nullptr},
        {"nil", "cc.Node", true, nullptr},  {"5", "cc.Node", false, nullptr},
        {"{}", "cc.Node", false, nullptr},  {"'node'", "cc.Node", false, nullptr},
    };
    for (const Case& c : cases) {
        push(c.lua);
        // A non-null sentinel that is never dereferenced, so the nil case proves that nullptr is
        // actually written.
        Node* value = reinterpret_cast<Node*>(0x1);
        EXPECT_EQ(luaval_to_object<Node>(L, -1, c.type, &value), c.ok) << c.lua << " as " << c.type;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.lua << " as " << c.type;
        }
        lua_pop(L, 1);
    }
}

TEST_F(LuaConversions, GeometryTables) {
    push("{ x = 1.5, y = -2 }");
    Vec2 p;
    EXPECT_TRUE(luaval_to_vec2(L, -1, &p));
    EXPECT_EQ(p, Vec2(1.5f, -2));
    lua_pop(L, 1);

    // p still holds (1.5, -2), so getting (0, 3) shows that a missing x is reset to 0 rather than
    // kept.
    push("{ y = 3 }");
    EXPECT_TRUE(luaval_to_vec2(L, -1, &p));
    EXPECT_EQ(p, Vec2(0, 3));
    lua_pop(L, 1);

    // Rect reads the four fields from one flat table, not from nested origin and size tables.
    push("{ x = 1, y = 2, width = 30, height = 40 }");
    Rect r;
    EXPECT_TRUE(luaval_to_rect(L, -1, &r));
    EXPECT_EQ(r.origin, Vec2(1, 2));
    EXPECT_EQ(r.size, Size(30, 40));
    lua_pop(L, 1);

    push("{ width = 5, height = 6 }");
    Size s;
    EXPECT_TRUE(luaval_to_size(L, -1, &s));
    EXPECT_EQ(s, Size(5, 6));
    lua_pop(L, 1);

    push("{ r = 255, g = 128, b = 1, a = 7 }");
    Color4B c;
    EXPECT_TRUE(luaval_to_color4b(L, -1, &c));
    EXPECT_EQ(c, Color4B(255, 128, 1, 7));
    lua_pop(L, 1);

    // None of the three geometry readers accepts a non-table, nil included.
    for (const char* lua : {"5", "'x'", "nil"}) {
        push(lua);
        EXPECT_FALSE(luaval_to_vec2(L, -1, &p)) << lua;
        EXPECT_FALSE(luaval_to_rect(L, -1, &r)) << lua;
        EXPECT_FALSE(luaval_to_size(L, -1, &s)) << lua;
        lua_pop(L, 1);
    }

    // The reverse direction: each value is pushed as a table and stored as a global, and then one
    // chunk asserts every field. An empty result from run counts as success throughout these
    // tests.
    vec2_to_luaval(L, Vec2(3, 4));
    lua_setglobal(L, "v");
    rect_to_luaval(L, Rect(1, 2, 3, 4));
    lua_setglobal(L, "r");
    size_to_luaval(L, Size(8, 9));
    lua_setglobal(L, "s");
    EXPECT_EQ(
        run("assert(v.x == 3 and v.y == 4); assert(r.x == 1 and r.y == 2 and r.width == 3 and r.height == 4);"
            "assert(s.width == 8 and s.height == 9)"),
        "");
    // Every push in this test was matched by a pop or a lua_setglobal.
    EXPECT_EQ(lua_gettop(L), 0);
}
