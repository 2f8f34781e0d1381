/*
 * Drives CClientKernel, the per-frame bridge, against the process-wide kernel from GetTulvanKernel
 * and the LuaEngine's Lua state. The suite registers the script bindings once. Each test defines
 * the Lua functions onCmd and onAsset, turns them into handler ids with toluafix_ref_function, and
 * posts messages carrying those ids through PushMessage. Each PumpKernel call takes at most one
 * waiting message to its handler through the caller set with SetHandlerCaller. The handlers record
 * what they get in the Lua table calls, which Calls reads and empties.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CClientKernel.h"
#include "KernelInterfaces.h"
#include "KernelMessage.h"
#include "LuaEngine.h"
#include "base/AutoreleasePool.h"
#include "lua_client_kernel.h"
#include "lua_client_socket.h"
#include "lua_cmd_data.h"
#include "lua_integer64.h"
#include "lua_module_register.h"
#include "tolua_fix.h"

using cocos2d::LuaEngine;

namespace {

// The bridge against a real Lua state: messages posted to the process's kernel reach Lua handlers.
class ClientKernel : public ::testing::Test {
  protected:
    // _G is pushed for the registration calls and popped afterwards, leaving the stack as it was.
    static void SetUpTestSuite() {
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getfield(L, LUA_GLOBALSINDEX, "_G");
        lua_module_register(L);
        registerCCmdDataClass(L);
        registerInteger64Class(L);
        registerClientSocketClass(L);
        lua_pop(L, 1);
    }

    // Runs once after the last test and empties the pool before the engine is destroyed.
    static void TearDownTestSuite() {
        cocos2d::AutoreleasePool::getInstance()->clear();
        LuaEngine::destroyInstance();
    }

    void SetUp() override {
        m_bridge.SetHandlerCaller(luaKernelHandlerCaller());
        // onCmd turns the buffer's bytes into hex and then reads one byte. readbyte is wrapped in
        // parentheses so only its first result reaches tostring, which shows nil when nothing is
        // left to read.
        ASSERT_EQ(Run(R"(
            calls = {}
            function onCmd(data)
                local hex = data:getByteData():gsub(".", function(c) return string.format("%02X", c:byte()) end)
                calls[#calls + 1] = string.format("%d,%d len=%d cur=%d bytes=%s read=%s", data:getmain(),
                    data:getsub(), data:getlen(), data:getcurlen(), hex, tostring((data:readbyte())))
            end
            function onAsset(a, b) calls[#calls + 1] = string.format("%s %s", tostring(a), tostring(b)) end
        )"),
                  0);
        // Handler ids are made fresh in each test because the download, extraction and socket
        // tests release them.
        m_cmdHandler = Handler("onCmd");
        m_assetHandler = Handler("onAsset");
        // Nothing else waits in the process's kernel.
        while (Calls() != "")
            Drain();
    }

    void TearDown() override { cocos2d::AutoreleasePool::getInstance()->clear(); }

    // executeString returns 0 on success, which the tests assert.
    static int Run(const char* code) { return LuaEngine::getInstance()->executeString(code); }

    static int Handler(const char* name) {
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getglobal(L, name);
        // Refs the function on top of the stack and returns its id; the pop then removes the
        // global pushed just before.
        int id = toluafix_ref_function(L, -1, 0);
        lua_pop(L, 1);
        return id;
    }

    // The calls so far, one per line; the list is emptied.
    static std::string Calls() {
        Run("result = table.concat(calls, '\\n'); calls = {}");
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getglobal(L, "result");
        // lua_tostring gives null when result is neither a string nor a number, and that case
        // becomes "".
        std::string text = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return text;
    }

    // How many handler ids the Lua state holds.
    static int HandlerCount() {
        // Counts the entries in the registry table that maps toluafix ids to functions.
        Run("local n = 0 for _ in pairs(debug.getregistry().toluafix_refid_function_mapping) do n = n + 1 end "
            "result = n");
        lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
        lua_getglobal(L, "result");
        const int count = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        return count;
    }

    void Drain() {
        // Sixteen pumps, one message each, empty up to 16 waiting messages.
        for (int i = 0; i < 16; ++i)
            m_bridge.PumpKernel(0);
    }

    // A fresh bridge per test; the kernel it pumps is shared by the whole process.
    CClientKernel m_bridge;
    int m_cmdHandler = 0;
    int m_assetHandler = 0;
};

TEST_F(ClientKernel, EveryKindReachesItsHandler) {
    ITulvanKernel* kernel = GetTulvanKernel();
    ASSERT_NE(kernel, nullptr);
    const uint8_t body[6] = {1, 2, 3, 4, 5, 6};
    struct Case {
        uint16_t kind, mainCmd, subCmd;
        const void* data;
        uint16_t length;
        bool asset;
        const char* expected;
    };
    // Connected, closed and status messages reach the command handler as 0,1, 0,3 and 0,2,
    // whatever main and sub were posted. Status carries the posted main as a two-byte
    // little-endian payload, 0x1234 as bytes 34 12, so the first readbyte gives 0x34 = 52. Data
    // keeps its main, sub and body, and kinds 7 and 0 call nothing.
    const Case cases[] = {
        {kMsgSocketConnected, 0, 0, nullptr, 0, false, "0,1 len=0 cur=0 bytes= read=nil"},
        {kMsgSocketData, 7, 8, body, 6, false, "7,8 len=6 cur=0 bytes=010203040506 read=1"},
        {kMsgSocketData, 9, 10, nullptr, 0, false, "9,10 len=0 cur=0 bytes= read=nil"},
        {kMsgSocketClosed, 5, 5, nullptr, 0, false, "0,3 len=0 cur=0 bytes= read=nil"},
        {kMsgSocketStatus, 0x1234, 0, nullptr, 0, false, "0,2 len=2 cur=0 bytes=3412 read=52"},
        // A progress report keeps the asset's handler; the extraction's one message is its last.
        {kMsgDownload, 1, 50, nullptr, 0, true, "1 50"},
        {kMsgUnzip, uint16_t(-1), 0, nullptr, 0, true, "65535 0"},
        {7, 1, 1, nullptr, 0, false, ""},
        {0, 1, 1, nullptr, 0, false, ""},
    };
    for (const Case& c : cases) {
        kernel->PushMessage(c.kind, uint32_t(c.asset ? m_assetHandler : m_cmdHandler), c.mainCmd, c.subCmd,
                            c.data, c.length);
        // One pump per case delivers that case's message, so Calls holds only its line.
        m_bridge.PumpKernel(0);
        EXPECT_EQ(Calls(), c.expected) << "kind " << c.kind;
    }
}

TEST_F(ClientKernel, OneMessagePerFrameAndUnknownHandlersAreSkipped) {
    ITulvanKernel* kernel = GetTulvanKernel();
    // Four messages go one per pump. The first two carry id 0 and an id never issued, so the three
    // pumps produce only the 1,2 call, and 1,3 waits for the fourth pump.
    kernel->PushMessage(kMsgSocketData, 0, 1, 1, nullptr, 0);
    kernel->PushMessage(kMsgSocketData, 999999, 1, 1, nullptr, 0);
    kernel->PushMessage(kMsgSocketData, uint32_t(m_cmdHandler), 1, 2, nullptr, 0);
    kernel->PushMessage(kMsgSocketData, uint32_t(m_cmdHandler), 1, 3, nullptr, 0);
    for (int frame = 0; frame < 3; ++frame)
        m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "1,2 len=0 cur=0 bytes= read=nil") << "id 0 and an unknown id call nothing";
    m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "1,3 len=0 cur=0 bytes= read=nil");
    EXPECT_TRUE(m_bridge.IsReady());
}

TEST_F(ClientKernel, DownloadHandlerIsReleasedAfterItsFinalReport) {
    ITulvanKernel* kernel = GetTulvanKernel();
    const uint32_t id = uint32_t(m_assetHandler);
    kernel->PushMessage(kMsgDownload, id, 1, 50, nullptr, 0);
    m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "1 50") << "progress keeps the handler";
    kernel->PushMessage(kMsgDownload, id, 7, 93, nullptr, 0);
    m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "7 93");
    // Calls stays empty because by this message the id no longer names a function, and the
    // registry lookup below confirms it.
    kernel->PushMessage(kMsgDownload, id, 1, 2, nullptr, 0);
    m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "") << "after the final report the id names no function";
    lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    toluafix_get_function_by_refid(L, m_assetHandler);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

// An extraction reports once: its handler id is released after the call; a download's is not
// released by a progress message.
TEST_F(ClientKernel, ExtractionHandlerIsReleasedAfterItsMessage) {
    ITulvanKernel* kernel = GetTulvanKernel();
    lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    // A download progress message comes first, to show it does not release the id that the
    // extraction message then uses.
    kernel->PushMessage(kMsgDownload, uint32_t(m_assetHandler), 2, 50, nullptr, 0);
    m_bridge.PumpKernel(0);
    kernel->PushMessage(kMsgUnzip, uint32_t(m_assetHandler), 1, 0, nullptr, 0);
    m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "2 50\n1 0");
    // The lookup pushes nil for a released id; the pop keeps the stack balanced.
    toluafix_get_function_by_refid(L, m_assetHandler);
    EXPECT_TRUE(lua_isnil(L, -1)) << "the handler id still names its function";
    lua_pop(L, 1);
    kernel->PushMessage(kMsgUnzip, uint32_t(m_assetHandler), 1, 0, nullptr, 0);
    m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "") << "a released id calls nothing";
}

// A socket service's note after its last event lets its handler go: the events before the note reach
// the handler, nothing reaches it afterwards.
TEST_F(ClientKernel, SocketHandlerIsReleasedByItsDoneNote) {
    ITulvanKernel* kernel = GetTulvanKernel();
    const uint32_t id = uint32_t(m_cmdHandler);
    kernel->PushMessage(kMsgSocketData, id, 4, 5, nullptr, 0);
    // All three messages are queued before any pump, so the note takes effect between the two data
    // messages in queue order.
    kernel->PushMessage(kMsgHandlerDone, id, 0, 0, nullptr, 0);
    kernel->PushMessage(kMsgSocketData, id, 4, 6, nullptr, 0);
    for (int frame = 0; frame < 3; ++frame)
        m_bridge.PumpKernel(0);
    EXPECT_EQ(Calls(), "4,5 len=0 cur=0 bytes= read=nil") << "the note calls nothing, and nothing follows it";
    lua_State* L = LuaEngine::getInstance()->getLuaStack()->getLuaState();
    toluafix_get_function_by_refid(L, m_cmdHandler);
    EXPECT_TRUE(lua_isnil(L, -1)) << "the handler id still names its function";
    lua_pop(L, 1);
}

// The kernel's log lines, to see a service reach the release list.
struct LogLines : ILog {
    // Collects each line the kernel logs so the test can count particular lines.
    void Log(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// The script's reference is given up once: further closes in the same frame leave the autorelease
// pool's reference alone (ASan reports the pool's release of a freed wrapper otherwise). A wrapper
// that never connected hands its service to the kernel when it goes, so the service is destroyed.
TEST_F(ClientKernel, ScriptSocketReleasesOnceAndFreesANeverConnectedService) {
    const char* const sequences[] = {
        "s:closeSocket(); s:closeSocket()",
        "s:relaseSocket(); s:closeSocket()",
        "s:closeSocket(); s:relaseSocket()",
        "s:relaseSocket(); s:relaseSocket()",
        "s:closeSocket()",
    };
    LogLines log;
    GetTulvanKernel()->SetLog(&log);
    for (const char* sequence : sequences) {
        log.lines.clear();
        // The count is taken before createSocket, whose Lua callback adds a handler id that must
        // be gone again by the end.
        const int handlers = HandlerCount();
        std::string code = std::string("local s = CClientSocket:createSocket(function() end); ") + sequence;
        EXPECT_EQ(Run(code.c_str()), 0) << sequence;
        // Clearing the pool here is where a second release of the wrapper would show.
        cocos2d::AutoreleasePool::getInstance()->clear();
        // Exactly one "m_pCashList push_back" line must appear: the service is queued once,
        // whichever close calls ran.
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "m_pCashList push_back"), 1) << sequence;
        // The next frame's pump is where the queued service is expected to go.
        m_bridge.PumpKernel(0);
        EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "didnot delete cash"), 0)
            << sequence << ": the service is destroyed on the next frame";
        EXPECT_EQ(HandlerCount(), handlers) << sequence << ": the socket's handler is let go with its service";
    }
    // The log is a local, so it is detached before it goes out of scope.
    GetTulvanKernel()->SetLog(nullptr);
}

} // namespace
