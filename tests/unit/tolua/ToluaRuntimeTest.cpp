/*
 * Tests the tolua++ runtime and its fix layer on a fresh Lua state per test, with a small class
 * tree registered as module "t" plus one global class. Native Thing objects are pushed as userdata
 * and Lua chunks are run against them; a chunk that runs yields "" and a failing one yields its
 * error text. The tests cover how class tables are laid out and linked, method and field lookup
 * along base chains, peers, and the registry's single userdata per pointer. They also cover type
 * checks, the script-side tolua table, ownership, and objects pushed by refid and later removed.
 */
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

extern "C" {
#include "lualib.h"
}

#include "LuaBindingSupport.h"
#include "LuaChunkRun.h"
#include "tolua++.h"
#include "tolua_fix.h"

namespace {

// A native object the test classes stand for.
struct Thing {
    std::string name;
};

// Methods written the way the client's bindings are: self checked through the runtime.
int baseWho(lua_State* L) {
    // Self is null when argument 1 is not an object of t.Base or a derived type; in the tests a
    // t.Other object and a number both take this path and raise the invalid 'cobj' error naming
    // t_Base_who.
    auto* self = luaBindingSelf<Thing>(L, "t.Base");
    if (!self) return luaBindingInvalidCobj(L, "t_Base_who");
    // Self is not counted, so t.Base.who(leaf, 1) gives argc 1 and raises the wrong-count text
    // checked near the end of the file.
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return luaBindingArgCountError(L, "t.Base:who", argc, 0);
    lua_pushfstring(L, "base:%s", self->name.c_str());
    return 1;
}

// Unlike baseWho there is no argument count check here, so extra arguments are ignored.
int middleWho(lua_State* L) {
    auto* self = luaBindingSelf<Thing>(L, "t.Middle");
    if (!self) return luaBindingInvalidCobj(L, "t_Middle_who");
    lua_pushfstring(L, "middle:%s", self->name.c_str());
    return 1;
}

// Reads no self, so it answers for any caller; it is bound on t.Base only and reaches Middle and
// Leaf objects through the base chain.
int baseOnly(lua_State* L) {
    lua_pushliteral(L, "base only");
    return 1;
}

// Must run inside an open module (between tolua_beginmodule and tolua_endmodule), since the class
// table is made in that module; an empty base makes a root class with no metatable on its table,
// and a null method adds no function.
void registerClass(lua_State* L, const char* table, const char* type, const char* base, const char* method,
                   lua_CFunction func) {
    tolua_usertype(L, type);
    tolua_cclass(L, table, type, base, nullptr);
    tolua_beginmodule(L, table);
    if (method) tolua_function(L, method, func);
    tolua_endmodule(L);
}

// Module "t": Leaf derives from Middle, which derives from Base; Other stands alone. Leaf comes first,
// before its bases exist. "Plain" lands in the global table (the nameless module).
void registerClasses(lua_State* L) {
    // The module calls work on the table at the top of the stack, so the globals table is pushed
    // here and popped again after "t" is closed, leaving the stack as it was.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    // On a second registration the existing "t" table is kept, which is why the marker set by a
    // script survives re-registering in the first test.
    tolua_module(L, "t", 0);
    tolua_beginmodule(L, "t");
    // Leaf names t.Middle before Middle is registered; the first test still finds
    // getmetatable(t.Leaf) == t.Middle, so the link is made once the base exists.
    registerClass(L, "Leaf", "t.Leaf", "t.Middle", nullptr, nullptr);
    registerClass(L, "Base", "t.Base", "", "who", baseWho);
    // registerClass already closed Base's module, so it is entered again to add a second function
    // to the same class table.
    tolua_beginmodule(L, "Base");
    tolua_function(L, "baseOnly", baseOnly);
    tolua_endmodule(L);
    registerClass(L, "Middle", "t.Middle", "t.Base", "who", middleWho);
    registerClass(L, "Other", "t.Other", "", nullptr, nullptr);
    tolua_endmodule(L);
    lua_pop(L, 1);
    // With no name the module is the global table, so Plain becomes a global and t.Plain stays
    // nil.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    registerClass(L, "Plain", "Plain", "", nullptr, nullptr);
    tolua_endmodule(L);
}

class ToluaRuntime : public ::testing::Test {
  protected:
    // Each test gets its own state, so peers, cached userdata and registry entries never carry
    // over from one test to the next.
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        tolua_open(L);
        toluafix_open(L);
        registerClasses(L);
    }

