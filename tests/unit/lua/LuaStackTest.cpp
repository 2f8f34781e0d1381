/*
 * Tests for the script stack: calling Lua functions by handler id and reading their results as
 * integers, running strings and global functions, and loading script files. Files may be plain,
 * bytecode, or enciphered with XXTEA behind a sign prefix, and they load from the fixture's
 * temporary search path. LuaStackCalls registers compiled chunks as handlers through
 * toluafix_ref_function. LuaStackScripts writes files into dir, builds enciphered files by putting
 * the sign before xxtea_encrypt's output, and builds bytecode with lua_dump. Most tests end by
 * checking for an empty stack, so each call must consume its arguments and results.
 */
#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "LuaTestSupport.h"
#include "base/xxtea.h"
#include "tolua_fix.h"

using namespace cocos2d;

namespace {

// 32 bytes, matching the length useKey passes; kSign is 7 bytes, matching the length passed for
// the sign.
const char kKey[] = "K3y-0f-th1rty-tw0-ch4r4ct3rs-xyz";
const char kSign[] = "SIGNED:";

class LuaStackCalls : public LuaEngineTest {
  protected:
    // The compiled chunk itself becomes the handler. It can be popped once it is referenced,
    // because the reference table keeps it.
    int handlerFor(const std::string& code) {
        luaL_loadstring(L, code.c_str());
        const int id = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        return id;
    }
};

class LuaStackScripts : public LuaEngineTest {
  protected:
    // Builds the file layout the loader expects once a key is set: the sign bytes followed by the
    // ciphertext.
    std::string enciphered(const std::string& plain, const std::string& key = kKey) {
        xxtea_long len = 0;
        unsigned char* out = xxtea_encrypt(
            reinterpret_cast<const unsigned char*>(plain.data()), static_cast<xxtea_long>(plain.size()),
            reinterpret_cast<const unsigned char*>(key.data()), static_cast<xxtea_long>(key.size()), &len);
        // The ciphertext may contain zero bytes, so the string is built from len and not from a
        // terminator. The buffer from xxtea_encrypt is released with free.
        std::string result = std::string(kSign) + std::string(reinterpret_cast<char*>(out), len);
        free(out);
        return result;
    }

    // Lua bytecode of the source.
    std::string compiled(const std::string& source) {
        luaL_loadstring(L, source.c_str());
        std::string bytes;
        // The writer appends each piece to bytes through the userdata pointer; returning 0 lets
        // the dump go on.
        lua_dump(
            L,
            [](lua_State*, const void* p, size_t sz, void* ud) {
                static_cast<std::string*>(ud)->append(static_cast<const char*>(p), sz);
                return 0;
            },
            &bytes);
        lua_pop(L, 1);
        return bytes;
    }

    // The lengths leave out each literal's terminating zero.
    void useKey() { stack->setXXTEAKeyAndSign(kKey, 32, kSign, 7); }
};

} // namespace

