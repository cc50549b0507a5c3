/*
 * Exercises the sandbox paths, the file manager and whole-file writes on a real file system. Paths
 * come from the sandbox functions, data is written through NSData, and the outcome is read back
 * through NSFileManager, NSData or std::filesystem. Two rules run through the tests: a path counts
 * as inside a folder by where it really leads, and a failed write leaves the old file and no stray
 * temporary. Many steps build on the files left by the steps before them, so their order matters.
 */
#include "support/FolioTest.h"

#include <Foundation/NSData.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/Sandbox.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>

namespace fs = std::filesystem;

namespace {

using SandboxTest = FolioTest;
using FileManagerTest = FolioTest;
using AtomicWriteTest = FolioTest;

TEST_F(SandboxTest, EachTestHasItsOwnHomeWithTheAppFolders)
{
    // The home folder is reported in canonical form, so the expected path must have its symbolic
    // links resolved before the two are compared.
    EXPECT_EQ(NSHomeDirectory(), fs::weakly_canonical(homeDir).string());
    for (const char* sub : { "Documents", "Library", "Library/Caches", "Library/Preferences", "tmp" })
        EXPECT_TRUE(fs::is_directory(fs::path(NSHomeDirectory()) / sub)) << sub;
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSCachesDirectory, NSUserDomainMask, true),
              (std::vector<std::string> { NSHomeDirectory() + "/Library/Caches" }));
    EXPECT_EQ(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory).front(), Sandbox::documentsDirectory());
    // Unlike the other folder functions here, this one ends its path with a slash, so callers can
    // append a file name directly.
    EXPECT_EQ(NSTemporaryDirectory(), NSHomeDirectory() + "/tmp/");
}

TEST_F(SandboxTest, PathsBuiltFromOutsideDataMustStayInside)
{
    const std::string home = NSHomeDirectory();
    fs::create_directories(tempDir / "outside");
    // The link lies inside the home folder but leads out of it. A check of the path text alone
    // would accept "Documents/escape/file".
    fs::create_symlink(tempDir / "outside", fs::path(home) / "Documents" / "escape");
    // The ".." cases show that the path is resolved first: "Library/Caches/../Caches" comes back
    // to the same folder, while in "Documents/../../outside" the first ".." cancels Documents and
    // the second leaves home. The home folder counts as inside itself, and an empty path is inside
    // nothing.
    const std::pair<std::string, bool> cases[] = {
        { home + "/Documents/a.data", true },
        { home, true },
        { home + "/Library/Caches/../Caches/x.jpg", true },
        { home + "/Documents/../../outside", false },
        { home + "x/Documents", false },                 // a sibling whose name starts the same
        { home + "/Documents/escape/file", false },      // through a symbolic link
        { "/etc/passwd", false },
        { "", false },
    };
    for (const auto& [path, inside] : cases)
        EXPECT_EQ(Sandbox::isPathInside(path, home), inside) << path;
    const std::string caches = Sandbox::cachesDirectory();
    EXPECT_EQ(Sandbox::safeAppend(caches, "photos/1f2e.jpg"), caches + "/photos/1f2e.jpg");
    // "a/../../b" goes down one level and up two, so it ends outside. "." would name the base
    // folder itself and is refused too, although isPathInside accepts a folder as inside itself.
    // The last text has a NUL in the middle, where a C file call would cut the path to "x".
    for (const std::string& bad : { std::string("../../etc/passwd"), std::string("/etc/passwd"), std::string(), std::string("a/../../b"), std::string("."), std::string(".."), std::string("x\0y", 3) })
        EXPECT_FALSE(Sandbox::safeAppend(caches, bad).has_value()) << bad;
    EXPECT_TRUE(Sandbox::isInsideSandbox(caches + "/a"));
    EXPECT_FALSE(Sandbox::isInsideSandbox(tempDir.string()));
}