    void TearDown() override { lua_close(L); }

    // Both helpers run a chunk on L; run expects success and returns "" then, while errorText
    // returns the message of a chunk meant to fail.
    std::string run(const std::string& code) { return runLuaChunk(L, code); }
    std::string errorText(const std::string& code) { return runLuaChunkErrorText(L, code); }

    void setGlobal(const char* name, void* object, const char* type) {
        tolua_pushusertype(L, object, type);
        lua_setglobal(L, name);
    }

    // The ownership test closes this state and puts a new one here, so TearDown always has a live
    // state to close.
    lua_State* L = nullptr;
};

TEST_F(ToluaRuntime, ClassTablesAreTheMetatablesInTheirModules) {
    // Registration must leave the stack balanced; the same is checked after registering a second
    // time.
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(run(R"(
        local reg = debug.getregistry()
        assert(type(t) == "table" and t.Base == reg["t.Base"] and t.Leaf == reg["t.Leaf"])
        assert(Plain == reg["Plain"] and t.Plain == nil)
        assert(getmetatable(t.Leaf) == t.Middle and getmetatable(t.Middle) == t.Base)
        assert(getmetatable(t.Base) == nil and getmetatable(t.Other) == nil)
        assert(t.Base.tolua_ubox == reg.tolua_ubox and t.Other.tolua_ubox == reg.tolua_ubox)
        t.marker = 1
        local before = tolua
        keep = {tolua = tolua, ubox = reg.tolua_ubox}
    )"),
              "");

    // Opening again and registering again keep what is there.
    tolua_open(L);
    // Re-opening and re-registering must reuse the tolua table, the ubox table and the module "t",
    // as the chunk below checks through the kept references.
    registerClasses(L);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(run(R"(
        local reg = debug.getregistry()
        assert(t.marker == 1 and keep.tolua == tolua and keep.ubox == reg.tolua_ubox)
        assert(getmetatable(t.Leaf) == t.Middle and t.Base.who ~= nil)
    )"),
              "");
}

// Declares a user type before tolua_open on a state without the standard libraries; the global
// tolua table must still be created.
TEST(ToluaOpen, AfterAClassIsRegisteredStillOpensTheScriptTable) {
    lua_State* L = luaL_newstate();
    tolua_usertype(L, "Early");
    tolua_open(L);
    lua_getglobal(L, "tolua");
    EXPECT_TRUE(lua_istable(L, -1));
    lua_close(L);
}

// leaf:who finds Middle's who before Base's, the nearest class wins, while baseOnly comes from
// Base two levels up.
TEST_F(ToluaRuntime, MethodLookupWalksTheBaseChain) {
    Thing leaf{"leaf"}, base{"b"};
    setGlobal("leaf", &leaf, "t.Leaf");
    setGlobal("base", &base, "t.Base");
    EXPECT_EQ(run(R"(
        assert(leaf:who() == "middle:leaf")
        assert(leaf:baseOnly() == "base only" and base:who() == "base:b")
        assert(leaf.missing == nil and base.missing == nil)
        assert(t.Leaf.baseOnly == t.Base.baseOnly and t.Leaf.who == t.Middle.who)
        -- A method a script adds to a class table serves the derived classes' objects.
        function t.Base:extra() return "extra " .. self:who() end
        assert(leaf:extra() == "extra middle:leaf")
        t.Leaf.own = 1
        assert(rawget(t.Leaf, "own") == 1 and rawget(t.Base, "own") == nil and base.own == nil)
    )"),
              "");
}

