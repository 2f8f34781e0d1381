#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "TestDir.h"
#include "lua_host_globals.h"
#include "os.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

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
    EXPECT_FALSE(os::startProcess({"no-such-program-here"}));
    EXPECT_FALSE(os::startProcess({}));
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
    ::setenv("PATH", (dir.file("bin") + ":" + savedPath).c_str(), 1);

    const std::string folder = dir.file("base app; touch pwned $(id) 'q\"");
    lua_State* L = luaL_newstate();
    lua_register(L, "onUpDateBaseApp", lua_host_onUpDateBaseApp);
    lua_pushstring(L, folder.c_str());
    lua_setglobal(L, "folder");
    ASSERT_EQ(luaL_dostring(L, "return onUpDateBaseApp(folder)"), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_close(L);
    ::setenv("PATH", savedPath.c_str(), 1);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(seen) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(std::filesystem::exists(seen)) << "the file manager was not started";
    EXPECT_EQ(dir.read("seen.txt"), "1\n" + folder + "\n");
}

} // namespace
