// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "cli/CliOptions.h"
#include "cli/SettingsOverlay.h"
#include "site/Settings.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Exercises a temporary settings copy that lays command-line options over a user's ini file. While
// an overlay lives, SettingsFilePath points at the copy, so most checks read values through the
// same global getters a program would use. That redirection is process-wide state, which is why
// tests record the path first and compare it once the overlay has gone or could not be made. The
// user's own file must stay untouched throughout.
int ModeOf(const std::string& path) {
    struct stat st = {};
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 07777);
}

bool Exists(const std::string& path) {
    struct stat st = {};
    return ::stat(path.c_str(), &st) == 0;
}

// The comment line and the unchanged keys matter to the byte-for-byte comparisons: a rewrite that
// dropped or reordered anything would show up there.
const char kUserIni[] =
    "; written by hand\n"
    "[Setup]\n"
    "DownloadFolder=/srv/sites\n"
    "NumberOfTreads=3\n"
    "InternetArea=1\n"
    "TimeOut=77\n"
    "CodePage=2\n";

TEST(SettingsOverlay, OptionsReplaceOnlyTheValuesTheyName) {
    TempDir dir;
    WriteFile(dir / "dnld.ini", kUserIni);
    const std::string pathBefore = SettingsFilePath();
    CliOptions options;
    options.folder = dir / "out";
    options.threads = 16;
    options.types = 2;
    options.depth = 7;

    std::string folder;
    {
        std::string error;
        auto overlay = SettingsOverlay::Create(dir / "dnld.ini", options, error);
        ASSERT_TRUE(overlay) << error;
        folder = overlay->folder();
        EXPECT_EQ(SettingsFilePath(), overlay->path());
        EXPECT_EQ(ModeOf(folder), 0700);
        EXPECT_EQ(ModeOf(overlay->path()) & 077, 0);

        EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, "?"), dir / "out");
        EXPECT_EQ(GetSetupInt(setting::NumberOfTreads.key, -1), 16);
        EXPECT_EQ(GetSetupInt(setting::FileTypesArea.key, -1), 2);
        EXPECT_EQ(GetSetupInt(setting::ReferDepth.key, -1), 7);
        // Not named on the command line: as the user's file has them, or the defaults.
        EXPECT_EQ(GetSetupInt(setting::InternetArea.key, -1), 1);
        EXPECT_EQ(GetSetupInt(setting::TimeOut.key, -1), 77);
        EXPECT_EQ(GetSetupInt(setting::CodePage.key, -1), 2);
        EXPECT_EQ(GetSetupInt(setting::Delay), setting::Delay.defaultValue);
    }
    EXPECT_EQ(ReadFile(dir / "dnld.ini"), kUserIni);
    EXPECT_FALSE(Exists(folder));
    EXPECT_EQ(SettingsFilePath(), pathBefore);
}

TEST(SettingsOverlay, MissingFileGivesDefaultsAndTheOverrides) {
    TempDir dir;
    CliOptions options;
    options.area = 2;
    options.codePage = 1;
    std::string error;
    auto overlay = SettingsOverlay::Create(dir / "none.ini", options, error);
    ASSERT_TRUE(overlay) << error;
    EXPECT_EQ(GetSetupInt(setting::InternetArea.key, -1), 2);
    EXPECT_EQ(GetSetupInt(setting::CodePage.key, -1), 1);
    EXPECT_EQ(GetSetupInt(setting::NumberOfTreads), setting::NumberOfTreads.defaultValue);
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, "default"), "default");
    EXPECT_FALSE(Exists(dir / "none.ini"));
}

TEST(SettingsOverlay, WithoutOptionsTheCopyIsTheFile) {
    TempDir dir;
    WriteFile(dir / "dnld.ini", kUserIni);
    std::string error;
    auto overlay = SettingsOverlay::Create(dir / "dnld.ini", CliOptions{}, error);
    ASSERT_TRUE(overlay) << error;
    EXPECT_EQ(ReadFile(overlay->path()), kUserIni);
}

TEST(SettingsOverlay, AnOptionTheCopyCannotHoldFailsTheCopy) {
    TempDir dir;
    WriteFile(dir / "dnld.ini", kUserIni);
    const std::string pathBefore = SettingsFilePath();
    CliOptions options;
    // An ini value ends with its line, so a folder name holding a line break cannot be stored.
    // Create must then return nothing, fill in the error and leave the active path alone.
    options.folder = dir / "a\nb";
    std::string error;
    auto overlay = SettingsOverlay::Create(dir / "dnld.ini", options, error);
    EXPECT_FALSE(overlay);
    EXPECT_NE(error, "");
    EXPECT_EQ(SettingsFilePath(), pathBefore);
    EXPECT_EQ(ReadFile(dir / "dnld.ini"), kUserIni);
}

}  // namespace