// Where obj.k and Class.k look and where a store lands: an object's peer first, by an ordinary get or
// set (the peer's own metatable takes part), then its class and the bases; a class table itself, then
// its bases, with a store kept in that class table. Each row gets a fresh Leaf as "o".
TEST_F(ToluaRuntime, LookupAndStoreOrder) {
    struct Case {
        const char* what;
        const char* code;
    };
    const Case cases[] = {
        {"no peer: the class, then a base two levels up",
         "assert(o:who() == 'middle:o' and o:baseOnly() == 'base only' and o.missing == nil)"},
        {"a peer without a metatable: its raw field first, the class for the rest",
         "tolua.setpeer(o, {who = 1}); assert(o.who == 1 and o:baseOnly() == 'base only')"},
        {"a peer whose metatable leads to a script's class, which overrides a bound method",
         "local Class = {speed = 3, who = function(self) return 'class+' .. t.Middle.who(self) end}\n"
         "tolua.setpeer(o, setmetatable({}, {__index = Class}))\n"
         "assert(o.speed == 3 and o:who() == 'class+middle:o' and o:baseOnly() == 'base only')"},
        {"a script class chained to its base through the peer's metatable",
         "local Base = {kind = function() return 'base' end, name = function() return 'n' end}\n"
         "local Sub = setmetatable({kind = function() return 'sub' end}, {__index = Base})\n"
         "tolua.setpeer(o, setmetatable({}, {__index = Sub}))\n"
         "assert(o:kind() == 'sub' and o:name() == 'n' and o:who() == 'middle:o')"},
        {"a peer's __index function answers what the peer lacks",
         "tolua.setpeer(o, setmetatable({}, {__index = function(_, k) return k == 'x' and 9 or nil end}))\n"
         "assert(o.x == 9 and o:who() == 'middle:o')"},
        {"a store without a peer makes one; the class table stays untouched",
         "o.count = 5; local p = tolua.getpeer(o)\n"
         "assert(rawget(p, 'count') == 5 and o.count == 5 and rawget(t.Leaf, 'count') == nil)"},
        {"a store goes through the peer's __newindex",
         "local seen; local p = setmetatable({}, {__newindex = function(_, k, v) seen = k .. '=' .. v end})\n"
         "tolua.setpeer(o, p); o.x = 1; assert(seen == 'x=1' and rawget(p, 'x') == nil)"},
        {"a field hides the method for this object alone",
         "o.who = function() return 'own' end; assert(o:who() == 'own' and t.Leaf.who ~= o.who)"},
        {"a class table with the key: its own; without: its bases in order",
         "assert(rawget(t.Middle, 'who') == t.Middle.who and t.Leaf.who == t.Middle.who)\n"
         "assert(t.Leaf.baseOnly == rawget(t.Base, 'baseOnly') and t.Leaf.nothing == nil)"},
        {"a store into a derived class table stays there and reaches its objects",
         "t.Middle.MAX = 7; assert(rawget(t.Middle, 'MAX') == 7 and rawget(t.Base, 'MAX') == nil)\n"
         "assert(t.Leaf.MAX == 7 and t.Base.MAX == nil and o.MAX == 7)"},
        {"a function added to a base reaches objects two levels down",
         "function t.Base:added() return 'added ' .. self:who() end; assert(o:added() == 'added middle:o')"},
        {"a bound method overridden in its class table keeps the original callable",
         "local orig = t.Middle.who\n"
         "function t.Middle:who() return 'wrapped ' .. orig(self) end\n"
         "assert(o:who() == 'wrapped middle:o'); t.Middle.who = orig"},
        {"a peer whose __index leads back to the object is an error, not a crash",
         "tolua.setpeer(o, setmetatable({}, {__index = o})); assert(not pcall(function() return o.none end))"},
    };
    // The Thing is local to each row; clearing "o" and collecting drops the row's userdata and
    // peer, so the next row's object, which may sit at the same address, gets a fresh userdata
    // instead of the cached one with the old peer.
    for (const Case& c : cases) {
        Thing object{"o"};
        setGlobal("o", &object, "t.Leaf");
        EXPECT_EQ(run(c.code), "") << c.what;
        EXPECT_EQ(run("o = nil; collectgarbage('collect')"), "");
    }
}

