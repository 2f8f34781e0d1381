#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "FailingWrites.h"
#include "HostTools.h"
#include "TestDir.h"
#include "base/xxtea.h"
#include "platform/FileUtils.h"

#ifdef _WIN32
#include <windows.h> // after os.h (through FileUtils.h), whose names its macros would replace
#endif

using namespace cocos2d;

namespace {

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Restores the shared instance's paths and cipher after each test.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        files = FileUtils::getInstance();
        savedRoot = files->getDefaultResourceRootPath();
        savedSearchPaths = files->getSearchPaths();
        files->setPopupNotify(false);
    }
    void TearDown() override {
        files->setDefaultResourceRootPath(savedRoot);
        files->setSearchPaths(savedSearchPaths);
        files->setWritablePath("");
        files->cleanupXXTEAKeyAndSign();
        files->setPopupNotify(true);
    }

    FileUtils* files = nullptr;
    std::string savedRoot;
    std::vector<std::string> savedSearchPaths;
    TestDir temp;
};

} // namespace

TEST_F(FileUtilsTest, SearchPathsInOrderUnderTheResourceRoot) {
    const std::string root = temp.path() + "/root/";
    ASSERT_TRUE(files->createDirectory(root + "first"));
    ASSERT_TRUE(files->createDirectory(root + "second"));
    writeFile(root + "first/a.txt", "first a");
    writeFile(root + "second/a.txt", "second a");
    writeFile(root + "second/b.txt", "second b");
    writeFile(root + "c.txt", "root c");

    files->setDefaultResourceRootPath(root);
    files->setSearchPaths({"first", "second\\"});
    const std::vector<std::string> expected{root + "first/", root + "second/", root};
    EXPECT_EQ(files->getSearchPaths(), expected);
    EXPECT_EQ(files->fullPathForFilename("a.txt"), root + "first/a.txt");
    EXPECT_EQ(files->getStringFromFile("b.txt"), "second b");
    EXPECT_EQ(files->getStringFromFile("c.txt"), "root c");
    EXPECT_EQ(files->fullPathForFilename("missing.txt"), "");
    EXPECT_TRUE(files->isFileExist("a.txt"));
    EXPECT_FALSE(files->isFileExist("first"));
    EXPECT_TRUE(files->isDirectoryExist("second"));

    files->addSearchPath(root + "second", true);
    EXPECT_EQ(files->fullPathForFilename("a.txt"), root + "second/a.txt");
    EXPECT_EQ(files->fullPathForFilename(root + "c.txt"), root + "c.txt");
}

TEST_F(FileUtilsTest, WritablePathAlwaysEndsWithSlash) {
    files->setWritablePath(temp.path() + "/w");
    EXPECT_EQ(files->getWritablePath(), temp.path() + "/w/");
    files->setWritablePath(temp.path() + "\\v\\");
    EXPECT_EQ(files->getWritablePath(), temp.path() + "/v/");
    files->setWritablePath("");
    const std::string fallback = files->getWritablePath();
    ASSERT_FALSE(fallback.empty());
    EXPECT_EQ(fallback.back(), '/');
}

TEST_F(FileUtilsTest, GetFileDataOfAMissingFileIsNull) {
    ssize_t size = 123;
    unsigned char* data = files->getFileData(temp.path() + "/nothing.bin", "rb", &size);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0);

    writeFile(temp.path() + "/empty.bin", "");
    data = files->getFileData(temp.path() + "/empty.bin", "rb", &size);
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    std::free(data);

    writeFile(temp.path() + "/three.bin", std::string("a\0b", 3));
    data = files->getFileData(temp.path() + "/three.bin", "rb", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 3);
    EXPECT_EQ(std::memcmp(data, "a\0b", 3), 0);
    std::free(data);
}

