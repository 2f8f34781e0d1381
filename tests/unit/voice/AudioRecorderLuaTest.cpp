/*
 * Tests the AudioRecorder Lua bindings as the client registers them, on a fresh Lua engine per
 * test, with the recorder's record and save folders inside a test folder. Scripts run through run,
 * which returns "" or the error message, and results come back as tostring text through global.
 * The tests cover the finish callback driven by the audio engine and scheduler, saveRecordFile
 * reading a record from a buffer and calling its handler at once, and how startRecord picks the
 * file createSendBuffer packs.
 */
#include <gtest/gtest.h>

#include <string>

#include "LuaEngine.h"
#include "Mp3TestFrames.h"
#include "TestDir.h"
#include "audio/AudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Director.h"
#include "base/Scheduler.h"
#include "lua_custom_modules.h"
#include "lua_module_register.h"

extern "C" {
#include "lauxlib.h"
}

using cocos2d::experimental::AudioEngine;

namespace {

// The client's registration as the launch runs it, on a fresh Lua engine; the folders of the recorder
// in a test folder.
class AudioRecorderLuaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Destroying first makes each test start from a new engine instead of one left by an
        // earlier test.
        cocos2d::LuaEngine::destroyInstance();
        stack = cocos2d::LuaEngine::getInstance()->getLuaStack();
        L = stack->getLuaState();
        lua_getfield(L, LUA_GLOBALSINDEX, "_G");
        lua_module_register(L);
        registerCustomLuaModules();
        // Clears whatever the registrations left, including the pushed _G, before the fixture puts
        // dir in place.
        lua_settop(L, 0);
        lua_pushstring(L, dir.path().c_str());
        lua_setglobal(L, "dir");
        ASSERT_EQ(run("AudioRecorder:getInstance():init(dir .. '/record', dir .. '/save')"), "");
    }
    void TearDown() override {
        AudioEngine::uncacheAll();
        cocos2d::LuaEngine::destroyInstance();
        // Clearing the autorelease pool releases objects created during the test, such as buffers
        // made with CCmd_Data:create.
        cocos2d::AutoreleasePool::getInstance()->clear();
    }

    // Runs code; its error message, or "" when it ran.
    std::string run(const std::string& code) {
        std::string message;
        // A load or run failure leaves its message at the top of the stack.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0)
            message = lua_tostring(L, -1);
        lua_settop(L, 0);
        return message;
    }

    // The global name as text (tostring).
    std::string global(const char* name) {
        // Going through tostring turns numbers, booleans and nil into text, so an unset global
        // reads as "nil".
        lua_getglobal(L, "tostring");
        lua_getglobal(L, name);
        lua_call(L, 1, 1);
        size_t length = 0;
        const char* text = lua_tolstring(L, -1, &length);
        // The length is kept, so bytes of zero in the value survive, as the send-buffer checks
        // need.
        std::string value(text, length);
        lua_settop(L, 0);
        return value;
    }

    TestDir dir;
    cocos2d::LuaStack* stack = nullptr;
    lua_State* L = nullptr;
};

} // namespace

// The end of playback reaches the script's handler with exactly the audio id and the file's path.
TEST_F(AudioRecorderLuaTest, FinishCallbackThroughTheAudioEngine) {
    dir.write("save/audio1.mp3", mp3Frames128k(20)); // 0.52 s
    const std::string path = dir.file("save/audio1.mp3");
    const int id = AudioEngine::play2d(path);
    ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    lua_pushinteger(L, id);
    lua_setglobal(L, "id");
    ASSERT_EQ(run("calls = 0\n"
                  "AudioRecorder:getInstance():setFinishCallBack(id, function(...)\n"
                  "  calls = calls + 1; count = select('#', ...); gotId, gotPath = ...\n"
                  "end)"),
              "");
    auto* scheduler = cocos2d::Director::getInstance()->getScheduler();
    // Five updates add up to 0.5 s, short of the file's 0.52 s, so no call yet; the sixth reaches
    // 0.6 s and fires exactly once.
    for (int i = 0; i < 5; ++i)
        scheduler->update(0.1f);
    EXPECT_EQ(global("calls"), "0");
    scheduler->update(0.1f);
    EXPECT_EQ(global("calls"), "1");
    EXPECT_EQ(global("count"), "2");
    EXPECT_EQ(global("gotId"), std::to_string(id));
    EXPECT_EQ(global("gotPath"), path);
    // Later updates must not call the handler again.
    for (int i = 0; i < 10; ++i)
        scheduler->update(0.1f);
    EXPECT_EQ(global("calls"), "1");
}