TEST_F(ToluaRuntime, OnePointerOneUserdata) {
    Thing a{"a"}, b{"b"}, c{"c"}, d{"d"};
    struct Case {
        Thing* object;
        const char* first;
        const char* second;
        bool sameUserdata;
        const char* typeAfter;
    };
    const Case cases[] = {
        {&a, "t.Base", "t.Base", true, "t.Base"},
        {&b, "t.Base", "t.Leaf", true, "t.Leaf"},    // as a derived type: the userdata takes that type
        {&c, "t.Leaf", "t.Base", true, "t.Leaf"},    // as a base type: it keeps its derived type
        {&d, "t.Base", "t.Other", false, "t.Other"}, // another type at the same address: a new userdata
    };
    for (const Case& k : cases) {
        // The stack is emptied at the end of each row, so the two pushes always land at indices 1
        // and 2.
        tolua_pushusertype(L, k.object, k.first);
        tolua_pushusertype(L, k.object, k.second);
        // Example: b pushed as t.Base then as t.Leaf yields one userdata whose metatable becomes
        // t.Leaf; d pushed as t.Base then as unrelated t.Other yields a second userdata.
        EXPECT_EQ(lua_rawequal(L, 1, 2) != 0, k.sameUserdata) << k.object->name;
        // Whether the second push reused the userdata or made a new one, it still converts back to
        // the same pointer.
        EXPECT_EQ(tolua_tousertype(L, 2, nullptr), k.object);
        lua_getmetatable(L, 2);
        // The expected metatable is the registry entry under the type name, which is the class
        // table itself.
        luaL_getmetatable(L, k.typeAfter);
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << k.object->name;
        // The second one is the pointer's userdata from now on.
        tolua_pushusertype(L, k.object, k.second);
        // For d this shows the t.Other userdata replaced the t.Base one as the cached value for
        // that address.
        EXPECT_TRUE(lua_rawequal(L, 2, -1)) << k.object->name;
        lua_settop(L, 0);
    }

    // Null and an unregistered type push nil, one value each.
    tolua_pushusertype(L, nullptr, "t.Base");
    tolua_pushusertype(L, &a, "t.Unknown");
    tolua_pushusertype(L, &a, "_LOADED"); // a registry table that is no class
    // Each failing push adds exactly one nil, so the count is 3 and callers' stack arithmetic
    // stays right.
    EXPECT_EQ(lua_gettop(L), 3);
    EXPECT_TRUE(lua_isnil(L, 1) && lua_isnil(L, 2) && lua_isnil(L, 3));
    lua_settop(L, 0);
}

TEST_F(ToluaRuntime, UserdataTheScriptsDroppedIsCollected) {
    Thing a{"a"};
    setGlobal("a", &a, "t.Leaf");
    EXPECT_EQ(run("a.field = 1; a = nil; collectgarbage('collect')"), "");
    // tolua_ubox maps a light userdata of the native pointer to its full userdata, so a nil entry
    // proves the collected userdata left the cache.
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_ubox");
    lua_pushlightuserdata(L, &a);
    lua_rawget(L, -2);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_settop(L, 0);
    // Pushed again: a fresh userdata (without the old peer) that works.
    setGlobal("a", &a, "t.Leaf");
    // field is nil because the peer made by a.field = 1 belonged to the collected userdata.
    EXPECT_EQ(run("assert(a:who() == 'middle:a' and a.field == nil)"), "");
}