TEST_F(FileUtilsTest, FoldersRenamesAndSizes) {
    const std::string deep = temp.path() + "/x/y/z";
    EXPECT_TRUE(files->createDirectory(deep));
    EXPECT_TRUE(files->createDirectory(deep)); // already there
    EXPECT_TRUE(files->isDirectoryExist(deep));
    writeFile(temp.path() + "/file", "12345");
    EXPECT_FALSE(files->createDirectory(temp.path() + "/file/sub"));

    EXPECT_EQ(files->getFileSize(temp.path() + "/file"), 5);
    EXPECT_TRUE(files->renameFile(temp.path(), "file", "renamed"));
    EXPECT_EQ(files->getFileSize(temp.path() + "/file"), -1);
    EXPECT_EQ(files->getFileSize(temp.path() + "/renamed"), 5);
    EXPECT_FALSE(files->renameFile(temp.path() + "/file", temp.path() + "/other"));
    EXPECT_TRUE(files->isAbsolutePath("/a"));
    EXPECT_FALSE(files->isAbsolutePath("a/b"));
#ifdef _WIN32
    // The C library there reads narrow paths in the ANSI code page (936 in the test run).
    if (GetACP() == 936) {
        EXPECT_EQ(files->getSuitableFOpen(temp.path() + "/\xE4\xB8\xAD.txt"), temp.path() + "/\xD6\xD0.txt");
    }
#else
    EXPECT_EQ(files->getSuitableFOpen(temp.path() + "/\xE4\xB8\xAD.txt"), temp.path() + "/\xE4\xB8\xAD.txt");
#endif
    EXPECT_EQ(files->getSuitableFOpen("dir\\sub\\f.txt"), "dir/sub/f.txt");
    EXPECT_EQ(files->getFileExtension("dir.d/Name.PNG"), ".png");
}

