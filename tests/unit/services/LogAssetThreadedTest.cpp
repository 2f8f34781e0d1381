#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif
#include <rapidjson/document.h>

#include "HostTools.h"
#include "../lua/LuaTestSupport.h"
#include "LogAsset.h"
#include "LogTestSupport.h"
#include "lua_log_asset.h"

namespace {

// The Lua engine with LogAsset registered, and a log root of its own; logging is off again afterwards.
class LogAssetThreaded : public LuaEngineTest {
  protected:
    void SetUp() override {
        LuaEngineTest::SetUp();
        lua_getfield(L, LUA_GLOBALSINDEX, "_G");
        registerLogAssetClass(L);
        lua_pop(L, 1);
        root = logs.path();
        lua_pushstring(L, root.c_str());
        lua_setglobal(L, "root");
    }
    void TearDown() override {
        EXPECT_EQ(LogAsset::getInstance()->flush(std::chrono::seconds(60)), 0u);
        LogAsset::getInstance()->init("", false, false);
        LuaEngineTest::TearDown();
    }

    // The elements of every log file under the root, oldest minute first.
    std::vector<std::string> elements() {
        std::vector<std::string> all;
        for (const std::string& path : logFiles(root)) {
            const std::string bytes = FileBytes(path);
            rapidjson::Document array;
            array.Parse(bytes.data(), bytes.size());
            EXPECT_TRUE(!array.HasParseError() && array.IsArray()) << path;
            if (array.HasParseError() || !array.IsArray()) continue;
            for (const auto& element : array.GetArray())
                all.push_back(element.IsString()
                                  ? std::string("s:") + element.GetString()
                                  : std::to_string(element.IsNumber() ? element.GetInt() : -1));
        }
        return all;
    }