TEST_F(ToluaRuntime, TypeChecksFollowInheritance) {
    Thing leaf{"leaf"}, base{"base"}, other{"other"};
    // Stack: 1 leaf, 2 base, 3 other, 4 nil, 5 number, 6 string, 7 plain table, 8 bare userdata,
    // 9 userdata with a foreign metatable.
    tolua_pushusertype(L, &leaf, "t.Leaf");
    tolua_pushusertype(L, &base, "t.Base");
    tolua_pushusertype(L, &other, "t.Other");
    lua_pushnil(L);
    lua_pushnumber(L, 7);
    lua_pushliteral(L, "t.Base");
    lua_newtable(L);
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = &leaf;
    *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = &leaf;
    luaL_newmetatable(L, "foreign");
    lua_setmetatable(L, -2);
    ASSERT_EQ(lua_gettop(L), 9);

    struct Case {
        int index;
        const char* type;
        int def;
        bool is;
    };
    // Nil at index 4 passes as any class type, while an absent index 10 passes only when def is 1;
    // -9 and -1 count from the top, so they mean indices 1 and 9.
    const Case cases[] = {
        {1, "t.Leaf", 0, true},     {1, "t.Middle", 0, true}, {1, "t.Base", 0, true},
        {1, "t.Other", 0, false},   {2, "t.Base", 0, true},   {2, "t.Middle", 0, false},
        {2, "t.Leaf", 0, false},    {3, "t.Other", 0, true},  {3, "t.Base", 0, false},
        {1, "t.Unknown", 0, false}, {4, "t.Base", 0, true},   {5, "t.Base", 0, false},
        {6, "t.Base", 0, false},    {7, "t.Base", 0, false},  {8, "t.Base", 0, false},
        {9, "t.Base", 0, false},    {9, "foreign", 0, true},  {10, "t.Base", 0, false},
        {10, "t.Base", 1, true},    {-9, "t.Base", 0, true},  {-1, "t.Base", 0, false},
    };
    for (const Case& c : cases) {
        // err is pre-filled with values a failing call must overwrite, so the checks below prove
        // it stores the index, array flag and type name.
        tolua_Error err{0, 1, nullptr};
        EXPECT_EQ(tolua_isusertype(L, c.index, c.type, c.def, &err) != 0, c.is) << c.index << " " << c.type;
        if (!c.is) {
            EXPECT_EQ(err.index, c.index);
            EXPECT_EQ(err.array, 0);
            EXPECT_STREQ(err.type, c.type);
        }
        // A check must not leave values on the stack.
        EXPECT_EQ(lua_gettop(L), 9);
    }

    // def is returned only for an absent index; present non-objects (nil, number, string, plain
    // table) convert to null, not to def.
    void* def = &other;
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), &leaf);
    EXPECT_EQ(tolua_tousertype(L, -9, nullptr), &leaf);
    EXPECT_EQ(tolua_tousertype(L, 3, nullptr), &other);
    for (int index : {4, 5, 6, 7})
        EXPECT_EQ(tolua_tousertype(L, index, def), nullptr) << index;
    EXPECT_EQ(tolua_tousertype(L, 10, def), def);
    EXPECT_EQ(lua_gettop(L), 9);
}