// A whole-file write puts the new bytes in place whole, or leaves the file as it was.
TEST_F(FileUtilsTest, WholeFileWritesReplaceTheFileOrLeaveItAsItWas) {
    const std::string path = temp.path() + "/settings";
    writeFile(path, "old");
    // What a process that died in the middle of a write left beside the file is not the file, and
    // the next write takes it over.
    writeFile(path + ".writing", "half a new file");
    EXPECT_EQ(files->getStringFromFile(path), "old");
    EXPECT_TRUE(files->writeStringToFile("new", path));
    EXPECT_EQ(FileBytes(path), "new");

    // An encoder that fails, a folder where the file would go, a folder that is missing.
    EXPECT_FALSE(files->replaceFile(path, [](std::FILE* file) {
        std::fputs("part of it", file);
        return false;
    }));
    EXPECT_EQ(FileBytes(path), "new");
    ASSERT_TRUE(files->createDirectory(temp.path() + "/folder"));
    EXPECT_FALSE(files->writeStringToFile("x", temp.path() + "/folder"));
    EXPECT_TRUE(files->isDirectoryExist(temp.path() + "/folder"));
    EXPECT_FALSE(files->writeStringToFile("x", temp.path() + "/missing/file"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(TemporaryFilesLeft(temp.path()), std::vector<std::string>());
}

#ifndef _WIN32
// A write that fails part-way (past a file-size limit here, as on a full disk) says why and leaves
// the earlier file byte for byte: a value file's earlier keys survive a value too large to write.
TEST_F(FileUtilsTest, AWriteThatFailsPartWayLeavesTheEarlierFile) {
    const std::string path = temp.path() + "/settings";
    ASSERT_TRUE(files->writeToFile(ValueMap{{"volume", Value(std::string("80"))}}, path));
    const std::string before = FileBytes(path);
    const int result = RunWithFileSizeLimit(16384, [&] {
        if (files->writeToFile(ValueMap{{"volume", Value(std::string(100000, 'v'))}}, path)) return 1;
        if (errno != EFBIG) return 2;
        return files->writeStringToFile(std::string(20000, 's'), path) ? 3 : 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(FileBytes(path) == before) << "the value file changed";
    EXPECT_EQ(files->getValueMapFromFile(path).at("volume").asString(), "80");
    EXPECT_EQ(TemporaryFilesLeft(temp.path()), std::vector<std::string>());
}
#endif

TEST_F(FileUtilsTest, ValueMapRoundTripReadableByPlistlib) {
    SKIP_WITHOUT_HOST_TOOLS();
    ValueMap map;
    map["int"] = Value(-42);
    map["real"] = Value(2.5);
    map["text"] = Value(std::string("a <b> & \xE4\xB8\xAD"));
    map["spaces"] = Value(std::string("  "));
    map["yes"] = Value(true);
    map["no"] = Value(false);
    ValueVector bytes{Value(0), Value(0), Value(0), Value(0), Value(104), Value(-23)};
    map["array"] = Value(bytes);
    ValueMap inner;
    inner["k"] = Value(std::string("v"));
    map["dict"] = Value(inner);

    const std::string path = temp.path() + "/values.plist";
    ASSERT_TRUE(files->writeToFile(map, path));
    const ValueMap back = files->getValueMapFromFile(path);
    EXPECT_EQ(back.at("int").asInt(), -42);
    EXPECT_DOUBLE_EQ(back.at("real").asDouble(), 2.5);
    EXPECT_EQ(back.at("text").asString(), "a <b> & \xE4\xB8\xAD");
    EXPECT_EQ(back.at("spaces").asString(), "  ");
    EXPECT_TRUE(back.at("yes").asBool());
    EXPECT_FALSE(back.at("no").asBool());
    ASSERT_EQ(back.at("array").asValueVector().size(), 6u);
    EXPECT_EQ(back.at("array").asValueVector()[5].asInt(), -23);
    EXPECT_EQ(back.at("dict").asValueMap().at("k").asString(), "v");

    const std::string check =
        "python3 -c \"import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
        "assert d=={'int':-42,'real':2.5,'text':'a <b> & \\u4e2d','spaces':'  ','yes':True,'no':False,"
        "'array':[0,0,0,0,104,-23],'dict':{'k':'v'}}, d\" " +
        path;
    EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST_F(FileUtilsTest, EncipheredFileReadsBackAsPlainText) {
    const char key[] = "0123456789abcdef";
    const char sign[] = "SIGN!";
    const std::string plain = "print('hello from a ciphered file')";
    xxtea_long cipherLength = 0;
    unsigned char* cipher = xxtea_encrypt(reinterpret_cast<const unsigned char*>(plain.data()),
                                          static_cast<xxtea_long>(plain.size()),
                                          reinterpret_cast<const unsigned char*>(key), 16, &cipherLength);
    ASSERT_NE(cipher, nullptr);
    const std::string onDisk = std::string(sign) + std::string(reinterpret_cast<char*>(cipher), cipherLength);
    std::free(cipher);
    const std::string path = temp.path() + "/secret.lua";
    writeFile(path, onDisk);

    files->setXXTEAKeyAndSign(key, 16, sign, 5);
    EXPECT_TRUE(files->isEncryptoHead(reinterpret_cast<const unsigned char*>(onDisk.data()),
                                      static_cast<ssize_t>(onDisk.size())));
    EXPECT_EQ(files->getStringFromFile(path), plain);

    // Without the key the bytes come back as they are.
    files->cleanupXXTEAKeyAndSign();
    EXPECT_EQ(files->getStringFromFile(path), onDisk);

    // A wrong key deciphers nothing.
    files->setXXTEAKeyAndSign("fedcba9876543210", 16, sign, 5);
    EXPECT_EQ(files->getStringFromFile(path), "");
    EXPECT_EQ(files->getRandomCode(), files->getRandomCode());
}

// A path is absolute by the system's rules: "/" first on POSIX; on Windows also a drive letter with its
// separator, a UNC name or the current drive's root, while "C:" and "C:games" lean on a current folder.
TEST_F(FileUtilsTest, AbsolutePathsByTheSystemsRules) {
    const struct {
        const char* path;
        bool posix;
        bool windows;
    } cases[] = {
        {"/usr/share", true, true},  {"//server/share/x", true, true}, {"\\\\server\\share", false, true},
        {"\\Windows", false, true}, {"C:/games", false, true},        {"c:\\games\\", false, true},
        {"C:", false, false},        {"C:games", false, false},        {"1:/x", false, false},
        {"games/x", false, false},   {"", false, false},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(files->isAbsolutePath(c.path), c.windows) << c.path;
#else
        EXPECT_EQ(files->isAbsolutePath(c.path), c.posix) << c.path;
#endif
    }
}

// Folders and files named with "\\" separators (and, on Windows, a drive letter) are the same ones as
// with "/": made, found and measured, and full paths come back with "/".
TEST_F(FileUtilsTest, BackslashPathsNameTheSameFiles) {
    std::string back = temp.path();
    for (char& c : back)
        if (c == '/') c = '\\';
    EXPECT_TRUE(files->createDirectory(back + "\\one\\two"));
    EXPECT_TRUE(files->isDirectoryExist(temp.path() + "/one/two"));
    writeFile(temp.path() + "/one/two/f.txt", "abc");
    EXPECT_TRUE(files->isFileExist(back + "\\one\\two\\f.txt"));
    EXPECT_EQ(files->getFileSize(back + "\\one\\two\\f.txt"), 3);
    EXPECT_EQ(files->fullPathForFilename(back + "\\one\\two\\f.txt"), temp.path() + "/one/two/f.txt");
    EXPECT_EQ(files->getStringFromFile(back + "\\one\\two\\f.txt"), "abc");
    // Relative names with "\\" go through the search paths like any other.
    files->setSearchPaths({temp.path() + "/one"});
    EXPECT_EQ(files->fullPathForFilename("two\\f.txt"), temp.path() + "/one/two/f.txt");
    EXPECT_TRUE(files->removeFile(back + "\\one\\two\\f.txt"));
    EXPECT_FALSE(files->isFileExist(temp.path() + "/one/two/f.txt"));
    EXPECT_FALSE(files->removeFile(back + "\\one")) << "a folder is not removed as a file";
}

#ifdef _WIN32
// There a name whose bytes are not UTF-8 names no file: nothing is found, made, written, renamed to or
// removed under it, not even the file of the U+FFFD stand-ins that a lenient conversion makes of it; no
// call throws, and each refused change says so in the log, with those bytes escaped.
TEST_F(FileUtilsTest, NamesThatAreNotUtf8NameNoFile) {
    const std::string standIns = "bad \xEF\xBF\xBD\xEF\xBF\xBD name";
    temp.write(standIns, "kept");
    const std::string bad = temp.path() + "/bad \xFF\xFE name";
    files->setSearchPaths({temp.path()});
    testing::internal::CaptureStdout();
    EXPECT_FALSE(files->isFileExist(bad));
    EXPECT_FALSE(files->isDirectoryExist(bad));
    EXPECT_EQ(files->fullPathForFilename("bad \xFF\xFE name"), "");
    EXPECT_EQ(files->getFileSize(bad), -1);
    EXPECT_EQ(files->getStringFromFile(bad), "");
    EXPECT_FALSE(files->writeStringToFile("text", bad));
    EXPECT_FALSE(files->createDirectory(bad + "/sub"));
    EXPECT_FALSE(files->removeFile(bad));
    EXPECT_FALSE(files->renameFile(temp.file(standIns), bad));
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("/bad \\xFF\\xFE name names no file (it is not UTF-8 text)"), std::string::npos) << log;
    EXPECT_EQ(temp.read(standIns), "kept");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(std::filesystem::u8path(temp.path())),
                            std::filesystem::directory_iterator()),
              1)
        << "nothing was made beside the stand-ins' file";
}
#endif
