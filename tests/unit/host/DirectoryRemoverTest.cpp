#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DirectoryRemover.h"
#include "HostTestDir.h"

namespace fs = std::filesystem;

namespace {

TEST(DirectoryRemover, KeepsDotEntriesNeverFollowsLinksAndKeepsTheCurrentFolder) {
    HostTestDir dir;
    const std::string root = dir / "root";
    dir.write("root/a.txt", "a");
    dir.write("root/sub/b.txt", "b");
    dir.write("root/sub/deep/c.txt", "c");
    dir.write("root/.hidden", "h");
    dir.write("root/keep/.dot", "d");
    dir.write("root/keep/gone.txt", "g");
    dir.write("outside/precious.txt", "p");
    fs::create_directory_symlink(dir / "outside", root + "/link");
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
    EXPECT_TRUE(fs::exists(dir / "outside/precious.txt"));

    for (const std::string& line :
         {"remove file: " + root + "/a.txt\n", "remove file: " + root + "/sub/deep/c.txt\n",
          "remove dir: " + root + "/sub/deep\n", "remove dir: " + root + "/sub\n",
          "remove dir: " + root + "/keep\n", "remove file: " + root + "/link\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "in\n" << printed;
    EXPECT_EQ(printed.find(".hidden"), std::string::npos);
}

TEST(DirectoryRemover, RemovesAWholeTreeWithoutDotEntries) {
    HostTestDir dir;
    dir.write("tree/x/y/z.txt", "z");
    dir.write("tree/w.txt", "w");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir / "tree"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(dir / "tree"));
}

TEST(DirectoryRemover, MissingPathPrintsChdirFailedAndIsTrue) {
    HostTestDir dir;
    const std::string missing = dir / "missing";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(missing));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "chdir failed: " + missing + "\n");
}

TEST(DirectoryRemover, ALinkGivenAsThePathGoesAsALink) {
    HostTestDir dir;
    dir.write("target/file.txt", "f");
    fs::create_directory_symlink(dir / "target", dir / "alias");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir / "alias"));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "alias")));
    EXPECT_TRUE(fs::exists(dir / "target/file.txt"));
}

TEST(DirectoryRemover, AFileGivenAsThePathStays) {
    HostTestDir dir;
    dir.write("plain.txt", "p");
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir / "plain.txt"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::exists(dir / "plain.txt"));
}

} // namespace