TEST_F(ToluaRuntime, ScriptTableTolua) {
    Thing leaf{"leaf"}, other{"other"};
    setGlobal("leaf", &leaf, "t.Leaf");
    // other is pushed as t.Base so the cast below can be tested in the downward direction.
    setGlobal("asBase", &other, "t.Base");
    EXPECT_EQ(run(R"(
        local names = {}
        for k in pairs(tolua) do names[#names + 1] = k end
        table.sort(names)
        assert(table.concat(names, " ") == "cast getpeer inherit releaseownership setpeer takeownership type",
               table.concat(names, " "))
        assert(tolua.type(leaf) == "t.Leaf" and tolua.type(asBase) == "t.Base")
        assert(tolua.type(1) == "number" and tolua.type(nil) == "nil" and tolua.type({}) == "table")
        assert(tolua.type(newproxy()) == "userdata" and tolua.type(t.Base) == "table")
        assert(not pcall(tolua.type))
        -- cast: down to a derived type changes the userdata's type; up keeps it.
        local cast = tolua.cast(asBase, "t.Leaf")
        assert(rawequal(cast, asBase) and tolua.type(asBase) == "t.Leaf" and asBase:who() == "middle:other")
        assert(rawequal(tolua.cast(leaf, "t.Base"), leaf) and tolua.type(leaf) == "t.Leaf")
        assert(tolua.cast(leaf, "t.Unknown") == nil and tolua.cast(nil, "t.Base") == nil)
        assert(tolua.cast(5, "t.Base") == nil and tolua.cast(leaf) == nil)
        -- Nil for a name whose metatable no class registration made, and for a userdata that is no object.
        assert(tolua.cast(leaf, "FILE*") == nil and tolua.cast(io.stdout, "t.Base") == nil)
    )"),
              "");
}

TEST_F(ToluaRuntime, FieldsStoredOnAnObjectGoToItsPeer) {
    Thing leaf{"leaf"};
    setGlobal("leaf", &leaf, "t.Leaf");
    EXPECT_EQ(run(R"(
        assert(tolua.getpeer(leaf) == nil)
        leaf.count = 5
        local peer = tolua.getpeer(leaf)
        assert(type(peer) == "table" and rawget(peer, "count") == 5 and leaf.count == 5)
        assert(rawget(t.Leaf, "count") == nil)
        -- A peer field hides a method of the same name; without the peer the method is back.
        leaf.who = function() return "peer" end
        assert(leaf:who() == "peer")
        tolua.setpeer(leaf, nil)
        assert(tolua.getpeer(leaf) == nil and leaf.count == nil and leaf:who() == "middle:leaf")
        tolua.setpeer(leaf, {k = 1})
        assert(leaf.k == 1)
        assert(not pcall(tolua.setpeer, leaf, 5) and not pcall(tolua.setpeer, {}, {}))
        assert(not pcall(tolua.getpeer, 5))
        keep = leaf
    )"),
              "");
    // The peer stays with the object's userdata, which comes back on the next push.
    setGlobal("again", &leaf, "t.Base");
    // Pushing as t.Base returns the userdata already cached as t.Leaf, since a push as a base type
    // keeps the derived one, and its peer with k comes with it.
    EXPECT_EQ(run("assert(rawequal(again, keep) and again.k == 1)"), "");
}

TEST_F(ToluaRuntime, InheritingTableStandsForItsObject) {
    Thing leaf{"leaf"};
    setGlobal("leaf", &leaf, "t.Leaf");
    EXPECT_EQ(run(R"(
        -- The table keeps its own metatable (the script's class); bindings take it for the object.
        local class = {__index = t.Leaf}
        lt = setmetatable({}, class)
        tolua.inherit(lt, leaf)
        assert(getmetatable(lt) == class and rawequal(rawget(lt, ".c_instance"), leaf))
        assert(lt:who() == "middle:leaf" and lt:baseOnly() == "base only")
        assert(rawequal(tolua.cast(lt, "t.Base"), leaf))
        lt.own = 1
        assert(rawget(lt, "own") == 1 and leaf.own == nil)
        assert(not pcall(tolua.inherit, lt, 5) and not pcall(tolua.inherit, 5, leaf))
    )"),
              "");
    // The inheriting table itself is at index 1; the checks take it for its .c_instance object, so
    // t.Base passes, t.Other fails and the pointer is &leaf.
    lua_getglobal(L, "lt");
    tolua_Error err;
    EXPECT_TRUE(tolua_isusertype(L, 1, "t.Base", 0, &err));
    EXPECT_FALSE(tolua_isusertype(L, 1, "t.Other", 0, &err));
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), &leaf);
    lua_settop(L, 0);
}

