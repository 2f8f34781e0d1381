#ifndef _WIN32
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LogAsset.h"
#include "LogFile.h"
#include "LogTestSupport.h"
#include "TestDir.h"

namespace {

namespace fs = std::filesystem;

// Watches the log file of the current minute under root while a writer rewrites it, and tells when the
// writer is in the middle of a rewrite: the file is shorter than it was (a rewrite in place has emptied
// it), or the writer is writing the new content beside it. For that, once the file holds a quarter of a
// megabyte, the watch puts a pipe where the new content goes and reads from it: the writer's next
// rewrite fills the pipe and waits there, in the middle of its write, until the watch's owner kills it.
class RewriteWatch {
  public:
    explicit RewriteWatch(std::string root) : _root(std::move(root)) {}
    ~RewriteWatch() { disarm(); }
    RewriteWatch(const RewriteWatch&) = delete;
    RewriteWatch& operator=(const RewriteWatch&) = delete;

    bool inTheMiddle() {
        char byte = 0;
        if (_reader >= 0 && read(_reader, &byte, 1) == 1) return true;
        const std::string path = LogFile::folderFor(_root, os::localTimeNow()) + "/data.log";
        std::error_code ec;
        const uintmax_t size = fs::file_size(path, ec);
        if (ec) return false;
        uintmax_t& longest = _longest[path];
        if (size < longest) return true;
        longest = size;
        if (_armed != path && size >= kArmed) {
            disarm(); // a new minute, a new file
            if (mkfifo((path + ".writing").c_str(), 0600) == 0) {
                _armed = path;
                _reader = open((path + ".writing").c_str(), O_RDONLY | O_NONBLOCK);
            }
        }
        return false;
    }

  private:
    static constexpr uintmax_t kArmed = 256 * 1024;

    void disarm() {
        if (_reader >= 0) close(_reader);
        if (!_armed.empty()) unlink((_armed + ".writing").c_str());
        _reader = -1;
        _armed.clear();
    }

    std::string _root;
    std::map<std::string, uintmax_t> _longest;
    std::string _armed; // the log file whose new content goes into the pipe
    int _reader = -1;
};

// A client killed while it rewrites its log (50 entries of about 1 KB at a time, as a busy script
// logs in a frame) leaves every log file whole: each still parses as the array it was before that rewrite.
TEST(LogAssetExit, AKillInTheMiddleOfARewriteLeavesEveryLogFileWhole) {
    const std::string padding(1000, 'p');
    for (int kill = 0; kill < 6; ++kill) {
        TestDir dir;
        const std::string root = dir.path();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LogAsset* log = LogAsset::getInstance();
            log->init(root, true, false);
            // A frame's entries at a time, each batch written before the next (a writer that keeps up).
            for (long n = 0;; ++n) {
                log->logData("{\"n\":" + std::to_string(n) + ",\"pad\":\"" + padding + "\"}", false);
                if (n % 50 == 49) log->flush(std::chrono::seconds(60));
            }
        }
        bool caught = false;
        {
            RewriteWatch watch(root);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (!caught && std::chrono::steady_clock::now() < deadline)
                caught = watch.inTheMiddle();
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
        }
        ASSERT_TRUE(caught) << "no rewrite was seen within a minute";
        const std::vector<std::string> files = logFiles(root);
        ASSERT_FALSE(files.empty());
        for (const std::string& path : files) {
            const std::string bytes = FileBytes(path);
            rapidjson::Document array;
            array.Parse(bytes.data(), bytes.size());
            ASSERT_TRUE(!array.HasParseError() && array.IsArray() && !array.Empty())
                << "kill " << kill << ": " << path << " holds " << bytes.size() << " bytes that are no array";
        }
    }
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
