/*
 * Checks ValueFile's save, read and pathFor against a fresh TestDir, which the fixture installs as
 * FileUtils' writable path and then swaps back for the previous path. Values are saved under keys
 * of one property list file and read back by key. A missing key, a missing file, a too-short or
 * non-array entry and an over-nested file all read as the empty string. One test inspects the
 * saved file with an outside python3 plistlib check. Others write hand-made plists to probe how a
 * read turns items into bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "HostTools.h"
#include "TestDir.h"
#include "ValueFile.h"
#include "platform/FileUtils.h"

using cocos2d::FileUtils;

namespace {

class ValueFileTest : public ::testing::Test {
  protected:
    // FileUtils is a process-wide singleton, so the old writable path is kept here and put back in
    // TearDown; without that, later tests would keep writing into this test's directory.
    void SetUp() override {
        _previous = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(_dir.path());
    }
    void TearDown() override { FileUtils::getInstance()->setWritablePath(_previous); }

    TestDir _dir;
    std::string _previous;
};

// Every save goes to the same file before any read, so each read also shows that later saves left
// earlier keys intact. The "cut" value holds 7 bytes but reads back only "be", the part before its
// zero byte, while the high bytes come back unchanged.
TEST_F(ValueFileTest, RoundTripsAndKeepsOtherKeys) {
    const struct {
        const char* key;
        std::string value;
        std::string readBack;
    } cases[] = {
        {"greeting", "hello", "hello"},
        {"high", "\xc3\xa9t\xff\x80", "\xc3\xa9t\xff\x80"},
        {"empty", "", ""},
        {"cut", std::string("be\0fore", 7), "be"},
        // Line ends in a key are kept as written, not read back as "\n".
        {"carriage\rreturn", "cr", "cr"},
        {"line\r\nend", "crlf", "crlf"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ValueFile::save("values.plist", c.key, c.value));
    for (const auto& c : cases)
        EXPECT_EQ(ValueFile::read("values.plist", c.key), c.readBack) << c.key;
    EXPECT_EQ(ValueFile::read("values.plist", "absent"), "");
    EXPECT_EQ(ValueFile::read("no-such-file", "greeting"), "");
    // pathFor joins the writable path and the name with a slash.
    EXPECT_EQ(ValueFile::pathFor("values.plist"), _dir.path() + "/values.plist");
}

TEST_F(ValueFileTest, FileIsAPropertyListOfSignedBytesAfterFourZeros) {
    SKIP_WITHOUT_HOST_TOOLS();
    ASSERT_TRUE(ValueFile::save("v.plist", "greeting", "hello"));
    ASSERT_TRUE(ValueFile::save("v.plist", "high", "\xff\x80"));
    ASSERT_TRUE(ValueFile::save("v.plist", "empty", ""));
    // The script exits 0 only when the loaded dict matches exactly; otherwise print(d) returns
    // None, so "or 1" makes the exit status 1. Bytes 0xFF and 0x80 show up as -1 and -128, and the
    // empty value is an empty array without the four leading zeros.
    const std::string check =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "sys.exit(0 if d=={'greeting':[0,0,0,0,104,101,108,108,111],'high':[0,0,0,0,-1,-128],'empty':[]} "
        "else print(d) or 1)\" " +
        _dir.file("v.plist");
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(ValueFileTest, ShortOrForeignEntriesReadAsEmpty) {
    // Written through FileUtils rather than ValueFile: "short" holds only three items, fewer than
    // the four leading zeros, and "text" is a string where an array is expected.
    cocos2d::ValueMap map;
    map["short"] =
        cocos2d::Value(cocos2d::ValueVector{cocos2d::Value(0), cocos2d::Value(0), cocos2d::Value(104)});
    map["text"] = cocos2d::Value("not an array");
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(map, _dir.file("odd.plist")));
    EXPECT_EQ(ValueFile::read("odd.plist", "short"), "");
    EXPECT_EQ(ValueFile::read("odd.plist", "text"), "");
}

// A real outside the int range is a byte by a defined rule: truncated, then its low bits (1e20 ends in
// the byte 0, which ends the text; -10000000184 ends in 0x48, "H").
TEST_F(ValueFileTest, RealsOutsideTheIntRangeTakeTheirLowBits) {
    std::string zeros;
    for (int i = 0; i < 4; ++i)
        zeros += "<integer>0</integer>";
    _dir.write("big.plist", "<plist><dict><key>k</key><array>" + zeros +
                                "<real>104</real><real>1e20</real><real>105</real></array>"
                                "<key>h</key><array>" + zeros + "<real>-10000000184</real><real>nan</real>"
                                "</array></dict></plist>");
    EXPECT_EQ(ValueFile::read("big.plist", "k"), "h");
    // The nan after -10000000184 adds nothing to the "H".
    EXPECT_EQ(ValueFile::read("big.plist", "h"), "H");
    // asInt keeps the low 32 bits of the truncated value. 3e9 - 2^32 = -1294967296. -4294967297.5
    // truncates to -4294967297, which is -1 modulo 2^32. 1e300 is a multiple of 2^32, so its low
    // bits are 0.
    EXPECT_EQ(cocos2d::Value(3e9).asInt(), -1294967296);
    EXPECT_EQ(cocos2d::Value(-4294967297.5).asInt(), -1);
    EXPECT_EQ(cocos2d::Value(1e300).asInt(), 0);
}

// Nesting beyond the limit is refused like an unreadable file instead of exhausting the stack.
TEST_F(ValueFileTest, DeeplyNestedFileReadsAsEmpty) {
    const int depth = 20000;
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<array>";
    for (int i = 0; i < depth; ++i)
        nested += "</array>";
    _dir.write("deep.plist", "<plist><dict><key>d</key>" + nested + "<key>k</key><array>"
                             "<integer>0</integer><integer>0</integer><integer>0</integer><integer>0</integer>"
                             "<integer>104</integer></array></dict></plist>");
    // The refusal covers the whole file: the well-formed key "k" placed after the deep array reads
    // empty too.
    EXPECT_EQ(ValueFile::read("deep.plist", "k"), "");
    _dir.write("fine.plist", "<plist><dict><key>d</key><array><array><array/></array></array><key>k</key><array>"
                             "<integer>0</integer><integer>0</integer><integer>0</integer><integer>0</integer>"
                             "<integer>104</integer></array></dict></plist>");
    EXPECT_EQ(ValueFile::read("fine.plist", "k"), "h") << "ordinary nesting still reads";
}

} // namespace
