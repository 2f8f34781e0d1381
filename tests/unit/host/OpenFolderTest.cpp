#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "PublishedFile.h"
#include "TestEnv.h"
#include "TestDir.h"
#include "lua_host_globals.h"
#include "os.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

// Each argument reaches the program exactly as given: nothing splits, joins, unquotes or runs it (on
// Windows the one command line is quoted for CommandLineToArgvW's rules).
TEST(HostStartProcess, ArgumentsArriveExactlyAsGiven) {
    TestDir dir;
    const std::string seen = dir.file("seen.txt");
    const std::vector<std::string> args = {
        "plain", "", "two words", "tab\there", "\"quoted\"", "a\"b", "back\\slash", "trailing\\",
        "two trailing\\\\", "\\\"", "slashes before quote\\\\\"x", "&|<>^%PATH%", "$(id) `id` ;", "'single'",
        "\xE4\xB8\xAD\xE6\x96\x87", "C:\\Program Files\\x\\"};
    std::vector<std::string> command = {std::string(TEST_BINARY_DIR) + "/bin/argv_echo", seen};
    command.insert(command.end(), args.begin(), args.end());
    ASSERT_TRUE(os::startProcess(command));
    const std::optional<std::string> seenText = AwaitFile(seen);
    ASSERT_TRUE(seenText) << "the program was not started";
    std::string expected = std::to_string(args.size()) + "\n";
    for (const std::string& arg : args)
        expected += arg + "\n";
    EXPECT_EQ(*seenText, expected);
    EXPECT_FALSE(os::startProcess({"no-such-program-here"}));
    EXPECT_FALSE(os::startProcess({}));
}

#ifdef _WIN32
// A quote cannot be part of a program's name there; one that has one is refused, not re-split.
TEST(HostStartProcess, AProgramNameWithAQuoteIsRefused) {
    EXPECT_FALSE(os::startProcess({std::string(TEST_BINARY_DIR) + "/bin/argv_echo\" x", "y"}));
}
#else
size_t threadCount() {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++n;
    }
    return n;
}

// A started program is handed off (init reaps it): no thread of ours waits on it, so none is left
// running at exit; a program that is not there is reported.
TEST(HostStartProcess, ProgramIsHandedOffWithoutAWaitingThread) {
    const size_t before = threadCount();
    EXPECT_TRUE(os::startProcess({"sh", "-c", "exec sleep 2 >/dev/null 2>&1 </dev/null"}));
    EXPECT_EQ(threadCount(), before);
}

// onUpDateBaseApp hands the folder to the file manager as one argument: a name that a shell would
// split or run (spaces, ";", "$(...)", quotes) must arrive unchanged.
TEST(HostOpenFolder, PathReachesTheFileManagerAsOneArgument) {
    TestDir dir;
    // A stand-in file manager, first on PATH, that writes what it was given.
    const std::string seen = dir.file("seen.txt");
    dir.write("bin/xdg-open", "#!/bin/sh\n{ echo \"$#\"; printf '%s\\n' \"$1\"; } > \"" + seen + ".part\" && mv \"" +
                                  seen + ".part\" \"" + seen + "\"\n");
    std::filesystem::permissions(dir.file("bin/xdg-open"), std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    const std::string savedPath = oldPath ? oldPath : "";
    SetTestEnv("PATH", (dir.file("bin") + ":" + savedPath));

    const std::string folder = dir.file("base app; touch pwned $(id) 'q\"");
    lua_State* L = luaL_newstate();
    lua_register(L, "onUpDateBaseApp", lua_host_onUpDateBaseApp);
    lua_pushstring(L, folder.c_str());
    lua_setglobal(L, "folder");
    ASSERT_EQ(luaL_dostring(L, "return onUpDateBaseApp(folder)"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
    SetTestEnv("PATH", savedPath);

    const std::optional<std::string> seenText = AwaitFile(seen);
    ASSERT_TRUE(seenText) << "the file manager was not started";
    EXPECT_EQ(*seenText, "1\n" + folder + "\n");
}
#endif

} // namespace
