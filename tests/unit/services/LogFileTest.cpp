#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FailingWrites.h"
#include "HostTools.h"
#include "LogFile.h"
#include "LogTestSupport.h"
#include "TestDir.h"

namespace {

const os::LocalTime kMoment{2024, 3, 5, 7, 8, 9};

// Writes the entries one at a time into a new file of the moment's minute under root, as a
// writer does when each entry has its own turn.
std::string writeEach(const std::string& root, const std::vector<std::string>& texts, bool pretty,
                      bool withTime = false, const os::LocalTime& time = kMoment) {
    const std::string folder = LogFile::folderFor(root, time);
    for (const std::string& text : texts) {
        LogFile file(folder);
        file.load();
        file.append(text, withTime, time);
        EXPECT_GT(file.save(pretty), 0);
    }
    return folder + "/data.log";
}

// The path of a file inside dir, relative to it, as TestDir reads it.
std::string relativeTo(const TestDir& dir, const std::string& path) {
    return std::filesystem::relative(std::filesystem::u8path(path), std::filesystem::u8path(dir.path()))
        .generic_u8string();
}

TEST(LogFile, NamesTheMinutesFolderAndTheTime) {
    EXPECT_EQ(LogFile::folderFor("R", kMoment), "R/log/2024-03-05/07-08");
    EXPECT_EQ(LogFile::folderFor("", os::LocalTime{2025, 12, 31, 23, 59, 0}), "/log/2025-12-31/23-59");
    EXPECT_EQ(LogFile::timeText(kMoment), "2024/03/05 07:08:09");
    TestDir dir;
    EXPECT_EQ(writeEach(dir.path(), {"hello"}, false), dir.path() + "/log/2024-03-05/07-08/data.log");
}

TEST(LogFile, CompactAndPrettyFilesHoldTheExactBytes) {
    SKIP_WITHOUT_HOST_TOOLS();
    TestDir dir;
    EXPECT_EQ(dir.read(relativeTo(dir, writeEach(dir.file("a"), {"hello"}, false))),
              "[\"hello\"]");
    EXPECT_EQ(dir.read(relativeTo(dir, writeEach(dir.file("b"), {"hello"}, true))),
              "[\n    \"hello\"\n]");
    const std::string timed = writeEach(dir.file("c"), {"hello"}, true, true);
    EXPECT_EQ(
        dir.read(relativeTo(dir, timed)),
        "[\n    {\n        \"logtime\": \"2024/03/05 07:08:09\",\n        \"logdata\": \"hello\"\n    }\n]");
    EXPECT_EQ(pythonJson(timed), "[{\"logtime\":\"2024/03/05 07:08:09\",\"logdata\":\"hello\"}]");
}

TEST(LogFile, JsonTextsAreStoredAsTheirValueAndOthersAsStrings) {
    SKIP_WITHOUT_HOST_TOOLS();
    struct Case {
        const char* text;
        const char* element; // as the compact file holds it
        const char* python;  // as Python's json reads it back
    };
    const Case cases[] = {
        {"{\"a\":{\"b\":[1,true,null]}}", "{\"a\":{\"b\":[1,true,null]}}", "{\"a\":{\"b\":[1,true,null]}}"},
        {"123", "123", "123"},
        {" [1,2] ", "[1,2]", "[1,2]"},
        {"1.50", "1.5", "1.5"},
        {"-0.0", "-0.0", "-0.0"},
        {"\"quoted\"", "\"quoted\"", "\"quoted\""},
        {"null", "null", "null"},
        {"1 2", "\"1 2\"", "\"1 2\""},
        {"", "\"\"", "\"\""},
        {"hello", "\"hello\"", "\"hello\""},
        {"{\"a\":1,}", "\"{\\\"a\\\":1,}\"", "\"{\\\"a\\\":1,}\""},
        {"[1] // note", "\"[1] // note\"", "\"[1] // note\""},
        {"NaN", "\"NaN\"", "\"NaN\""},
        {"tab\there \\ \"q\"", "\"tab\\there \\\\ \\\"q\\\"\"", "\"tab\\there \\\\ \\\"q\\\"\""},
        {"caf\xc3\xa9 \xe4\xbd\xa0", "\"caf\xc3\xa9 \xe4\xbd\xa0\"", "\"caf\xc3\xa9 \xe4\xbd\xa0\""},
    };
    TestDir dir;
    std::string expectedFile = "[", expectedPython = "[";
    std::vector<std::string> texts;
    for (const Case& c : cases) {
        texts.push_back(c.text);
        expectedFile += std::string(texts.size() > 1 ? "," : "") + c.element;
        expectedPython += std::string(texts.size() > 1 ? "," : "") + c.python;
    }
    const std::string compact = writeEach(dir.file("compact"), texts, false);
    const std::string pretty = writeEach(dir.file("pretty"), texts, true);
    EXPECT_EQ(dir.read(relativeTo(dir, compact)), expectedFile + "]");
    EXPECT_EQ(pythonJson(compact), expectedPython + "]");
    EXPECT_EQ(pythonJson(pretty), expectedPython + "]");
}

TEST(LogFile, AFileThatHoldsNoArrayIsBackedUpByteForByteAndReplaced) {
    const std::string damaged[] = {"{\"a\": 1}", "[1, 2",    "5",
                                   "\"text\"",   "[1]\n[2]", std::string("[1]\0x", 5)};
    for (const std::string& bytes : damaged) {
        TestDir dir;
        const std::string relative = "log/2024-03-05/07-08/data.log";
        dir.write(relative, bytes);
        dir.write(relative + ".bak", "an older backup");
        writeEach(dir.path(), {"new"}, false);
        EXPECT_EQ(dir.read(relative + ".bak"), bytes);
        EXPECT_EQ(dir.read(relative), "[\"new\"]");
    }
    // An empty file is replaced without a backup; an array is extended, whatever its spacing.
    TestDir dir;
    dir.write("log/2024-03-05/07-08/data.log", "");
    writeEach(dir.path(), {"new"}, false);
    EXPECT_FALSE(std::filesystem::exists(dir.file("log/2024-03-05/07-08/data.log.bak")));
    EXPECT_EQ(dir.read("log/2024-03-05/07-08/data.log"), "[\"new\"]");
    dir.write("log/2024-03-05/07-08/data.log", " [ 1 ,\n\"two\" ] \n");
    writeEach(dir.path(), {"3"}, false);
    EXPECT_EQ(dir.read("log/2024-03-05/07-08/data.log"), "[1,\"two\",3]");
}

// Nesting is read without recursion; a file nested deeper than the writer can write back (1000
// levels) is damaged like any other, and such an entry is stored as a string.
TEST(LogFile, DeepNestingIsNeitherFollowedIntoAnOverflowNorWrittenBack) {
    auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
    const std::string relative = "log/2024-03-05/07-08/data.log";
    for (const std::string& bytes : {nested(1001), nested(300000), std::string(300000, '[')}) {
        TestDir dir;
        dir.write(relative, bytes);
        writeEach(dir.path(), {"new"}, false);
        EXPECT_EQ(dir.read(relative + ".bak"), bytes);
        EXPECT_EQ(dir.read(relative), "[\"new\"]");
    }
    TestDir dir;
    dir.write(relative, nested(1000));
    writeEach(dir.path(), {nested(998), nested(999)}, false);
    EXPECT_EQ(dir.read(relative), "[" + nested(999) + "," + nested(998) + ",\"" + nested(999) + "\"]");
    EXPECT_FALSE(std::filesystem::exists(dir.file(relative + ".bak")));
    // With time the entry lies in the wrapping object: 998 levels still fit, 999 do not.
    TestDir timed;
    writeEach(timed.path(), {nested(998), nested(999)}, false, true);
    const std::string written = timed.read(relative);
    EXPECT_NE(written.find("\"logdata\":" + nested(998)), std::string::npos);
    EXPECT_NE(written.find("\"logdata\":\"" + nested(999) + "\""), std::string::npos);
}

// A number too large for a double reads as an infinity, which cannot be written back: such a text is
// stored as a string, so the entries around it stay readable.
TEST(LogFile, ANumberBeyondDoubleIsStoredAsItsText) {
    const std::pair<std::string, std::string> cases[] = {
        {"-1.1e309", "\"-1.1e309\""},
        {"[2, -1.1e309]", "\"[2, -1.1e309]\""},
        {"{\"a\": 1.1e309}", "\"{\\\"a\\\": 1.1e309}\""},
    };
    for (const auto& [text, stored] : cases) {
        TestDir dir;
        const std::string path = writeEach(dir.path(), {"1", text, "3"}, false);
        EXPECT_EQ(dir.read(relativeTo(dir, path)), "[1," + stored + ",3]") << text;
    }
}

TEST(LogFile, AnotherMinuteStartsAnotherFolder) {
    TestDir dir;
    writeEach(dir.path(), {"first", "second"}, false);
    const std::string next =
        writeEach(dir.path(), {"third"}, false, false, os::LocalTime{2024, 3, 5, 7, 9, 0});
    EXPECT_EQ(dir.read("log/2024-03-05/07-08/data.log"), "[\"first\",\"second\"]");
    EXPECT_EQ(next, dir.path() + "/log/2024-03-05/07-09/data.log");
    EXPECT_EQ(dir.read("log/2024-03-05/07-09/data.log"), "[\"third\"]");
}

TEST(LogFile, ABatchInOneRewriteLeavesTheBytesOfWritingOneByOne) {
    const std::vector<std::string> texts = {"{\"k\":[1,2.5,\"x\"]}",
                                            "plain",
                                            "1e3",
                                            "0.1",
                                            "\"s\"",
                                            " {} ",
                                            "[[],{}]",
                                            "18446744073709551615",
                                            "-9223372036854775808",
                                            "3.141592653589793",
                                            "1E-7",
                                            "\xe4\xbd\xa0\x01",
                                            "true false"};
    for (bool pretty : {false, true}) {
        for (bool withTime : {false, true}) {
            TestDir dir;
            // Both start from the same existing file.
            for (const char* root : {"each", "batch"})
                dir.write(std::string(root) + "/log/2024-03-05/07-08/data.log", "[\"before\", {\"n\": 1.0}]");
            const std::string each = writeEach(dir.file("each"), texts, pretty, withTime);
            LogFile batch(LogFile::folderFor(dir.file("batch"), kMoment));
            batch.load();
            for (const std::string& text : texts)
                batch.append(text, withTime, kMoment);
            const long long written = batch.save(pretty);
            const std::string bytes = dir.read("each/log/2024-03-05/07-08/data.log");
            EXPECT_EQ(dir.read("batch/log/2024-03-05/07-08/data.log"), bytes)
                << "pretty " << pretty << " withTime " << withTime;
            EXPECT_EQ(written, static_cast<long long>(bytes.size()));
        }
    }
}

TEST(LogFile, AFolderThatCannotBeMadeLosesOnlyThatWrite) {
    TestDir dir;
    dir.write("blocked", "a file where the log folder would go");
    LogFile file(LogFile::folderFor(dir.file("blocked"), kMoment));
    file.load();
    file.append("lost", false, kMoment);
    EXPECT_EQ(file.save(false), -1);
}

#ifndef _WIN32
// Writes that fail part-way (past a file-size limit here, as on a full disk) never cost what the
// files held: a rewrite that cannot be made whole leaves the earlier file, and a damaged file whose
// backup cannot be made whole stays as it is (nothing may then be written over it).
TEST(LogFile, WritesThatFailPartWayLeaveTheEarlierFiles) {
    TestDir dir;
    const std::string folder = LogFile::folderFor(dir.path(), kMoment);
    const std::string path = writeEach(dir.path(), {"1", "2"}, false);
    const std::string damaged = LogFile::folderFor(dir.file("damaged"), kMoment) + "/data.log";
    dir.write("damaged/log/2024-03-05/07-08/data.log", "[1, 2" + std::string(20000, ' '));
    dir.write("damaged/log/2024-03-05/07-08/data.log.bak", "an older backup");
    const std::string damagedBytes = FileBytes(damaged);
    const int result = RunWithFileSizeLimit(16384, [&] {
        LogFile file(folder);
        if (!file.load() || file.size() != 2) return 1;
        file.append(std::string(20000, 'x'), false, kMoment);
        if (file.save(false) != -1) return 2;
        LogFile cannotBackUp(LogFile::folderFor(dir.file("damaged"), kMoment));
        return cannotBackUp.load() ? 3 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(FileBytes(path) == "[1,2]") << "the earlier file changed";
    EXPECT_TRUE(FileBytes(damaged) == damagedBytes) << "the damaged file changed";
    EXPECT_EQ(FileBytes(damaged + ".bak"), "an older backup");
    EXPECT_EQ(TemporaryFilesLeft(dir.path()), std::vector<std::string>());
}
#endif

} // namespace