TEST_F(ToluaRuntime, OwnershipLeavesTheObjectToItsOwner) {
    auto* thing = new Thing{"owned"};
    setGlobal("obj", thing, "t.Leaf");
    // After takeownership and a collection the object is still valid, as the next push and call
    // show.
    EXPECT_EQ(run("tolua.takeownership(obj); obj = nil; collectgarbage('collect')"), "");
    setGlobal("obj", thing, "t.Leaf");
    EXPECT_EQ(run("assert(obj:who() == 'middle:owned'); tolua.releaseownership(obj)"), "");
    // The argument check raises the standard library's bad-argument text.
    EXPECT_EQ(errorText("tolua.takeownership(5)"),
              "bad argument #1 to 'takeownership' (userdata expected, got number)");
    // The state is closed while thing still lives, and a new state is stored so TearDown closes a
    // live one.
    lua_close(L);
    L = luaL_newstate();
    EXPECT_EQ(thing->name, "owned"); // still ours: closing the state deleted nothing
    delete thing;
}

// The Lua layer's object pushes and the texts bindings raise, over this runtime.
TEST_F(ToluaRuntime, EngineObjectsAndBindingErrorTexts) {
    Thing leaf{"leaf"}, other{"other"};
    unsigned int luaId = 0;
    const unsigned int refid = toluafix_new_object_refid();
    // The first push records its refid in luaId; the second push of the same pointer passes a new
    // refid but returns the same userdata and leaves luaId at the first refid.
    toluafix_pushusertype_ccobject(L, refid, &luaId, &leaf, "t.Leaf");
    toluafix_pushusertype_ccobject(L, toluafix_new_object_refid(), &luaId, &leaf, "t.Leaf");
    EXPECT_EQ(luaId, refid);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    lua_setglobal(L, "leaf");
    lua_settop(L, 0);
    // A type that no class registration made pushes nil and leaves the object's id alone.
    unsigned int foreignId = 0;
    for (const char* type : {"t.Unknown", "FILE*"}) {
        // For a name no class registration made the push yields nil and foreignId stays 0, so no
        // id is recorded for an object that has no userdata.
        toluafix_pushusertype_ccobject(L, toluafix_new_object_refid(), &foreignId, &other, type);
        EXPECT_TRUE(lua_isnil(L, -1)) << type;
    }
    EXPECT_EQ(foreignId, 0u);
    lua_settop(L, 0);
    setGlobal("other", &other, "t.Other");

    EXPECT_EQ(run("assert(leaf:who() == 'middle:leaf' and tolua.type(leaf) == 't.Leaf')"), "");
    EXPECT_EQ(errorText("t.Base.who(leaf, 1)"),
              "t.Base:who has wrong number of arguments: 1, was expecting 0 \n");
    EXPECT_EQ(errorText("t.Base.who(other)"), "invalid 'cobj' in function 't_Base_who'");
    EXPECT_EQ(errorText("t.Base.who(5)"), "invalid 'cobj' in function 't_Base_who'");
    // Other has no base, so baseOnly is not found and Lua raises its own call error.
    EXPECT_EQ(errorText("other:baseOnly()"), "attempt to call method 'baseOnly' (a nil value)");

    // The object dies: its userdata finds nothing, and a new object at its address gets a new one.
    toluafix_remove_ccobject_by_refid(L, luaId);
    lua_getglobal(L, "leaf");
    EXPECT_EQ(tolua_tousertype(L, 1, nullptr), nullptr);
    tolua_Error err;
    EXPECT_TRUE(tolua_isusertype(L, 1, "t.Base", 0, &err));
    lua_settop(L, 0);
    EXPECT_EQ(errorText("leaf:who()"),
              "invalid 'cobj' in function 't_Middle_who': the object is gone (released, kept past its frame "
              "without retain, or kept past the callback that was given it)");
    unsigned int newId = 0;
    // A new object at the removed one's address gets a new userdata, distinct from the stale one
    // still held by the global.
    toluafix_pushusertype_ccobject(L, toluafix_new_object_refid(), &newId, &leaf, "t.Leaf");
    lua_getglobal(L, "leaf");
    EXPECT_FALSE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(tolua_tousertype(L, -2, nullptr), &leaf);
    lua_settop(L, 0);
}

} // namespace
