#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DirectoryRemover.h"
#include "TestDir.h"

namespace fs = std::filesystem;

namespace {

TEST(DirectoryRemover, KeepsDotEntriesNeverFollowsLinksAndKeepsTheCurrentFolder) {
    TestDir dir;
    const std::string root = dir.file("root");
    dir.write("root/a.txt", "a");
    dir.write("root/sub/b.txt", "b");
    dir.write("root/sub/deep/c.txt", "c");
    dir.write("root/.hidden", "h");
    dir.write("root/keep/.dot", "d");
    dir.write("root/keep/gone.txt", "g");
    dir.write("outside/precious.txt", "p");
    fs::create_directory_symlink(dir.file("outside"), root + "/link");
    const fs::path cwd = fs::current_path();

    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(root));
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_FALSE(fs::exists(root + "/a.txt"));
    EXPECT_FALSE(fs::exists(root + "/sub"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/link")));
    EXPECT_TRUE(fs::exists(root + "/.hidden"));
    EXPECT_TRUE(fs::exists(root + "/keep/.dot"));
    EXPECT_FALSE(fs::exists(root + "/keep/gone.txt"));
    EXPECT_TRUE(fs::exists(dir.file("outside/precious.txt")));

    for (const std::string& line :
         {"remove file: " + root + "/a.txt\n", "remove file: " + root + "/sub/deep/c.txt\n",
          "remove dir: " + root + "/sub/deep\n", "remove dir: " + root + "/sub\n",
          "remove dir: " + root + "/keep\n", "remove file: " + root + "/link\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "in\n" << printed;
    EXPECT_EQ(printed.find(".hidden"), std::string::npos);
}

TEST(DirectoryRemover, RemovesAWholeTreeWithoutDotEntries) {
    TestDir dir;
    dir.write("tree/x/y/z.txt", "z");
    dir.write("tree/w.txt", "w");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("tree")));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(dir.file("tree")));
}

TEST(DirectoryRemover, MissingPathPrintsChdirFailedAndIsTrue) {
    TestDir dir;
    const std::string missing = dir.file("missing");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(missing));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "chdir failed: " + missing + "\n");
}

TEST(DirectoryRemover, ALinkGivenAsThePathGoesAsALink) {
    TestDir dir;
    dir.write("target/file.txt", "f");
    fs::create_directory_symlink(dir.file("target"), dir.file("alias"));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("alias")));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("alias"))));
    EXPECT_TRUE(fs::exists(dir.file("target/file.txt")));
}

TEST(DirectoryRemover, ALinkGivenWithTrailingSeparatorsIsNotFollowed) {
    TestDir dir;
    dir.write("target/file.txt", "f");
    dir.write("target/sub/inner.txt", "i");
    fs::create_directory_symlink(dir.file("target"), dir.file("alias"));
    for (const char* suffix : {"/", "//"}) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("alias") + suffix));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "remove file: " + dir.file("alias") + suffix + "\n");
        EXPECT_TRUE(fs::exists(dir.file("target/file.txt"))) << suffix;
        EXPECT_TRUE(fs::exists(dir.file("target/sub/inner.txt"))) << suffix;
        if (!fs::exists(fs::symlink_status(dir.file("alias"))))
            fs::create_directory_symlink(dir.file("target"), dir.file("alias"));
    }
    // A real directory given with a trailing separator still goes, with the usual lines.
    dir.write("tree/x.txt", "x");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("tree") + "/"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "remove file: " + dir.file("tree/x.txt") + "\n");
    EXPECT_FALSE(fs::exists(dir.file("tree")));
}

TEST(DirectoryRemover, AFileGivenAsThePathStays) {
    TestDir dir;
    dir.write("plain.txt", "p");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("plain.txt")));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(dir.file("plain.txt")));
}

} // namespace