TEST_F(FileManagerTest, CreateListEnumerateMoveRemove)
{
    auto fm = NSFileManager::defaultManager();
    const std::string root = Sandbox::cachesDirectory() + "/cache";
    // Nothing exists below the caches folder yet, so root and root/a are both missing, and without
    // intermediates neither is created.
    EXPECT_FALSE(fm->createDirectoryAtPath(root + "/a/b", false)); // parent missing
    ASSERT_TRUE(fm->createDirectoryAtPath(root + "/a/b", true));
    EXPECT_TRUE(fm->createDirectoryAtPath(root + "/a/b", true));    // already there: fine with intermediates
    EXPECT_FALSE(fm->createDirectoryAtPath(root + "/a/b", false));
    ASSERT_TRUE(NSData::writeToFile(std::string(100, 'x'), root + "/a/b/one.jpg"));
    ASSERT_TRUE(NSData::writeToFile(std::string(23, 'y'), root + "/two.jpg"));
    bool isDir = false;
    EXPECT_TRUE(fm->fileExistsAtPath(root + "/a", &isDir));
    EXPECT_TRUE(isDir);
    EXPECT_TRUE(fm->fileExistsAtPath(root + "/two.jpg", &isDir));
    EXPECT_FALSE(isDir);
    EXPECT_FALSE(fm->fileExistsAtPath(root + "/none", &isDir));
    // Listings are compared in name order, and this one names direct children only. The subpaths
    // call below also goes down into folders and puts each folder before its contents.
    EXPECT_EQ(fm->contentsOfDirectoryAtPath(root), (std::vector<std::string> { "a", "two.jpg" }));
    EXPECT_FALSE(fm->contentsOfDirectoryAtPath(root + "/two.jpg").has_value());
    EXPECT_EQ(fm->subpathsOfDirectoryAtPath(root), (std::vector<std::string> { "a", "a/b", "a/b/one.jpg", "two.jpg" }));
    // The entries follow the order of the subpaths above: 0 is a, 1 is a/b, 2 is a/b/one.jpg and 3
    // is two.jpg. The indexes below depend on it.
    auto entries = fm->enumeratorAtPath(root);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2].attributes.fileSize, 100u);
    EXPECT_TRUE(entries[1].attributes.isDirectory);
    EXPECT_NEAR(entries[3].attributes.modificationDate.timeIntervalSince1970, static_cast<double>(std::time(nullptr)), 120);
    // A folder's size is the sum of the files below it, 100 + 23 = 123, with nothing added for the
    // folders themselves.
    EXPECT_EQ(fm->sizeOfItemAtPath(root), 123u);
    EXPECT_EQ(fm->attributesOfItemAtPath(root + "/two.jpg")->fileSize, 23u);

    std::string error;
    // Naming an existing folder as the target does not move the file into it. The move is refused
    // and two.jpg stays, which the next move relies on.
    EXPECT_FALSE(fm->moveItemAtPath(root + "/two.jpg", root + "/a", &error)); // target exists
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fm->moveItemAtPath(root + "/two.jpg", root + "/a/three.jpg"));
    EXPECT_FALSE(fm->fileExistsAtPath(root + "/two.jpg"));
    EXPECT_TRUE(fm->copyItemAtPath(root + "/a", root + "/copy"));
    // By now a holds one.jpg with 100 bytes and three.jpg with 23, so the copy must add up to 123
    // again.
    EXPECT_EQ(fm->sizeOfItemAtPath(root + "/copy"), 123u);
    EXPECT_TRUE(fm->removeItemAtPath(root + "/a"));
    EXPECT_FALSE(fm->fileExistsAtPath(root + "/a/b/one.jpg"));
    EXPECT_FALSE(fm->removeItemAtPath(root + "/a")); // already gone
}

TEST_F(AtomicWriteTest, WriteReadAndReplace)
{
    const std::string path = Sandbox::documentsDirectory() + "/folio_user.data";
    EXPECT_FALSE(NSData::dataWithContentsOfFile(path).has_value());
    // The length 7 counts the NUL between the words, so a write or read that stops at a NUL would
    // lose "two".
    ASSERT_TRUE(NSData::writeToFile(std::string("one\0two", 7), path));
    EXPECT_EQ(NSData::dataWithContentsOfFile(path), std::string("one\0two", 7));
    ASSERT_TRUE(NSData::writeToFile(std::vector<uint8_t> { 1, 2, 3 }, path));
    EXPECT_EQ(NSData::bytesWithContentsOfFile(path), (std::vector<uint8_t> { 1, 2, 3 }));
    EXPECT_FALSE(NSData::dataWithContentsOfFile(Sandbox::documentsDirectory()).has_value()); // a folder is no file
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(Sandbox::documentsDirectory())->size(), 1u); // no temporary left
}

TEST_F(AtomicWriteTest, FailedWritesLeaveTheOldFile)
{
    const std::string docs = Sandbox::documentsDirectory();
    const std::string path = docs + "/access_token.data";
    ASSERT_TRUE(NSData::writeToFile("old contents", path));

    // The target is a folder: the rename cannot replace it.
    fs::create_directories(docs + "/folder/inner");
    std::string error;
    // The folder is not empty, and its inner folder must survive the refused write.
    EXPECT_FALSE(NSData::writeToFile("new", docs + "/folder", true, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(docs + "/folder/inner"));

    // The folder is missing.
    EXPECT_FALSE(NSData::writeToFile("new", docs + "/missing/x.data"));

    // The write itself fails half-way (the file-size limit stands in for a full disk).
    struct rlimit old {};
    // The old limit is kept because it applies to the whole process and has to be put back before
    // later writes.
    getrlimit(RLIMIT_FSIZE, &old);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write call returns an error that the code under test can handle.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. Eight bytes are far fewer than the 4096 to be written.
    small.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is stored and checked only after the limit and the signal handler are restored,
    // so the checks and their output do not run under the 8-byte limit.
    bool wrote = NSData::writeToFile(std::string(4096, 'n'), path);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(wrote);
    EXPECT_EQ(NSData::dataWithContentsOfFile(path), "old contents");
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(docs);
    EXPECT_EQ(names, (std::vector<std::string> { "access_token.data", "folder" })); // the temporary is gone
}

} // namespace
