#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TestDir.h"
#include "TestEnv.h"
#include "TestGameServer.h"

namespace {

// Runs the real client headless on a project folder and returns its exit code (-1 when it did not exit).
int runClient(const std::vector<std::string>& options) {
#ifdef _WIN32
    // bin/client beside it is the launcher that runs the program under Wine for scripts.
    std::vector<std::string> args = {std::string(TEST_BINARY_DIR) + "/bin/client.exe"};
#else
    std::vector<std::string> args = {std::string(TEST_BINARY_DIR) + "/bin/client"};
#endif
    args.insert(args.end(), options.begin(), options.end());
    SetTestEnv("CLIENT_HEADLESS", "1");
    return RunProgram(args);
}

// Writes a project with mainLua as its first script (none when empty) into folder and gives its path.
std::string makeProject(const TestDir& folder, const std::string& mainLua) {
    folder.write("config.json", R"({"init_cfg": {"name": "Process", "width": 320, "height": 240}})");
    if (!mainLua.empty()) folder.write("base/src/main.lua", mainLua);
    return folder.path();
}

} // namespace

TEST(ClientProcess, ScriptThatEndsTheDirectorExitsWithZero) {
    TestDir projectFolder;
    std::string project = makeProject(projectFolder, "cc.Director:getInstance():endToLua()");
    EXPECT_EQ(runClient({"-workdir", project, "-writable-path", project + "/w"}), 0);
}

#ifdef _WIN32
// An argument holding an unpaired UTF-16 surrogate has no UTF-8 form: the launch ends with exit code
// 1, although the settings would skip that argument and the same launch with a whole character runs.
TEST(ClientProcess, ArgumentThatIsNotUnicodeEndsTheLaunch) {
    TestDir projectFolder;
    const std::string project = makeProject(projectFolder, "cc.Director:getInstance():endToLua()");
    std::vector<std::wstring> args;
    for (const std::string& arg : {std::string(TEST_BINARY_DIR) + "/bin/client.exe", std::string("-workdir"),
                                   project, std::string("-writable-path"), project + "/w"})
        args.push_back(std::filesystem::u8path(arg).wstring());
    SetTestEnv("CLIENT_HEADLESS", "1");
    const struct {
        const char* what;
        const wchar_t* extra;
        int expected;
    } cases[] = {{"a whole character", L"\x6E38", 0},
                 {"a lone high surrogate", L"\xD800", 1},
                 {"a lone low surrogate between letters", L"x\xDC00y", 1}};
    for (const auto& c : cases) {
        std::vector<std::wstring> line = args;
        line.push_back(c.extra);
        EXPECT_EQ(RunProgramWide(line), c.expected) << c.what;
    }
}
#endif

TEST(ClientProcess, FailingOrMissingFirstScriptGivesNonZeroExitCode) {
    TestDir failingFolder;
    std::string failing = makeProject(failingFolder, "error('first script fails')");
    EXPECT_NE(runClient({"-workdir", failing}), 0);
    TestDir syntaxFolder;
    std::string syntax = makeProject(syntaxFolder, "this is not lua");
    EXPECT_NE(runClient({"-workdir", syntax}), 0);
    TestDir missingFolder;
    std::string missing = makeProject(missingFolder, "");
    EXPECT_NE(runClient({"-workdir", missing}), 0);
}