    TestDir logs;
    std::string root;
};

TEST_F(LogAssetThreaded, ABurstFromLuaWhileTheWriterRunsKeepsEveryEntryOnceAndInOrder) {
    SKIP_WITHOUT_HOST_TOOLS();
    // The indentation flips every thousand entries while the writer works: init takes the lock.
    ASSERT_EQ(run(R"lua(
        local log = LogAsset:getInstance()
        log:init(root, true)
        for i = 1, 10000 do
            log:logData(i)
            if i % 1000 == 0 then log:init(root, true, (i / 1000) % 2 == 1) end
        end
    )lua"),
              "");
    ASSERT_EQ(LogAsset::getInstance()->flush(std::chrono::seconds(60)), 0u);
    const std::vector<std::string> seen = elements();
    ASSERT_EQ(seen.size(), 10000u);
    for (int i = 1; i <= 10000; ++i)
        ASSERT_EQ(seen[i - 1], std::to_string(i)) << "entry " << i;

    // Each file holds the bytes that writing its entries one by one gives, in one of the two forms.
    for (const std::string& path : logFiles(root)) {
        const std::string bytes = FileBytes(path);
        rapidjson::Document array;
        array.Parse(bytes.data(), bytes.size());
        std::string compact = "[", pretty = "[\n";
        for (rapidjson::SizeType i = 0; i < array.Size(); ++i) {
            const std::string number = std::to_string(array[i].GetInt());
            compact += (i ? "," : "") + number;
            pretty += (i ? ",\n    " : "    ") + number;
        }
        compact += "]";
        pretty += "\n]";
        EXPECT_TRUE(bytes == compact || bytes == pretty) << path;
    }
    const std::vector<std::string> files = logFiles(root);
    EXPECT_EQ(pythonJson(files.back()).substr(0, 1), "[");
}

TEST_F(LogAssetThreaded, FlushRightAfterABurstFindsEverythingWritten) {
    LogAsset* log = LogAsset::getInstance();
    log->init(root, true, true);
    for (int i = 0; i < 2000; ++i)
        log->logData("entry " + std::to_string(i), i % 2 == 0);
    ASSERT_EQ(log->flush(std::chrono::seconds(60)), 0u);
    const std::regex stamp(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)");
    std::size_t count = 0;
    for (const std::string& path : logFiles(root)) {
        rapidjson::Document array;
        const std::string bytes = FileBytes(path);
        array.Parse(bytes.data(), bytes.size());
        ASSERT_TRUE(array.IsArray());
        for (const auto& element : array.GetArray()) {
            const bool timed = count % 2 == 0;
            const std::string expected = "entry " + std::to_string(count++);
            if (timed) {
                ASSERT_TRUE(element.IsObject());
                auto member = element.MemberBegin();
                EXPECT_STREQ(member->name.GetString(), "logtime");
                EXPECT_TRUE(std::regex_match(member->value.GetString(), stamp));
                ++member;
                EXPECT_STREQ(member->name.GetString(), "logdata");
                EXPECT_EQ(member->value.GetString(), expected);
            } else {
                EXPECT_EQ(element.GetString(), expected);
            }
        }
    }
    EXPECT_EQ(count, 2000u);
    EXPECT_GT(log->bytesWritten(), 0u);
}

TEST_F(LogAssetThreaded, LuaCallsFollowTheirArgumentCounts) {
    SKIP_WITHOUT_HOST_TOOLS();
    ASSERT_EQ(run(R"lua(
        local log = LogAsset:getInstance()
        assert(log == LogAsset:getInstance(), "one instance")
        assert(tolua.type(log) == "cc.LogAsset")
        assert(select("#", LogAsset:getInstance(1)) == 0)
        assert(select("#", LogAsset.getInstance()) == 0)
        -- Before logging is on nothing is queued.
        log:logData("before init")
        assert(select("#", log:init(root, true)) == 0)
        assert(select("#", log:logData("plain")) == 0)
        log:logData("timed", 1)
        log:logData(42, false)
        log:logData()                      -- wrong count: nothing
        log:logData("a", true, "extra")    -- wrong count: nothing
        LogAsset.logData("not a userdata") -- no object: nothing
        LogAsset.init(root, false)         -- no object: logging stays on
        log:logData("still on")
    )lua"),
              "");
    // Queued entries go to the root that holds when they are written: let them land first.
    ASSERT_EQ(LogAsset::getInstance()->flush(std::chrono::seconds(60)), 0u);
    ASSERT_EQ(run(R"lua(
        local log = LogAsset:getInstance()
        log:init(root)                     -- wrong count: off, root ""
        log:logData("off")
    )lua"),
              "");
    ASSERT_EQ(LogAsset::getInstance()->flush(std::chrono::seconds(60)), 0u);
    const std::vector<std::string> files = logFiles(root);
    ASSERT_FALSE(files.empty());
    // One array of the elements of every file (the entries may straddle a minute).
    std::string all;
    for (const std::string& path : files) {
        const std::string array = pythonJson(path);
        ASSERT_GE(array.size(), 2u) << path;
        all += (all.empty() ? "[" : ",") + array.substr(1, array.size() - 2);
    }
    all += "]";
    EXPECT_TRUE(std::regex_match(
        all, std::regex(R"(\["plain",\{"logtime":"[0-9/ :]+","logdata":"timed"\},42,"still on"\])")))
        << all;
}

TEST_F(LogAssetThreaded, LoggingOffCreatesNoFolder) {
    ASSERT_EQ(run(R"lua(
        local log = LogAsset:getInstance()
        log:init(root, false, true)
        log:logData("nothing")
        log:init(root, true, false)
        log:init(root, nil)
        log:logData("nothing either")
    )lua"),
              "");
    ASSERT_EQ(LogAsset::getInstance()->flush(std::chrono::seconds(60)), 0u);
    EXPECT_FALSE(std::filesystem::exists(root + "/log"));
}

#ifndef _WIN32
// A flush whose bound ends first gives how many entries are not written yet (what the exit reports),
// and one that sees them all written gives 0. The writer is held in its read of the minute's file, a
// pipe, until the test writes an empty array into it.
TEST_F(LogAssetThreaded, AFlushCutShortCountsTheEntriesNotWritten) {
    const std::vector<std::string> pipes = logFilesAsPipes(root);
    ASSERT_FALSE(pipes.empty());
    LogAsset* log = LogAsset::getInstance();
    log->init(root, true, false);
    constexpr size_t kEntries = 1000;
    for (size_t i = 0; i < kEntries; ++i)
        log->logData(std::to_string(i), false);
    EXPECT_EQ(log->flush(std::chrono::milliseconds(100)), kEntries);
    size_t unwritten = kEntries;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (unwritten > 0 && std::chrono::steady_clock::now() < deadline) {
        for (const std::string& pipe : pipes) {
            // Opens only while the writer reads the pipe; the pipe, not the file put in its place.
            const int fd = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            struct stat kind {};
            if (fd < 0) continue;
            if (fstat(fd, &kind) == 0 && S_ISFIFO(kind.st_mode)) {
                EXPECT_EQ(write(fd, "[]", 2), 2);
            }
            close(fd);
        }
        unwritten = log->flush(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(unwritten, 0u);
    for (const std::string& pipe : pipes)
        if (std::filesystem::is_fifo(pipe)) std::filesystem::remove(pipe);
    EXPECT_EQ(elements().size(), kEntries);
}
#endif

} // namespace
