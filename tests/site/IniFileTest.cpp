// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "site/IniFile.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Checks how INI text is read, edited and saved. An IniFile holds the whole text, given directly
// or through Load; Get looks a value up in it, Set edits it in memory and returns false when it
// refuses, and Text shows the result. Nothing reaches the disk until Save, which writes a
// temporary file and renames it over the target. The tests therefore compare exact text, and after
// a save they also list the folder to see that no temporary file stayed behind.
TEST(IniFile, ReadsValuesAsTheProfileFunctionsDo) {
    struct Case {
        const char* text;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    // Section and key names match without regard to case or surrounding blanks, and one matching
    // pair of outer quotes is taken off the value. The first match wins, but a section that lacks
    // the key does not end the search: in the row with [Other] between two Setup sections, the
    // later [setup] supplies 2. An absent key gives nullopt, while "Delay=" gives an empty string,
    // so callers can tell the two apart.
    const std::vector<Case> cases = {
        {"[Setup]\nDelay=5\n", "Setup", "Delay", "5"},
        {"[SETUP]\ndelay=5\n", "setup", "DELAY", "5"},
        {"[ Setup ]  trailing\n  Delay  =  5  \n", "Setup", "Delay", "5"},
        {"[Setup\nDelay=5\n", "Setup", "Delay", "5"},
        {"[Setup]\r\nDelay=5\r\n", "Setup", "Delay", "5"},
        {"[Setup]\nDelay=5", "Setup", "Delay", "5"},
        {"\xEF\xBB\xBF[Setup]\nDelay=5\n", "Setup", "Delay", "5"},
        {"[Setup]\nDelay=\n", "Setup", "Delay", ""},
        {"[Setup]\nDelay=  \"  5 \"  \n", "Setup", "Delay", "  5 "},
        {"[Setup]\nDelay='5'\n", "Setup", "Delay", "5"},
        {"[Setup]\nDelay=\"5'\n", "Setup", "Delay", "\"5'"},
        {"[Setup]\nDelay=\"\n", "Setup", "Delay", "\""},
        {"[Setup]\nDelay=5 ; not a comment\n", "Setup", "Delay", "5 ; not a comment"},
        {"[Setup]\nFolder=/a=b/\n", "Setup", "Folder", "/a=b/"},
        {"[Setup]\nDelay=1\nDelay=2\n", "Setup", "Delay", "1"},
        {"[Setup]\n[Other]\nDelay=1\n[setup]\nDelay=2\n", "Setup", "Delay", "2"},
        {"[Setup]\nDelay=1\n[setup]\nDelay=2\n", "Setup", "Delay", "1"},
        {"Delay=1\n[Setup]\n", "Setup", "Delay", std::nullopt},
        {"[Other]\nDelay=1\n", "Setup", "Delay", std::nullopt},
        {"[Setup]\n;Delay=1\n#Delay=2\n", "Setup", "Delay", std::nullopt},
        {"[Setup]\nDelay\n", "Setup", "Delay", std::nullopt},
        {"[Setup]\n=5\n", "Setup", "", std::nullopt},
        {"[Setup]\nDelayed=5\n", "Setup", "Delay", std::nullopt},
        {"", "Setup", "Delay", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IniFile(c.text).Get(c.section, c.key), c.expected) << c.text;
}

TEST(IniFile, SetChangesOnlyTheLineOfTheKey) {
    struct Case {
        const char* before;
        const char* key;
        const char* value;
        const char* after;
    };
    // Only the value and the blanks after it are replaced: "  delay =  7  " becomes "  delay =
    // 5", with its indent and spacing before the value kept. Added lines use the line ending the
    // file already has, and an unfinished last line is ended first. Quotes are added only when
    // reading would otherwise strip something, as with outer blanks or outer quotes; a"b stays
    // bare.
    const std::vector<Case> cases = {
        {"", "Delay", "5", "[Setup]\nDelay=5\n"},
        {"; mine\n[setup]\n  delay =  7  \nx=1\n", "Delay", "5",
         "; mine\n[setup]\n  delay =  5\nx=1\n"},
        {"[Setup]\r\nDelay=7\r\nx=1\r\n", "Delay", "", "[Setup]\r\nDelay=\r\nx=1\r\n"},
        {"[Setup]\nDelay=\n", "Delay", "5", "[Setup]\nDelay=5\n"},
        {"[Setup]\nDelay=\"7\"\n", "Delay", "5", "[Setup]\nDelay=5\n"},
        // A new key goes after the section's last entry, not after what leads to the next one.
        {"[Setup]\r\na=1\r\n; b\r\n\r\n[Next]\r\nc=3\r\n", "Delay", "5",
         "[Setup]\r\na=1\r\nDelay=5\r\n; b\r\n\r\n[Next]\r\nc=3\r\n"},
        {"[Setup]\n\n[Next]\n", "Delay", "5", "[Setup]\nDelay=5\n\n[Next]\n"},
        {"[Other]\r\nDelay=1", "Delay", "5", "[Other]\r\nDelay=1\r\n[Setup]\r\nDelay=5\r\n"},
        {"[Setup]\na=1", "Delay", "5", "[Setup]\na=1\nDelay=5\n"},
        {"[Setup]\na=1\n[setup]\nDelay=2\n", "Delay", "5", "[Setup]\na=1\n[setup]\nDelay=5\n"},
        {"\xEF\xBB\xBF[Setup]\n", "Delay", "5", "\xEF\xBB\xBF[Setup]\nDelay=5\n"},
        {"", "Folder", " /a b/ ", "[Setup]\nFolder=\" /a b/ \"\n"},
        {"", "Folder", "'x'", "[Setup]\nFolder=\"'x'\"\n"},
        {"", "Folder", "a\"b", "[Setup]\nFolder=a\"b\n"},
    };
    for (const Case& c : cases) {
        IniFile file(c.before);
        EXPECT_TRUE(file.Set("Setup", c.key, c.value)) << c.before;
        EXPECT_EQ(file.Text(), c.after) << c.before;
    }
}

TEST(IniFile, WhatIsWrittenReadsBackUnchanged) {
    // These values would be misread if some were written bare, such as those with outer blanks or
    // outer quotes, or they hold characters that mean something elsewhere in the format.
    for (const char* value : {"", " ", "  lead", "trail  ", "\"q\"", "'q'", "\"", "\"\"", "a=b",
                              "; c", "[s]", "\t\"x\" "}) {
        // The second key shows that the new line did not disturb its neighbour.
        IniFile file("[Setup]\nOther=1\n");
        ASSERT_TRUE(file.Set("Setup", "Key", value));
        EXPECT_EQ(IniFile(file.Text()).Get("setup", "key"), value) << '[' << value << ']';
        EXPECT_EQ(IniFile(file.Text()).Get("Setup", "Other"), "1");
    }
}

TEST(IniFile, RefusesTextThatWouldBreakTheLines) {
    struct Case {
        std::string section, key, value;
    };
    // A line break would start a new line, an equals sign in a key would move the point where the
    // line is split, and a key beginning with a semicolon or bracket would read as a comment or a
    // section. The value with a zero byte is given with its length 3, because a string built from
    // the literal alone would end at that byte.
    const std::vector<Case> cases = {
        {"Setup", "Key", "a\nOther=1"}, {"Setup", "Key", "a\rb"}, {"Setup", "Key", {"a\0b", 3}},
        {"Setup", "K\ney", "1"},        {"Setup", "K=ey", "1"},   {"Setup", "", "1"},
        {"Setup", "  ", "1"},           {"Setup", ";Key", "1"},   {"Setup", "[Key", "1"},
        {"Se]tup", "Key", "1"},         {"Se\ntup", "Key", "1"},
    };
    for (const Case& c : cases) {
        IniFile file("[Setup]\nKey=0\n");
        EXPECT_FALSE(file.Set(c.section, c.key, c.value)) << c.section << '/' << c.key;
        // A refused Set must leave the text untouched, not partly edited.
        EXPECT_EQ(file.Text(), "[Setup]\nKey=0\n");
    }
}

TEST(IniFile, LoadTellsAMissingFileFromAnUnreadableOne) {
    TempDir dir;
    std::error_code ec;
    IniFile::Load(dir / "none.ini", ec);
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);

    // A folder exists but cannot be read as a file. It needs an error other than "not found", so
    // that a caller can treat a missing file as empty settings without treating an unreadable one
    // the same way.
    IniFile::Load(dir.path(), ec);
    EXPECT_TRUE(ec);
    EXPECT_NE(ec, std::errc::no_such_file_or_directory);

    // ec still holds the failure from the folder, so a successful Load has to clear it.
    WriteFile(dir / "a.ini", "[Setup]\r\nKey=1\r\n");
    EXPECT_EQ(IniFile::Load(dir / "a.ini", ec).Text(), "[Setup]\r\nKey=1\r\n");
    EXPECT_FALSE(ec);
}

TEST(IniFile, SaveCreatesTheFolderAndLeavesNoTemporaryFile) {
    TempDir dir;
    const IniFile file("[Setup]\nKey=1\n");
    ASSERT_TRUE(file.Save(dir / "a/b/dnld.ini"));
    // The listing gives paths relative to the folder, so a leftover temporary file would appear as
    // a second entry.
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"a/b/dnld.ini"});
    EXPECT_EQ(ReadFile(dir / "a/b/dnld.ini"), "[Setup]\nKey=1\n");

    ASSERT_TRUE(IniFile("[Setup]\nKey=2\n").Save(dir / "a/b/dnld.ini"));
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"a/b/dnld.ini"});
    EXPECT_EQ(ReadFile(dir / "a/b/dnld.ini"), "[Setup]\nKey=2\n");
}

