// SPDX-License-Identifier: MIT
// A local copy is whole or absent, with unnamed temporary files and with named ones.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "engine/LocalFile.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

class LocalFileKinds : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override { LocalFile::UseUnnamedFiles(GetParam()); }
    void TearDown() override { LocalFile::UseUnnamedFiles(true); }
    TempDir folder;
};

TEST_P(LocalFileKinds, ANewCopyAppearsWholeAndAloneWhenCommitted) {
    const std::string target = folder / "d/page.html";
    WriteFile(folder / "d/other.html", "other");
    LocalFile file;
    ASSERT_TRUE(file.Create(target)) << file.Error();
    ASSERT_TRUE(file.Write("<html>", 6));
    // Nothing under the name while the body arrives.
    for (const std::string& listed : ListFiles(folder.path())) EXPECT_NE(listed, "d/page.html");
    ASSERT_TRUE(file.Write("</html>", 7));
    ASSERT_TRUE(file.Commit()) << file.Error();
    EXPECT_EQ(ReadFile(target), "<html></html>");
    EXPECT_EQ(ListFiles(folder.path()), (std::vector<std::string>{"d/other.html", "d/page.html"}));
}

TEST_P(LocalFileKinds, AnOldCopyStaysWholeUntilTheNewOneReplacesIt) {
    const std::string target = folder / "page.html";
    WriteFile(target, "old");
    {
        LocalFile file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("new body", 8));
        EXPECT_EQ(ReadFile(target), "old");
        ASSERT_TRUE(file.Commit()) << file.Error();
    }
    EXPECT_EQ(ReadFile(target), "new body");
    EXPECT_EQ(ListFiles(folder.path()), std::vector<std::string>{"page.html"});

    // Discarded, or dropped without a commit: the old copy is untouched and nothing is left.
    for (bool discard : {true, false}) {
        LocalFile file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("cut", 3));
        if (discard) file.Discard();
    }
    EXPECT_EQ(ReadFile(target), "new body");
    EXPECT_EQ(ListFiles(folder.path()), std::vector<std::string>{"page.html"});
}

TEST_P(LocalFileKinds, FailuresKeepTheirReasonAndLeaveNothing) {
    LocalFile missing;
    EXPECT_FALSE(missing.Create(folder / "no/such/dir/page.html"));
    EXPECT_EQ(missing.Error(), ENOENT);
    EXPECT_FALSE(missing.Commit());

    // The target's name is taken by a folder: the commit fails and the folder stays as it was.
    const std::string target = folder / "taken";
    WriteFile(target + "/inside.html", "x");
    LocalFile file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_TRUE(file.Write("body", 4));
    EXPECT_FALSE(file.Commit());
    EXPECT_NE(file.Error(), 0);
    EXPECT_EQ(ListFiles(folder.path()), std::vector<std::string>{"taken/inside.html"});
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, LocalFileKinds, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Unnamed" : "Named"; });

}  // namespace