// A scheduled function that raises reaches "g_LuaErrorHandle" through the engine's error event: true
// runs the game on (it ends itself with 0 once the handler has run), false or no handler ends it with
// exit code 1. A game that neither ends nor hears of the error exits with 7 after 60 frames.
TEST(ClientProcess, ErrorInAScheduledFunctionReachesTheErrorHandler) {
    const std::string body = R"(
        local scheduler = cc.Director:getInstance():getScheduler()
        local raised = false
        local entry
        entry = scheduler:scheduleScriptFunc(function()
            scheduler:unscheduleScriptEntry(entry)
            raised = true
            error("raised on purpose")
        end, 0, false)
        local frames = 0
        scheduler:scheduleScriptFunc(function()
            frames = frames + 1
            if raised and handled and frames > 3 then cc.Director:getInstance():endToLua() end
            if frames > 60 then os.exit(7) end
        end, 0, false)
    )";
    const struct {
        const char* handler;
        int expected;
    } cases[] = {
        {"function g_LuaErrorHandle() handled = true return true end", 0},
        {"function g_LuaErrorHandle() handled = true return false end", 1},
        {"-- no handler", 1},
    };
    for (const auto& c : cases) {
        TestDir folder;
        std::string project = makeProject(folder, std::string(c.handler) + "\n" + body);
        EXPECT_EQ(runClient({"-workdir", project, "-writable-path", project + "/w"}), c.expected) << c.handler;
    }
}

TEST(ClientProcess, DebugLogFileCollectsTheEngineLog) {
    TestDir projectFolder;
    std::string project =
        makeProject(projectFolder, "print('from the script') cc.Director:getInstance():endToLua()");
    ASSERT_EQ(runClient({"-workdir", project, "-write-debug-log", "run.log"}), 0);
    std::string log = projectFolder.read("run.log");
    log.erase(std::remove(log.begin(), log.end(), '\r'), log.end()); // Windows' text mode writes "\r\n"
    EXPECT_NE(log.find("from the script\n"), std::string::npos) << log;
}

// A quit with a connection open, a threaded path load running and a started child process alive
// ends every worker first: the client exits with 0 at once, with nothing for the sanitizers to report
// (they change the exit code when they do), and the child lives on.
TEST(ClientExitThreaded, QuitWithConnectionPathLoadAndChildAliveIsClean) {
#ifdef _WIN32
    GTEST_SKIP() << "the started child is a POSIX shell stand-in for the file manager, found through PATH";
#endif
    TestGameServer server;
    TestDir folder;
    folder.write("bin/xdg-open", "#!/bin/sh\nexec >/dev/null 2>&1 </dev/null\necho started > \"$1/child.started\"\n"
                                 "exec sleep 20\n");
    std::filesystem::permissions(folder.file("bin/xdg-open"), std::filesystem::perms::owner_all);
    folder.write("paths/path.bin", std::string(12 * 64, '\0'));
    const std::string project = makeProject(folder, R"(
        local t = require("testlib")
        t.giveUpAfter(600, "no connection")
        local dir = os.getenv("TEST_EXIT_DIR")
        t.check(onUpDateBaseApp(dir) == true, "child started")
        local files = {}
        for i = 1, 50000 do files[i] = dir .. "/paths/path.bin" end
        game.NewPathManager:GetInstance():ThreadLoadMutiPhasePathFiles(files, function() end)
        local socket = CClientSocket:createSocket(function(data)
            if data:getmain() == 0 and data:getsub() == 1 then cc.Director:getInstance():endToLua() end
        end)
        t.check(socket:connectSocket("127.0.0.1", tonumber(os.getenv("TEST_GAME_PORT"))), "connect")
    )");
    const std::string path = std::string(getenv("PATH") ? getenv("PATH") : "");
    SetTestEnv("PATH", (folder.file("bin") + ":" + path));
    SetTestEnv("TEST_EXIT_DIR", folder.path());
    SetTestEnv("TEST_GAME_PORT", std::to_string(server.port()));
    const auto start = std::chrono::steady_clock::now();
    const int code = runClient({"-workdir", project, "-writable-path", project + "/w", "-first-search-path",
                                std::string(TEST_SOURCE_DIR) + "/scripts/common/"});
    const auto took = std::chrono::steady_clock::now() - start;
    SetTestEnv("PATH", path);
    EXPECT_EQ(code, 0);
    EXPECT_LT(took, std::chrono::seconds(30));
    EXPECT_TRUE(server.Accept(std::chrono::seconds(1))) << "the connection was open";
    EXPECT_TRUE(std::filesystem::exists(folder.file("child.started"))) << "the child was started";
}