TEST(IniFile, SaveReplacesTheFileAndKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir / "dnld.ini";
    WriteFile(path, "old");
    // 0640 differs from the 0644 that a new file gets under the common umask 022, so the later
    // comparison shows that the mode was carried over to the replacement.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    ASSERT_TRUE(IniFile("new\n").Save(path));
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    // The mask drops the file type bits of st_mode and leaves the permissions.
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    // A new inode: the old file was replaced whole, never rewritten where a reader has it open.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(ReadFile(path), "new\n");
}

TEST(IniFile, SaveWritesThroughASymbolicLink) {
    TempDir dir;
    WriteFile(dir / "kept/dnld.ini", "old");
    std::filesystem::create_directories(dir / "config");
    // A relative link target is resolved from the folder of the link, so this one leads from
    // config to kept.
    std::filesystem::create_symlink("../kept/dnld.ini", dir / "config/dnld.ini");

    ASSERT_TRUE(IniFile("new\n").Save(dir / "config/dnld.ini"));
    // Renaming onto the link's own path would turn the link into a plain file and leave the old
    // text in kept. The save has to follow the link and replace the file it points to.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "config/dnld.ini"));
    EXPECT_EQ(ReadFile(dir / "kept/dnld.ini"), "new\n");
    EXPECT_EQ(ListFiles(dir / "kept"), std::vector<std::string>{"dnld.ini"});
}

TEST(IniFile, FailedSaveLeavesNothingBehind) {
    TempDir dir;
    // The rename fails after the temporary file was written: the target is a folder.
    std::filesystem::create_directories(dir / "dnld.ini/inside");
    EXPECT_FALSE(IniFile("new\n").Save(dir / "dnld.ini"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "dnld.ini/inside"));
    // The listing names files and not folders, so an empty result means that the temporary file
    // was removed again.
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{});

    // The folder cannot be created: a file stands where it should be.
    WriteFile(dir / "file", "x");
    EXPECT_FALSE(IniFile("new\n").Save(dir / "file/dnld.ini"));
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"file"});
    EXPECT_FALSE(IniFile("new\n").Save(""));
}

}  // namespace
