#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FailingWrites.h"
#include "LogAsset.h"
#include "LogTestSupport.h"
#include "TestDir.h"

namespace {

namespace fs = std::filesystem;

// True while a log file under root of at least armed bytes is being rewritten: its temporary file is
// there, or it is shorter than it was (a rewrite in place that has emptied it and not yet refilled it).
// longest keeps each file's longest size seen.
bool rewriting(const std::string& root, uintmax_t armed, std::map<std::string, uintmax_t>* longest) {
    std::error_code ec;
    for (const std::string& path : logFiles(root)) {
        const uintmax_t size = fs::file_size(path, ec);
        if (ec) continue;
        uintmax_t& seen = (*longest)[path];
        if (seen >= armed && (size < seen || fs::exists(path + ".writing", ec))) return true;
        if (size > seen) seen = size;
    }
    return false;
}

// A client killed while it rewrites its log (50 entries of about 1 KB a frame, as a busy script
// logs) leaves every log file whole: each still parses as the array it was before that rewrite.
// Each kill comes in the middle of a rewrite, the moment a rewrite in place would leave the file cut.
TEST(LogAssetExit, AKillInTheMiddleOfARewriteLeavesEveryLogFileWhole) {
    TestDir dir;
    const std::string root = dir.path();
    const std::string padding(1000, 'p');
    for (int kill = 0; kill < 12; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LogAsset* log = LogAsset::getInstance();
            log->init(root, true, false);
            for (long n = 0;; ++n) {
                log->logData("{\"n\":" + std::to_string(n) + ",\"pad\":\"" + padding + "\"}", false);
                if (n % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(16));
            }
        }
        // The kill waits for a file of a megabyte or more, whose rewrite takes long enough to be seen.
        std::map<std::string, uintmax_t> longest;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool caught = false;
        while (!caught && std::chrono::steady_clock::now() < deadline)
            caught = rewriting(root, 1 << 20, &longest);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(caught) << "no rewrite was seen within a minute";
        for (const std::string& path : logFiles(root)) {
            const std::string bytes = FileBytes(path);
            rapidjson::Document array;
            array.Parse(bytes.data(), bytes.size());
            ASSERT_TRUE(!array.HasParseError() && array.IsArray() && !array.Empty())
                << "kill " << kill << ": " << path << " holds " << bytes.size() << " bytes that are no array";
        }
    }
    // A temporary file left by a kill is taken over by the next rewrite of its file: at most one
    // beside each log file.
    EXPECT_LE(TemporaryFilesLeft(root).size(), logFiles(root).size());
}

// A quit whose wait for the writer ends first says on the error output how many entries it leaves
// unwritten. The writer is held in its read of the minute's file, a pipe that nobody writes.
TEST(LogAssetExit, AQuitThatCannotWaitSaysHowManyEntriesAreNotWritten) {
    TestDir dir;
    ASSERT_FALSE(logFilesAsPipes(dir.path()).empty());
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(output[1], STDERR_FILENO);
        close(output[0]);
        LogAsset* log = LogAsset::getInstance();
        log->init(dir.path(), true, false);
        for (int i = 0; i < 5; ++i)
            log->logData(std::to_string(i), false);
        std::exit(0);
    }
    close(output[1]);
    std::string said;
    char chunk[256];
    ssize_t got = 0;
    while ((got = read(output[0], chunk, sizeof chunk)) > 0)
        said.append(chunk, static_cast<size_t>(got));
    close(output[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, "LogAsset: 5 log entries were not written before the exit\n");
}

} // namespace
#endif
