/*
 * Tests the cocos2d Lua bindings from scripts through the LuaEngineTest fixture. Each test runs
 * Lua chunks with run and treats an empty result as a chunk that raised nothing, then reads values
 * back as text with global, which gives "nil" for an unset global. errorText runs code that must
 * fail and yields the raised message, compared byte for byte with the binding error texts. Several
 * tests mix script and native calls on the same engine singletons (the Director's scheduler and
 * event dispatcher, the autorelease pool), so what a script registers is driven, dispatched or
 * drained from C++ and then checked from the script again.
 */
#include <string>

#include <gtest/gtest.h>

#include "LuaBindingErrors.h"
#include "LuaTestSupport.h"
#include "Mp3TestFrames.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/EventDispatcher.h"
#include "base/Scheduler.h"

using namespace cocos2d;

namespace {

using LuaBindings = LuaEngineTest;

} // namespace

// The texts are pinned exactly, trailing space included, because the messages in the next test are
// these formats filled in. The two count texts differ only in where the space sits relative to the
// newline.
TEST(LuaBindingErrorTexts, AreTheEnginesTexts) {
    EXPECT_STREQ(LUA_BINDING_ERR_ARG_COUNT, "%s has wrong number of arguments: %d, was expecting %d \n");
    EXPECT_STREQ(LUA_BINDING_ERR_ARG_COUNT_ALT, "%s has wrong number of arguments: %d, was expecting %d\n ");
    EXPECT_STREQ(LUA_BINDING_ERR_INVALID_ARGS, "invalid arguments in function '%s'");
}

