#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestDir.h"
#include "ValueFile.h"
#include "platform/FileUtils.h"

using cocos2d::FileUtils;

namespace {

class ValueFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        _previous = FileUtils::getInstance()->getWritablePath();
        FileUtils::getInstance()->setWritablePath(_dir.path());
    }
    void TearDown() override { FileUtils::getInstance()->setWritablePath(_previous); }

    TestDir _dir;
    std::string _previous;
};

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
    };
    for (const auto& c : cases)
        EXPECT_TRUE(ValueFile::save("values.plist", c.key, c.value));
    for (const auto& c : cases)
        EXPECT_EQ(ValueFile::read("values.plist", c.key), c.readBack) << c.key;
    EXPECT_EQ(ValueFile::read("values.plist", "absent"), "");
    EXPECT_EQ(ValueFile::read("no-such-file", "greeting"), "");
    EXPECT_EQ(ValueFile::pathFor("values.plist"), _dir.path() + "/values.plist");
}

TEST_F(ValueFileTest, FileIsAPropertyListOfSignedBytesAfterFourZeros) {
    ASSERT_TRUE(ValueFile::save("v.plist", "greeting", "hello"));
    ASSERT_TRUE(ValueFile::save("v.plist", "high", "\xff\x80"));
    ASSERT_TRUE(ValueFile::save("v.plist", "empty", ""));
    const std::string check =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "sys.exit(0 if d=={'greeting':[0,0,0,0,104,101,108,108,111],'high':[0,0,0,0,-1,-128],'empty':[]} "
        "else print(d) or 1)\" " +
        _dir.file("v.plist");
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(ValueFileTest, ShortOrForeignEntriesReadAsEmpty) {
    cocos2d::ValueMap map;
    map["short"] =
        cocos2d::Value(cocos2d::ValueVector{cocos2d::Value(0), cocos2d::Value(0), cocos2d::Value(104)});
    map["text"] = cocos2d::Value("not an array");
    ASSERT_TRUE(FileUtils::getInstance()->writeToFile(map, _dir.file("odd.plist")));
    EXPECT_EQ(ValueFile::read("odd.plist", "short"), "");
    EXPECT_EQ(ValueFile::read("odd.plist", "text"), "");
}

} // namespace
