#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "ServicesTestSupport.h"
#include "UnzipToFolder.h"

namespace {

std::string zipOf(const TestArchive& archive) {
    return archiveFolder().file(archive.name + ".zip");
}

// Every catalog archive, from memory and from the file, with destDir given with and without a final
// "/": the reported result and exactly the expected files and folders, nothing outside destDir.
TEST(UnzipToFolder, CatalogArchives) {
    for (const TestArchive& archive : testArchives()) {
        for (bool fromMemory : {true, false}) {
            for (const char* slash : {"", "/"}) {
                SCOPED_TRACE(archive.name + (fromMemory ? " from memory" : " from the file") + " dest" + slash);
                TestDir sandbox;
                std::filesystem::create_directory(sandbox.file("dest"));
                EXPECT_EQ(UnzipToFolder(zipOf(archive), sandbox.file("dest") + slash, nullptr, fromMemory),
                          archive.result == 1);
                expectExtracted(archive, sandbox.path());
            }
        }
    }
}

const TestArchive& archiveNamed(const std::string& name) {
    for (const TestArchive& archive : testArchives())
        if (archive.name == name) return archive;
    throw std::runtime_error("no archive " + name);
}

TEST(UnzipToFolder, ExistingFileIsEmptiedAndRewritten) {
    TestDir sandbox;
    sandbox.write("dest/top.txt", std::string(5000, 'x'));
    EXPECT_TRUE(UnzipToFolder(zipOf(archiveNamed("layout")), sandbox.file("dest"), nullptr, true));
    EXPECT_EQ(sandbox.read("dest/top.txt"), "top\n");
}

TEST(UnzipToFolder, ReadOnlyFileIsSkippedAndTheRestSucceeds) {
#ifndef _WIN32
    if (::geteuid() == 0) GTEST_SKIP() << "root writes read-only files";
#endif
    TestDir sandbox;
    sandbox.write("dest/top.txt", "kept");
    std::filesystem::permissions(sandbox.file("dest/top.txt"), std::filesystem::perms::owner_read);
#ifdef _WIN32
    // Wine keeps the read-only attribute as the file's Unix permissions, which bind nobody run as root.
    if (FILE* probe = std::fopen(sandbox.file("dest/top.txt").c_str(), "ab")) {
        std::fclose(probe);
        GTEST_SKIP() << "this system lets a read-only file be written (Wine run as root)";
    }
#endif
    EXPECT_TRUE(UnzipToFolder(zipOf(archiveNamed("layout")), sandbox.file("dest"), nullptr, true));
    EXPECT_EQ(sandbox.read("dest/top.txt"), "kept");
    EXPECT_EQ(sandbox.read("dest/a/b/c.txt"), "nested without folder entries\n");
}

// A parent folder that cannot be made (a file stands in its place) stops the walk at that entry.
TEST(UnzipToFolder, ParentThatCannotBeMadeStopsTheWalk) {
    TestDir sandbox;
    const std::string zip = sandbox.file("blocked.zip");
    writeTestZip(zip, {{"first.txt", "1"}, {"file/inner.txt", "2"}, {"after.txt", "3"}});
    sandbox.write("dest/file", "a file, not a folder");
    EXPECT_FALSE(UnzipToFolder(zip, sandbox.file("dest"), nullptr, true));
    EXPECT_EQ(sandbox.read("dest/first.txt"), "1");
    EXPECT_FALSE(std::filesystem::exists(sandbox.file("dest/after.txt")));
}

// An entry the reader cannot decode, alone beside a readable one: no file for it, a log line giving
// the reason, and a failed extraction, whether minizip would open it (bzip2 as its stored bytes, an
// encrypted entry as its enciphered ones) or not (LZMA).
TEST(UnzipToFolder, EntryTheReaderCannotDecodeIsSkippedWithTheReasonLoggedAndFails) {
    const std::map<std::string, std::string> reasons = {
        {"b.txt", "compressed with bzip2 (12)"},
        {"l.txt", "compressed with LZMA (14)"},
        {"s.txt", "it is encrypted and no password was given"}};
    for (const TestZipEntry& entry : archiveNamed("undecoded").entries) {
        if (!reasons.count(entry.name)) continue;
        SCOPED_TRACE(entry.name);
        TestDir sandbox;
        const std::string zip = sandbox.file("one.zip");
        writeTestZip(zip, {entry, {"ok.txt", "ok\n"}});
        std::filesystem::create_directory(sandbox.file("dest"));
        testing::internal::CaptureStdout();
        EXPECT_FALSE(UnzipToFolder(zip, sandbox.file("dest"), nullptr, true));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("skipped entry " + entry.name + ": " + reasons.at(entry.name)),
                  std::string::npos)
            << output;
        EXPECT_FALSE(std::filesystem::exists(sandbox.file("dest/" + entry.name)));
        EXPECT_EQ(sandbox.read("dest/ok.txt"), "ok\n");
    }
}

// A write that fails (the device is full) fails the extraction instead of reporting success.
TEST(UnzipToFolder, FailedWriteFails) {
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no writable /dev/full";
    TestDir sandbox;
    const std::string zip = sandbox.file("full.zip");
    writeTestZip(zip, {{"full", "bytes that have nowhere to go"}});
    EXPECT_FALSE(UnzipToFolder(zip, "/dev", nullptr, true));
}

} // namespace