TEST_F(LuaStackCalls, HandlerResultsAsIntegers) {
    struct Case {
        const char* body;
        int expected;
    };
    // Results become ints as follows: numbers truncate, true and false give 1 and 0, and nil, no
    // result, strings (even '12'), and tables give 0. Only the first of several results counts,
    // and 2^31 wraps to INT_MIN.
    const Case cases[] = {
        {"return 7", 7},     {"return 3.9", 3}, {"return -3.9", -3}, {"return true", 1},
        {"return false", 0}, {"return nil", 0}, {"return", 0},       {"return 'text'", 0},
        {"return '12'", 0},  {"return {}", 0},  {"return 5, 9", 5},  {"return 2^31", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        const int id = handlerFor(c.body);
        EXPECT_EQ(stack->executeFunctionByHandler(id, 0), c.expected) << c.body;
        EXPECT_EQ(lua_gettop(L), 0) << c.body;
    }
}

TEST_F(LuaStackCalls, HandlerGetsTheTopValuesInOrderAndTheStackIsEmptied) {
    const int id =
        handlerFor("local a, b, c = ...; got = table.concat({tostring(a), tostring(b), tostring(c)}, ',')");
    // "below" sits under the three arguments, so only the top three reach the function. The empty
    // stack afterwards shows that the call clears everything, including this value.
    lua_pushstring(L, "below");
    stack->pushInt(4);
    stack->pushBoolean(true);
    stack->pushString("s");
    EXPECT_EQ(stack->executeFunctionByHandler(id, 3), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(global("got"), "4,true,s");
}

TEST_F(LuaStackCalls, ErrorGivesZeroAndGoesToTheScriptsTraceback) {
    // The handler receives 'boom' without a position, because error level 0 adds none, and stores
    // it in traced.
    ASSERT_EQ(run("function __G__TRACKBACK__(msg) traced = msg; return msg end"), "");
    const int id = handlerFor("error('boom', 0)");
    stack->pushInt(1);
    EXPECT_EQ(stack->executeFunctionByHandler(id, 1), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(global("traced"), "boom");
}

TEST_F(LuaStackCalls, ErrorWithoutTracebackGivesZero) {
    // With no __G__TRACKBACK__, and later with one that isn't a function, an error still gives 0
    // and leaves the stack empty.
    const int id = handlerFor("error('boom')");
    EXPECT_EQ(stack->executeFunctionByHandler(id, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    ASSERT_EQ(run("__G__TRACKBACK__ = 'not a function'"), "");
    EXPECT_EQ(stack->executeFunctionByHandler(id, 0), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackCalls, UnknownHandlerCallsNothingAndDropsTheArguments) {
    stack->pushInt(1);
    stack->pushInt(2);
    // No function is registered under 424242, yet the two pushed arguments are still removed.
    EXPECT_EQ(stack->executeFunctionByHandler(424242, 2), 0);
    EXPECT_EQ(lua_gettop(L), 0);
    // A failed lookup pushes nothing, not even nil.
    EXPECT_FALSE(stack->pushFunctionByHandler(424242));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackCalls, GlobalFunctionAndString) {
    // 0 means success. The syntax error and the raised error below each give nonzero, and the
    // global function's integer result comes back directly.
    EXPECT_EQ(stack->executeString("function answer() return 42 end"), 0);
    EXPECT_EQ(stack->executeGlobalFunction("answer"), 42);
    EXPECT_NE(stack->executeString("this is not lua"), 0);
    EXPECT_NE(stack->executeString("error('x')"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackScripts, PlainScriptRuns) {
    // The path is relative to the fixture's only search path, dir.
    dir.write("base/src/main.lua", "ran = 'plain'");
    EXPECT_EQ(engine->executeScriptFile("base/src/main.lua"), 0);
    EXPECT_EQ(global("ran"), "plain");
}

TEST_F(LuaStackScripts, EncipheredScriptRunsWithTheKeyAndPlainOneToo) {
    useKey();
    dir.write("a.lua", enciphered("ran_a = 'enciphered'"));
    dir.write("b.lua", "ran_b = 'plain'");
    // With a key set, b.lua, which lacks the sign, still runs as plain source.
    EXPECT_EQ(engine->executeScriptFile("a.lua"), 0);
    EXPECT_EQ(engine->executeScriptFile("b.lua"), 0);
    EXPECT_EQ(global("ran_a"), "enciphered");
    EXPECT_EQ(global("ran_b"), "plain");
}

TEST_F(LuaStackScripts, EncipheredScriptFailsWithoutOrWithAnotherKey) {
    dir.write("a.lua", enciphered("ran = true"));
    // Without a key the sign-prefixed bytes are read as source and fail. With a different 32-byte
    // key they fail too, so ran stays unset.
    EXPECT_NE(engine->executeScriptFile("a.lua"), 0);
    stack->setXXTEAKeyAndSign("another key of 32 characters....", 32, kSign, 7);
    EXPECT_NE(engine->executeScriptFile("a.lua"), 0);
    EXPECT_EQ(global("ran"), "nil");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackScripts, KeyAndSignKeptOnlyWhenBothAreGiven) {
    dir.write("a.lua", enciphered("ran = true"));
    for (auto [key, keyLen, sign, signLen] :
         {std::tuple{kKey, 32, "", 0}, std::tuple{"", 0, kSign, 7}, std::tuple{kKey, 0, kSign, 7}}) {
        useKey();
        stack->setXXTEAKeyAndSign(key, keyLen, sign, signLen);
        EXPECT_NE(engine->executeScriptFile("a.lua"), 0) << "key " << keyLen << " sign " << signLen;
    }
    useKey();
    stack->cleanupXXTEAKeyAndSign();
    EXPECT_NE(engine->executeScriptFile("a.lua"), 0);
    // Setting the key again after the cleanup makes loading work again.
    useKey();
    EXPECT_EQ(engine->executeScriptFile("a.lua"), 0);
}

TEST_F(LuaStackScripts, ByteOrderMarkIsSkipped) {
    useKey();
    dir.write("plain.lua", "\xEF\xBB\xBFplain_bom = 1");
    // The literal is split because 'e' is a hex digit and would otherwise extend the \xBF escape;
    // the 'p' in the plain file is not a hex digit.
    dir.write("enciphered.lua", enciphered("\xEF\xBB\xBF"
                                           "enciphered_bom = 2"));
    EXPECT_EQ(engine->executeScriptFile("plain.lua"), 0);
    EXPECT_EQ(engine->executeScriptFile("enciphered.lua"), 0);
    EXPECT_EQ(global("plain_bom"), "1");
    EXPECT_EQ(global("enciphered_bom"), "2");
}

// The .luac file wins whether the name asks for .lua, .luac or no extension. Resetting which
// before each run proves that each run actually executed.
TEST_F(LuaStackScripts, LuacIsPreferredOverLua) {
    dir.write("main.lua", "which = 'lua'");
    dir.write("main.luac", compiled("which = 'luac'"));
    for (const char* name : {"main.lua", "main.luac", "main"}) {
        ASSERT_EQ(run("which = nil"), "");
        EXPECT_EQ(engine->executeScriptFile(name), 0) << name;
        EXPECT_EQ(global("which"), "luac") << name;
    }
    // An enciphered ".luac" holding bytecode.
    useKey();
    // The .luac file holds enciphered bytecode, so decryption must happen before the bytecode is
    // loaded; asking for main.lua still finds it.
    dir.write("main.luac", enciphered(compiled("which = 'enciphered luac'")));
    EXPECT_EQ(engine->executeScriptFile("main.lua"), 0);
    EXPECT_EQ(global("which"), "enciphered luac");
}

TEST_F(LuaStackScripts, FailuresAreNonZero) {
    dir.write("syntax.lua", "this is not lua");
    dir.write("raises.lua", "error('raised')");
    // A missing file, a syntax error and a runtime error all give nonzero results and leave the
    // stack empty.
    EXPECT_NE(engine->executeScriptFile("missing.lua"), 0);
    EXPECT_NE(engine->executeScriptFile("syntax.lua"), 0);
    EXPECT_NE(engine->executeScriptFile("raises.lua"), 0);
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStackScripts, EmptyScriptRuns) {
    dir.write("empty.lua", "");
    // An empty file is a valid chunk and runs with result 0.
    EXPECT_EQ(engine->executeScriptFile("empty.lua"), 0);
}

TEST_F(LuaStackScripts, RuntimeErrorReachesTheTraceback) {
    ASSERT_EQ(run("function __G__TRACKBACK__(msg) traced = msg end"), "");
    dir.write("raises.lua", "local x = 1\nerror('raised')");
    EXPECT_NE(engine->executeScriptFile("raises.lua"), 0);
    EXPECT_NE(global("traced").find("raises.lua:2: raised"), std::string::npos) << global("traced");
}

// require goes through the same loader: dots in the module name become slashes, .luac beats .lua,
// and enciphered files are decrypted.
TEST_F(LuaStackScripts, RequireFindsScriptsThroughTheSearchPaths) {
    useKey();
    dir.write("app/util.lua", "return { name = 'util' }");
    dir.write("app/secret.lua", enciphered("return { name = 'secret' }"));
    dir.write("app/both.lua", "return { name = 'lua' }");
    dir.write("app/both.luac", compiled("return { name = 'luac' }"));
    dir.write("app/broken.lua", "return {");
    EXPECT_EQ(run("assert(require('app.util').name == 'util')"), "");
    EXPECT_EQ(run("assert(require('app.secret').name == 'secret')"), "");
    EXPECT_EQ(run("assert(require('app.both').name == 'luac')"), "");
    // The message names the script it looked for and the search paths it looked through.
    const std::string missing = run("require('app.missing')");
    // The first search path is dir's path, set by the fixture.
    EXPECT_NE(missing.find("no script 'app/missing' (.luac or .lua) through the file search paths (" +
                           FileUtils::getInstance()->getSearchPaths().front()),
              std::string::npos)
        << missing;
    // A script that doesn't compile is reported as a loading error that names the module.
    EXPECT_NE(run("require('app.broken')").find("error loading module 'app.broken'"), std::string::npos);
}