// Each case pairs a chunk with the exact text it must raise: a count error names the Lua-side
// class and method, while an invalid-argument error names the native binding function.
TEST_F(LuaBindings, WrongCountAndWrongArgumentsRaiseTheTexts) {
    struct Case {
        const char* code;
        const char* message;
    };
    // The count is the arguments after self: cc.Node:create(1) reports 1, while cc.Node.create()
    // passes no self at all and so reports -1. A plain table as self gives the invalid 'cobj' text
    // instead of a count.
    const Case cases[] = {
        {"cc.Node:create(1)", "cc.Node:create has wrong number of arguments: 1, was expecting 0 \n"},
        {"cc.Node.create()", "cc.Node:create has wrong number of arguments: -1, was expecting 0 \n"},
        {"cc.Node:create():setTag()", "cc.Node:setTag has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.Node:create():setTag(1, 2)",
         "cc.Node:setTag has wrong number of arguments: 2, was expecting 1 \n"},
        {"cc.Node:create():setTag('x')", "invalid arguments in function 'lua_cocos2dx_Node_setTag'"},
        {"cc.Node:create():setVisible(1)", "invalid arguments in function 'lua_cocos2dx_Node_setVisible'"},
        {"cc.Node:create():addChild(5)", "invalid arguments in function 'lua_cocos2dx_Node_addChild'"},
        {"cc.Node.getTag({})", "invalid 'cobj' in function 'lua_cocos2dx_Node_getTag'"},
        {"cc.FileUtils:getInstance():isFileExist()",
         "cc.FileUtils:isFileExist has wrong number of arguments: 0, was expecting 1 \n"},
        {"cc.Director:getInstance():getScheduler():scheduleScriptFunc(1, 0, false)",
         "invalid arguments in function 'lua_cocos2dx_Scheduler_scheduleScriptFunc'"},
        {"cc.EventListenerCustom:create('e')",
         "cc.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2 \n"},
        {"ccexp.AudioEngine:play2d()", "ccexp.AudioEngine:play2d has wrong number of arguments: 0, was expecting 1 \n"},
        {"ccexp.AudioEngine:play2d('a', true, 1, 2)",
         "ccexp.AudioEngine:play2d has wrong number of arguments: 4, was expecting 1 \n"},
        {"ccexp.AudioEngine:play2d('a', 'loop')",
         "invalid arguments in function 'lua_cocos2dx_audioengine_AudioEngine_play2d'"},
        {"ccexp.AudioEngine:stop('x')", "invalid arguments in function 'lua_cocos2dx_audioengine_AudioEngine_stop'"},
        {"ccexp.AudioEngine:stopAll(1)", "ccexp.AudioEngine:stopAll has wrong number of arguments: 1, was expecting 0 \n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(errorText(c.code), c.message) << c.code;
    // After every failing call the stack must be back to empty; a binding that left values on it
    // on an error path would fail here.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaBindings, ModuleRegisterLeavesTheStackAndMakesClassTables) {
    // The string below _G is a marker: registering must leave both pushed values in place, so the
    // top stays 2 with the table still on top.
    lua_pushstring(L, "below");
    lua_getfield(L, LUA_GLOBALSINDEX, "_G");
    lua_module_register(L);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_settop(L, 0);

    // The assert's second argument is the class name, so a missing class table shows up by name in
    // the run result.
    EXPECT_EQ(
        run("for _, name in ipairs({'Director', 'Scheduler', 'Node', 'Scene', 'FileUtils', 'EventDispatcher',"
            "'EventListenerCustom', 'EventCustom', 'Ref'}) do"
            "  assert(type(cc[name]) == 'table', name) end"),
        "");
    // Objects created from a script carry their class table as metatable, which is how method
    // calls on them resolve.
    EXPECT_EQ(run("local n = cc.Node:create(); assert(getmetatable(n) == cc.Node);"
                  "assert(getmetatable(cc.Scene:create()) == cc.Scene)"),
              "");
    // Only the presence of the function is checked; it is never called.
    EXPECT_EQ(run("assert(cc.FileUtils:getInstance().setXXTEAKeyAndSign)"), "");
}

// Sounds started from a script are found through the search paths and end silently after their frames.
TEST_F(LuaBindings, AudioEngineFunctions) {
    // Four 128 kbps frames give a known duration of 4 * kMp3Frame128kSeconds for getDuration to
    // match within a microsecond.
    dir.write("voice.mp3", mp3Frames128k(4));
    ASSERT_EQ(run("A = ccexp.AudioEngine\n"
                  "id = A:play2d('voice.mp3')\n"
                  "duration = A:getDuration(id)\n"
                  "playing = A:getState(id)\n"
                  "assert(A:stop(id) == A)\n"
                  "stopped = A:getState(id)\n"
                  "looped = A:play2d('voice.mp3', true, 0.5)\n"
                  "missing = A:play2d('missing.mp3')\n"
                  "A:uncache('voice.mp3')\n"
                  "uncached = A:getState(looped)\n"
                  "A:play2d('voice.mp3') A:stopAll() A:uncacheAll()"),
              "");
    // play2d returns -1 for a file it cannot find, so any other id means the sound was found
    // through the search paths.
    EXPECT_NE(global("id"), "-1");
    EXPECT_NEAR(std::stod(global("duration")), 4 * kMp3Frame128kSeconds, 1e-6);
    // getState reads 1 while the sound plays and -1 once it is stopped, or once its file is
    // uncached while looping; stop returns the engine table, so calls can be chained.
    EXPECT_EQ(global("playing"), "1");
    EXPECT_EQ(global("stopped"), "-1");
    EXPECT_NE(global("looped"), "-1");
    EXPECT_EQ(global("missing"), "-1");
    EXPECT_EQ(global("uncached"), "-1");
}

// cc.p given a point makes a new table with the same fields, so q equals p field by field yet is a
// different table.
TEST_F(LuaBindings, ValueHelpers) {
    EXPECT_EQ(
        run("local p = cc.p(1, 2); assert(p.x == 1 and p.y == 2);"
            "local q = cc.p(p); assert(q.x == 1 and q.y == 2 and q ~= p);"
            "local s = cc.size(3, 4); assert(s.width == 3 and s.height == 4);"
            "local r = cc.rect(1, 2, 3, 4); assert(r.x == 1 and r.y == 2 and r.width == 3 and r.height == 4);"
            "local c = cc.c3b(1, 2, 3); assert(c.r == 1 and c.g == 2 and c.b == 3);"
            "local d = cc.c4b(1, 2, 3, 4); assert(d.a == 4);"
            "local f = cc.c4f(0.5, 0, 1, 1); assert(f.r == 0.5 and f.a == 1)"),
        "");
}

// Setters return the node so calls can chain. A fresh node reads a reference count of 1, so retain
// brings it to 2, and release puts it back before the script ends.
TEST_F(LuaBindings, NodeMethods) {
    EXPECT_EQ(run("local n = cc.Node:create()\n"
                  "assert(n:setPosition(3, 4) == n)\n"
                  "local x, y = n:getPosition(); assert(x == 3 and y == 4)\n"
                  "n:setPosition(cc.p(5, 6)); assert(n:getPositionX() == 5 and n:getPositionY() == 6)\n"
                  "n:setRotation(30); assert(n:getRotation() == 30)\n"
                  "n:setScale(2); assert(n:getScale() == 2)\n"
                  "n:setVisible(false); assert(n:isVisible() == false)\n"
                  "n:setContentSize(cc.size(10, 20)); local s = n:getContentSize(); assert(s.width == 10 and "
                  "s.height == 20)\n"
                  "n:setAnchorPoint(cc.p(0.5, 0.5))\n"
                  "n:setTag(9); assert(n:getTag() == 9)\n"
                  "n:setName('root'); assert(n:getName() == 'root')\n"
                  "local c = cc.Node:create(); n:addChild(c); n:addChild(cc.Node:create(), 1, 2)\n"
                  "assert(n:getChildrenCount() == 2 and c:getParent() == n and n:getParent() == nil)\n"
                  "c:removeFromParent(); assert(n:getChildrenCount() == 1)\n"
                  "n:removeAllChildren(); assert(n:getChildrenCount() == 0)\n"
                  "n:retain(); assert(n:getReferenceCount() == 2); n:release()"),
              "");
}

TEST_F(LuaBindings, ScriptScheduleRunsUntilUnscheduled) {
    // Entry ids come from one counter, so the second schedule gets the first id plus one.
    ASSERT_EQ(run("calls = 0\n"
                  "local scheduler = cc.Director:getInstance():getScheduler()\n"
                  "entry = scheduler:scheduleScriptFunc(function(dt) calls = calls + 1; last_dt = dt end, 0, "
                  "false)\n"
                  "other = scheduler:scheduleScriptFunc(function() end, 0, true)\n"
                  "assert(type(entry) == 'number' and other == entry + 1)"),
              "");
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // Two updates of 0.25 seconds with an interval of 0 call the script twice, each time with the
    // elapsed 0.25 as dt.
    scheduler->update(0.25f);
    scheduler->update(0.25f);
    EXPECT_EQ(global("calls"), "2");
    EXPECT_EQ(global("last_dt"), "0.25");
    ASSERT_EQ(run("local s = cc.Director:getInstance():getScheduler(); s:unscheduleScriptEntry(entry);"
                  "s:unscheduleScriptEntry(other)"),
              "");
    // After both entries are unscheduled, a third update must leave calls at 2.
    scheduler->update(0.25f);
    EXPECT_EQ(global("calls"), "2");
}

// The script keeps the event it was handed; the event belongs to the dispatch, so using it
// afterwards raises the long invalid 'cobj' text instead of touching freed memory.
TEST_F(LuaBindings, CustomEventListenerCallsTheScript) {
    ASSERT_EQ(run("local dispatcher = cc.Director:getInstance():getEventDispatcher()\n"
                  "listener = cc.EventListenerCustom:create('lua.test.event', function(event)\n"
                  "  got = event:getEventName(); kept = event end)\n"
                  "dispatcher:addEventListenerWithFixedPriority(listener, 1)\n"
                  "assert(dispatcher:dispatchCustomEvent('lua.test.event') == dispatcher)"),
              "");
    EXPECT_EQ(global("got"), "lua.test.event");
    // The event lived only during the dispatch.
    EXPECT_EQ(errorText("kept:getEventName()"),
              "invalid 'cobj' in function 'lua_cocos2dx_EventCustom_getEventName': the object is gone "
              "(released, kept past its frame without retain, or kept past the callback that was given it)");

    // A dispatch from C++ reaches the same script listener and sets kept again; got is reset so
    // the last check can tell whether the listener still runs.
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("lua.test.event");
    EXPECT_EQ(run("assert(kept ~= nil); got = nil"), "");
    EXPECT_EQ(run("cc.Director:getInstance():getEventDispatcher():removeEventListener(listener)"), "");
    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("lua.test.event");
    // After removeEventListener, the dispatch leaves got unset, which global reports as "nil".
    EXPECT_EQ(global("got"), "nil");
}

TEST_F(LuaBindings, ScriptListenerRemovesItselfInsideItsCallback) {
    // The first listener removes itself during the first dispatch; the second listener still runs
    // in that same dispatch, so later is 1 and calls is 1 when the script ends.
    ASSERT_EQ(run("local dispatcher = cc.Director:getInstance():getEventDispatcher()\n"
                  "calls, later = 0, 0\n"
                  "local listener\n"
                  "listener = cc.EventListenerCustom:create('lua.self.remove', function()\n"
                  "  calls = calls + 1; dispatcher:removeEventListener(listener) end)\n"
                  "dispatcher:addEventListenerWithFixedPriority(listener, 1)\n"
                  "dispatcher:addEventListenerWithFixedPriority(\n"
                  "  cc.EventListenerCustom:create('lua.self.remove', function() later = later + 1 end), 2)\n"
                  "dispatcher:dispatchCustomEvent('lua.self.remove')"),
              "");
    // Only the dispatcher kept the listener: it is gone once the pool has drained.
    AutoreleasePool::getInstance()->clear();
    // The second dispatch from C++ reaches only the remaining listener: calls stays 1 and later
    // becomes 2, which also shows the removed listener survived its own removal inside the
    // callback.
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->dispatchCustomEvent("lua.self.remove");
    EXPECT_EQ(global("calls"), "1");
    EXPECT_EQ(global("later"), "2");
    // The remaining listener is removed so that no later test's dispatch of this event reaches it.
    dispatcher->removeCustomEventListeners("lua.self.remove");
}

TEST_F(LuaBindings, FileUtilsMethods) {
    // The fixture directory is made a Lua global so the script can build absolute paths; the
    // relative lookups of sub/a.txt resolve to dir/sub/a.txt, as fullPathForFilename confirms.
    lua_pushstring(L, dir.path().c_str());
    lua_setglobal(L, "dir");
    // A search path added without a trailing slash is stored with one, so the last entry must
    // equal dir .. '/sub/'.
    EXPECT_EQ(
        run("local f = cc.FileUtils:getInstance()\n"
            "assert(f:createDirectory(dir .. '/sub/deeper'))\n"
            "assert(f:isDirectoryExist(dir .. '/sub/deeper'))\n"
            "assert(f:writeStringToFile('content', dir .. '/sub/a.txt'))\n"
            "assert(f:isFileExist('sub/a.txt'))\n"
            "assert(f:getStringFromFile('sub/a.txt') == 'content')\n"
            "assert(f:fullPathForFilename('sub/a.txt') == dir .. '/sub/a.txt')\n"
            "assert(f:removeFile(dir .. '/sub/a.txt') and not f:isFileExist(dir .. '/sub/a.txt'))\n"
            "local w = f:getWritablePath(); assert(w:sub(-1) == '/')\n"
            "f:addSearchPath(dir .. '/sub')\n"
            "local paths = f:getSearchPaths(); assert(paths[#paths] == dir .. '/sub/', paths[#paths])\n"),
        "");
}

// Failed creations return nil rather than raising: a sprite from a missing file and a render
// texture of width 0. saveToFile answers false for the .bmp name.
TEST_F(LuaBindings, DrawingClasses) {
    EXPECT_EQ(run("local d = cc.DrawNode:create()\n"
                  "assert(getmetatable(d) == cc.DrawNode)\n"
                  "assert(d:drawSolidRect(cc.p(0, 0), cc.p(10, 10), cc.c4f(1, 0, 0, 1)) == d)\n"
                  "d:drawDot(cc.p(5, 5), 3, cc.c4f(0, 1, 0, 1))\n"
                  "-- A count beyond the points given draws only the points given.\n"
                  "d:drawSolidPoly({cc.p(0, 0), cc.p(10, 0), cc.p(5, 8)}, 50, cc.c4f(0, 0, 1, 1))\n"
                  "local s = cc.Sprite:create(); assert(getmetatable(s) == cc.Sprite); s:setFlippedX(true)\n"
                  "assert(cc.Sprite:create('no such file.png') == nil)\n"
                  "local rt = cc.RenderTexture:create(8, 8); assert(getmetatable(rt) == cc.RenderTexture)\n"
                  "rt:begin(); d:setPosition(1, 1); rt:endToLua()\n"
                  "assert(cc.RenderTexture:create(0, 8) == nil)\n"
                  "assert(rt:saveToFile('shot.bmp') == false)\n"
                  "local n = cc.Node:create()\n"
                  "local move = cc.MoveTo:create(0.5, cc.p(10, 20))\n"
                  "assert(getmetatable(move) == cc.MoveTo and n:runAction(move) == move)\n"
                  "assert(getmetatable(cc.MoveBy:create(1, cc.p(1, 1))) == cc.MoveBy)\n"
                  "n:stopAllActions()"),
              "");
    // A table of numbers is not a table of points, so drawSolidPoly rejects it as invalid
    // arguments.
    EXPECT_EQ(errorText("cc.DrawNode:create():drawSolidPoly({1, 2}, 2, cc.c4f(1, 1, 1, 1))"),
              "invalid arguments in function 'lua_cocos2dx_DrawNode_drawSolidPoly'");
    // runAction accepts only actions; a node in its place is rejected.
    EXPECT_EQ(errorText("cc.Node:create():runAction(cc.Node:create())"),
              "invalid arguments in function 'lua_cocos2dx_Node_runAction'");
}

// A point whose __index raises makes the arguments invalid: the error comes after the native scope,
// so nothing is skipped (LeakSanitizer saw each call's point vector lost before). A point whose
// __index answers is read through it.
TEST_F(LuaBindings, PointsWithMetamethodsNeverUnwindTheNativeScope) {
    // The loop runs 3000 times so that a per-call loss would be large enough to show. Each pcall
    // must fail with a message naming the binding, and the point whose __index answers 3 for x and
    // 4 otherwise is read as an ordinary point.
    EXPECT_EQ(run("local bad = setmetatable({}, {__index = function() error('no field') end})\n"
                  "local good = setmetatable({}, {__index = function(_, k) return k == 'x' and 3 or 4 end})\n"
                  "local d = cc.DrawNode:create()\n"
                  "for i = 1, 3000 do\n"
                  "  local ok, message = pcall(d.drawSolidPoly, d, {cc.p(0, 0), cc.p(1, 1), bad}, 3, cc.c4f(1, 1, 1, 1))\n"
                  "  assert(not ok and message:find('lua_cocos2dx_DrawNode_drawSolidPoly', 1, true), message)\n"
                  "end\n"
                  "assert(d:drawSolidPoly({cc.p(0, 0), good, cc.p(5, 0)}, 3, cc.c4f(1, 1, 1, 1)) == d)\n"
                  "local ok = pcall(d.drawDot, d, bad, 1, cc.c4f(1, 1, 1, 1))\n"
                  "assert(not ok)"),
              "");
}
