#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDir.h"
#include "TestZip.h"
#include "base/ZipUtils.h"

namespace {

// Every entry of an archive opened from memory: name and bytes, in directory order.
std::vector<std::pair<std::string, std::string>> readAll(const std::string& bytes) {
    std::vector<std::pair<std::string, std::string>> entries;
    cocos2d::unzFile zip = cocos2d::unzOpenBuffer(bytes.data(), bytes.size());
    if (!zip) return entries;
    for (int status = cocos2d::unzGoToFirstFile(zip); status == UNZ_OK; status = cocos2d::unzGoToNextFile(zip)) {
        cocos2d::unz_file_info info;
        char name[260];
        EXPECT_EQ(cocos2d::unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
        EXPECT_EQ(cocos2d::unzOpenCurrentFile(zip), UNZ_OK);
        std::string data(info.uncompressed_size, '\0');
        EXPECT_EQ(cocos2d::unzReadCurrentFile(zip, data.data(), unsigned(data.size())), int(data.size()));
        EXPECT_EQ(cocos2d::unzCloseCurrentFile(zip), UNZ_OK) << "checksum of " << name;
        entries.emplace_back(name, data);
    }
    EXPECT_EQ(cocos2d::unzClose(zip), UNZ_OK);
    return entries;
}

// The engine's archive in memory reads what minizip's writer wrote, compressed and stored entries
// alike, and the memory is only read: the bytes stay as they were.
TEST(ZipUtils, OpensAnArchiveHeldInMemory) {
    TestDir dir;
    const std::string text = testZipText(300000, 9);
    writeTestZip(dir.file("a.zip"), {{"one.txt", text}, {"sub/two.bin", "stored", TestZipEntry::Form::Stored}});
    const std::string bytes = dir.read("a.zip");
    const std::string copy = bytes;
    const auto entries = readAll(bytes);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].first, "one.txt");
    EXPECT_TRUE(entries[0].second == text);
    EXPECT_EQ(entries[1], (std::pair<std::string, std::string>{"sub/two.bin", "stored"}));
    EXPECT_TRUE(bytes == copy);
}

TEST(ZipUtils, BytesThatAreNoArchiveDoNotOpen) {
    TestDir dir;
    writeTestZip(dir.file("a.zip"), {{"one.txt", "one"}});
    const std::string whole = dir.read("a.zip");
    // Empty, plain text, and an archive without its end record.
    const std::string cases[] = {"", "plain text, no archive", whole.substr(0, whole.size() - 22)};
    for (const std::string& bytes : cases)
        EXPECT_EQ(cocos2d::unzOpenBuffer(bytes.data(), bytes.size()), nullptr) << bytes.size() << " bytes";
    EXPECT_EQ(cocos2d::unzOpenBuffer(nullptr, 10), nullptr);
}

} // namespace