TEST_F(AudioRecorderLuaTest, SaveRecordFileCallsTheHandlerAtOnce) {
    // The buffer holds 18 bytes: three 4-byte words, five voice bytes and one trailing byte left
    // unread by the save.
    ASSERT_EQ(run(R"lua(
        local r = AudioRecorder:getInstance()
        local cmd = CCmd_Data:create(18)
        cmd:pushdword(2147483648) cmd:pushdword(4294967295) cmd:pushdword(5) cmd:pushByteData("voice")
        cmd:pushbyte(1)
        cmd:resetread()
        results = select('#', r:saveRecordFile(cmd, function(a, b, path) gotA, gotB, gotPath = a, b, path end))
        position = cmd:getcurlen()
        local f = io.open(gotPath, "rb") content = f:read("*a") f:close()
        -- An incomplete record: no handler call.
        cmd:resetread()
        cmd:pushdword(1) cmd:pushdword(2) cmd:pushdword(100)
        cmd:resetread()
        r:saveRecordFile(cmd, function() error("called for an incomplete record") end)
        incompletePosition = cmd:getcurlen()
        -- Wrong calls do nothing.
        r:saveRecordFile(cmd)
        r:saveRecordFile(Integer64.new(5), function() error("called for another class") end)
        r:saveRecordFile(7, function() error("called for a number") end)
        AudioRecorder.saveRecordFile(nil, cmd, function() error("called without self") end)
        extra = select('#', AudioRecorder:getInstance(1))
        isUserdata = type(r) == "userdata" and getmetatable(r) == AudioRecorder
    )lua"),
              "");
    // a and b arrive as signed 32-bit integers.
    EXPECT_EQ(global("gotA"), "-2147483648");
    EXPECT_EQ(global("gotB"), "-1");
    EXPECT_EQ(global("gotPath").rfind(dir.file("save") + "/audio", 0), 0u);
    EXPECT_EQ(global("content"), "voice");
    // 17 is three 4-byte words plus the five voice bytes, so the read stops before the trailing
    // byte.
    EXPECT_EQ(global("position"), "17");
    EXPECT_EQ(global("results"), "0");
    EXPECT_EQ(global("incompletePosition"), "12");
    // getInstance with an extra argument returns nothing.
    EXPECT_EQ(global("extra"), "0");
    EXPECT_EQ(global("isUserdata"), "true");
}

TEST_F(AudioRecorderLuaTest, StartRecordChoosesTheFileThatCreateSendBufferPacks) {
    // record.mp3 is the file used when startRecord gets no name.
    dir.write("record/record.mp3", "default");
    dir.write("record/mine.mp3", "mine");
    ASSERT_EQ(run(R"lua(
        local r = AudioRecorder:getInstance()
        r:startRecord()
        default = r:createSendBuffer():getByteData()
        r:startRecord("mine.mp3")
        local buffer = r:createSendBuffer()
        mine = buffer:getByteData()
        isBuffer = getmetatable(buffer) == CCmd_Data
        r:startRecord("a", "b") -- a wrong count keeps the name
        again = r:createSendBuffer():getByteData()
        r:startRecord("missing.mp3")
        missing = select('#', r:createSendBuffer())
        r:endRecord()
    )lua"),
              "");
    // A zero word, the length 7 as four little-endian bytes, then the file's content: 8 + 7 = 15
    // bytes.
    EXPECT_EQ(global("default"), std::string("\0\0\0\0\7\0\0\0default", 15));
    EXPECT_EQ(global("mine"), std::string("\0\0\0\0\4\0\0\0mine", 12));
    EXPECT_EQ(global("isBuffer"), "true");
    EXPECT_EQ(global("again"), global("mine"));
    // With no such file createSendBuffer returns nothing to the script.
    EXPECT_EQ(global("missing"), "0");
}
