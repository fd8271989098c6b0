// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/WholeFile.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

TEST(WholeFile, WritesThroughAChainOfLinksAndKeepsTheMode) {
    TempDir dir;
    WriteFile(dir / "keep/real.tlx", "old");
    ASSERT_EQ(::chmod((dir / "keep/real.tlx").c_str(), 0640), 0);
    fs::create_symlink("keep/real.tlx", dir / "middle");
    fs::create_symlink(dir / "middle", dir / "link.tlx");

    ASSERT_FALSE(WriteFileAtomically(dir / "link.tlx", "new"));
    EXPECT_TRUE(fs::is_symlink(dir / "link.tlx"));
    EXPECT_TRUE(fs::is_symlink(dir / "middle"));
    EXPECT_EQ(ReadFile(dir / "keep/real.tlx"), "new");
    EXPECT_EQ(fs::status(dir / "keep/real.tlx").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The temporary file was made beside the file written, and is gone.
    EXPECT_EQ(ListFiles(dir / "keep"), std::vector<std::string>{"real.tlx"});

    // A link to a file not yet made makes that file.
    fs::create_symlink("keep/later.tlx", dir / "dangling");
    ASSERT_FALSE(WriteFileAtomically(dir / "dangling", "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
    EXPECT_EQ(ReadFile(dir / "keep/later.tlx"), "first");
}

TEST(WholeFile, AFileForSecretsIsItsOwnersOnlyNewOrReplaced) {
    TempDir dir;
    const auto mode = [&](const std::string& path) {
        struct stat status {};
        EXPECT_EQ(::stat(path.c_str(), &status), 0);
        return status.st_mode & 07777;
    };
    const mode_t umask = ::umask(0);
    ASSERT_FALSE(WriteFileAtomically(dir / "new", "secret", {.ownerOnly = true}));
    WriteFile(dir / "old", "old");
    ASSERT_EQ(::chmod((dir / "old").c_str(), 0664), 0);
    ASSERT_FALSE(WriteFileAtomically(dir / "old", "secret", {.ownerOnly = true}));
    ::umask(umask);
    EXPECT_EQ(mode(dir / "new"), 0600u);
    EXPECT_EQ(mode(dir / "old"), 0600u);
    EXPECT_EQ(ReadFile(dir / "old"), "secret");
}

TEST(WholeFile, MakesTheFolderOnlyWhenAsked) {
    TempDir dir;
    EXPECT_EQ(WriteFileAtomically(dir / "a/b/file", "x"), std::errc::no_such_file_or_directory);
    EXPECT_FALSE(fs::exists(dir / "a"));

    ASSERT_FALSE(WriteFileAtomically(dir / "a/b/file", "x", {.makeFolder = true}));
    EXPECT_EQ(ReadFile(dir / "a/b/file"), "x");
    ASSERT_FALSE(WriteFileAtomically(dir / "a/b/file", "", {.sync = false}));
    EXPECT_EQ(ReadFile(dir / "a/b/file"), "");
}

TEST(WholeFile, AFailedWriteLeavesTheOldStateAndNoTemporary) {
    TempDir dir;
    WriteFile(dir / "file", "x");
    fs::create_directories(dir / "folder/inside");
    struct Case {
        std::string path;
        WriteOptions options;
    };
    const Case cases[] = {
        {dir / "folder", {}},                        // the rename fails after the write
        {dir / "file/below", {.makeFolder = true}},  // a file stands where the folder would be
        {dir / "file/below", {}},                    // the temporary cannot be made
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(WriteFileAtomically(c.path, "new", c.options));
        EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"file"});
        EXPECT_EQ(ReadFile(dir / "file"), "x");
        EXPECT_TRUE(fs::is_directory(dir / "folder/inside"));
    }
}

TEST(WholeFile, ReadsWholeOrReportsWhy) {
    TempDir dir;
    const std::string big(200000, 'b');
    WriteFile(dir / "big", big);
    std::string bytes = "stale";
    ASSERT_FALSE(ReadWholeFile(dir / "big", bytes));
    EXPECT_EQ(bytes, big);

    bytes = "stale";
    EXPECT_EQ(ReadWholeFile(dir / "missing", bytes), std::errc::no_such_file_or_directory);
    EXPECT_EQ(bytes, "");
    EXPECT_EQ(ReadWholeFile(dir.path(), bytes), std::errc::is_a_directory);
}

}  // namespace
