/*
 * Runs DirectoryRemover::removeDirectory on trees built in a TestDir and checks both what is left
 * on disk and the lines it prints to standard output. Entries whose names start with a dot stay,
 * along with the folders that hold them, and the other entries are removed. Removed files are
 * reported as "remove file:", folders as "remove dir:", and a folder that cannot be entered as
 * "chdir failed:". Links are removed as files and not followed, whether they lie inside the tree
 * or are given as the path. The permission cases need POSIX permissions, so they run in a forked
 * child and are skipped on Windows.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <filesystem>
#include <string>

#include "DirectoryRemover.h"
#include "TestDir.h"
#include "TestLinks.h"

namespace fs = std::filesystem;

namespace {

// Entries are named from the path given, the system's separator and the name.
const std::string kSep(1, static_cast<char>(fs::path::preferred_separator));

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
    // MakeFolderLink can fail where folder links cannot be made; linked records the outcome, so
    // the link's own printed line is only expected when the link exists.
    const bool linked = MakeFolderLink(dir.file("outside"), root + "/link");
    // The remover enters folders, as its "chdir failed" lines show; comparing the working
    // directory afterwards checks that it goes back.
    const fs::path cwd = fs::current_path();

    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(root));
    const std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(fs::current_path(), cwd);
    EXPECT_FALSE(fs::exists(root + "/a.txt"));
    EXPECT_FALSE(fs::exists(root + "/sub"));
    // fs::exists follows a link, and the outside folder it pointed at still exists, so it could
    // not tell whether the link itself is gone.
    EXPECT_FALSE(TestPathPresent(root + "/link"));
    EXPECT_TRUE(fs::exists(root + "/.hidden"));
    EXPECT_TRUE(fs::exists(root + "/keep/.dot"));
    EXPECT_FALSE(fs::exists(root + "/keep/gone.txt"));
    EXPECT_TRUE(fs::exists(dir.file("outside/precious.txt")));

    // The lines are looked up one at a time, so only their presence is checked, not their order.
    // The keep folder still gets its line, although it stays behind because of .dot.
    for (const std::string& line :
         {"remove file: " + root + kSep + "a.txt\n", "remove file: " + root + kSep + "sub" + kSep + "deep" + kSep + "c.txt\n",
          "remove dir: " + root + kSep + "sub" + kSep + "deep\n", "remove dir: " + root + kSep + "sub\n",
          "remove dir: " + root + kSep + "keep\n"})
        EXPECT_NE(printed.find(line), std::string::npos) << line << "in\n" << printed;
    if (linked) {
        EXPECT_NE(printed.find("remove file: " + root + kSep + "link\n"), std::string::npos) << printed;
    }
    // No line mentions .hidden: dot entries are passed over without any attempt to remove them.
    EXPECT_EQ(printed.find(".hidden"), std::string::npos);
}

#ifndef _WIN32
// Runs check in a child process where folder permissions bind (a root test run becomes "nobody"
// there, after the tree has been handed to it); true when check held.
bool inUnprivilegedChild(const std::string& tree, bool (*check)(const std::string&)) {
    // Running as root, the permission bits would not stop the remover. So the tree's entries, then
    // its top, are handed to user and group 65534, which the child becomes. Any failed hand-over
    // returns false.
    const bool root = geteuid() == 0;
    if (root) {
        for (const auto& entry : fs::recursive_directory_iterator(tree))
            if (lchown(entry.path().c_str(), 65534, 65534) != 0) return false;
        if (lchown(tree.c_str(), 65534, 65534) != 0) return false;
        // The test folder above is the runner's own; the child only passes through it.
        if (chmod(fs::path(tree).parent_path().c_str(), 0755) != 0) return false;
    }
    // Flushing before fork keeps text the parent has buffered from being written a second time by
    // the child.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        // The group is dropped first, since a process that has already given up root can no longer
        // change its group; exit code 2 marks a failed drop.
        if (root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        _exit(check(tree) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool nestedFolderThatCannotBeEntered(const std::string& tree) {
    const std::string locked = tree + "/locked";
    // With no permissions the locked folder cannot be entered; it gets 0700 back afterwards so the
    // TestDir can remove it.
    chmod(locked.c_str(), 0);
    testing::internal::CaptureStdout();
    const bool result = DirectoryRemover::removeDirectory(tree);
    const std::string printed = testing::internal::GetCapturedStdout();
    chmod(locked.c_str(), 0700);
    const bool ok = result && printed.find("chdir failed: " + locked + "\n") != std::string::npos &&
                    printed.find("remove file: " + tree + "/open/f.txt\n") != std::string::npos &&
                    fs::exists(locked + "/kept.txt") && !fs::exists(tree + "/open");
    // The child's gtest expectations never reach the parent, which sees only the exit status, so
    // the details go to stderr.
    if (!ok) std::fprintf(stderr, "result %d, printed:\n%s", result, printed.c_str());
    return ok;
}

bool givenFolderThatCannotBeEntered(const std::string& tree) {
    chmod(tree.c_str(), 0);
    testing::internal::CaptureStdout();
    const bool result = DirectoryRemover::removeDirectory(tree);
    const std::string printed = testing::internal::GetCapturedStdout();
    chmod(tree.c_str(), 0700);
    const bool ok = !result && printed == "chdir failed: " + tree + "\n";
    if (!ok) std::fprintf(stderr, "result %d, printed:\n%s", result, printed.c_str());
    return ok;
}

// A folder that cannot be entered, nested or the one given, is said with "chdir failed"; the others
// go on being removed. The folder given reports false, since nothing in it could be removed.
TEST(DirectoryRemover, FoldersThatCannotBeEnteredAreSaid) {
    TestDir dir;
    dir.write("tree/locked/kept.txt", "k");
    dir.write("tree/open/f.txt", "f");
    EXPECT_TRUE(inUnprivilegedChild(dir.file("tree"), nestedFolderThatCannotBeEntered));
    dir.write("given/kept.txt", "k");
    EXPECT_TRUE(inUnprivilegedChild(dir.file("given"), givenFolderThatCannotBeEntered));
}
#else
TEST(DirectoryRemover, FoldersThatCannotBeEnteredAreSaid) {
    GTEST_SKIP() << "folders are locked here with POSIX permissions in a forked child; Windows has neither";
}
#endif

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
    // A path that does not exist gets the same chdir line as a folder that cannot be entered, yet
    // the result is true.
    EXPECT_TRUE(DirectoryRemover::removeDirectory(missing));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "chdir failed: " + missing + "\n");
}

TEST(DirectoryRemover, ALinkGivenAsThePathGoesAsALink) {
    TestDir dir;
    dir.write("target/file.txt", "f");
    if (!MakeFolderLink(dir.file("target"), dir.file("alias"))) GTEST_SKIP() << "this system makes no folder links";
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("alias")));
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(TestPathPresent(dir.file("alias")));
    EXPECT_TRUE(fs::exists(dir.file("target/file.txt")));
}

TEST(DirectoryRemover, ALinkGivenWithTrailingSeparatorsIsNotFollowed) {
    TestDir dir;
    dir.write("target/file.txt", "f");
    dir.write("target/sub/inner.txt", "i");
    if (!MakeFolderLink(dir.file("target"), dir.file("alias"))) GTEST_SKIP() << "this system makes no folder links";
    // With a trailing separator, the system would resolve the path through the link. Yet the one
    // expected line names the path as given, as a file: the link goes, and target keeps both its
    // file and its subfolder.
    for (const char* suffix : {"/", "//"}) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("alias") + suffix));
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "remove file: " + dir.file("alias") + suffix + "\n");
        EXPECT_TRUE(fs::exists(dir.file("target/file.txt"))) << suffix;
        EXPECT_TRUE(fs::exists(dir.file("target/sub/inner.txt"))) << suffix;
        // The link is made again if it went, so the next suffix also starts from a link.
        if (!TestPathPresent(dir.file("alias"))) {
            ASSERT_TRUE(MakeFolderLink(dir.file("target"), dir.file("alias")));
        }
    }
    // A real directory given with a trailing separator still goes, with the usual lines.
    dir.write("tree/x.txt", "x");
    // Given "tree/", the printed path is tree, one separator and x.txt: the trailing separator is
    // not doubled when names are joined.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("tree") + "/"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "remove file: " + dir.file("tree") + kSep + "x.txt\n");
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

// A path with a zero byte is the path up to it, as the system reads it: the walk ends.
TEST(DirectoryRemover, APathEndsAtItsFirstZeroByte) {
    TestDir dir;
    dir.write("tree/sub/a.txt", "a");
    // The explicit length 6 keeps the zero byte and the five bytes after it in the std::string,
    // which constructing from the bare literal would cut off at the zero.
    EXPECT_TRUE(DirectoryRemover::removeDirectory(dir.file("tree") + std::string("\0/\xf0\x9f\x98\x80", 6)));
    EXPECT_FALSE(std::filesystem::exists(dir.file("tree/sub")));
}
