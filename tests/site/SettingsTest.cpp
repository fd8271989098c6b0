// SPDX-License-Identifier: MIT
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "site/Settings.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

// Gives every test a home folder of its own and no settings path from the environment, and
// puts the caller's environment back afterwards.
class Settings : public ::testing::Test {
  protected:
    // An unset variable is remembered as nullopt, which keeps it apart from one that is set but
    // empty. HOME is set only after the loop, because the loop clears it too. The path given to
    // SetSettingsFilePath outlives a single test, so it is emptied here and again in TearDown.
    void SetUp() override {
        for (const char* name : kVariables) {
            const char* value = std::getenv(name);
            m_saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("HOME", m_home.c_str(), 1);
        SetSettingsFilePath("");
    }
    void TearDown() override {
        SetSettingsFilePath("");
        // m_saved was filled in the order of kVariables, so the same index names a variable and
        // its old value.
        for (std::size_t i = 0; i < std::size(kVariables); ++i) {
            if (m_saved[i])
                ::setenv(kVariables[i], m_saved[i]->c_str(), 1);
            else
                ::unsetenv(kVariables[i]);
        }
    }

    static constexpr const char* kVariables[] = {"HOME", "XDG_CONFIG_HOME", "TRAWLIX_INI"};
    // Members are initialised in the order of declaration: m_home is built from m_dir and m_ini
    // from m_home, so these three must stay in this order.
    TempDir m_dir;
    const std::string m_home = m_dir / "home";
    const std::string m_ini = m_home + "/.config/Trawlix/dnld.ini";
    std::vector<std::optional<std::string>> m_saved;
};

// Runs body as an unprivileged user when the tests run as root, for whom no folder is
// read-only. Returns what body returned.
bool AsUnprivilegedUser(const std::function<bool()>& body) {
    if (::geteuid() != 0) return body();
    // The child works on a copy of the memory, so its answer can come back only as an exit status:
    // 1 for true, 0 for false and 2 when the privileges could not be dropped.
    const pid_t child = ::fork();
    if (child == 0) {
        // The groups go first and the user last, since a process that has given up root may no
        // longer change its groups. _exit then ends the child without running exit handlers or
        // flushing output buffers copied from the parent, which would print test output twice.
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        ::_exit(body() ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "could not drop privileges";
    // A child that was ended by a signal has no exit status of its own and counts as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

TEST_F(Settings, FilePathComesFromTheOverrideTheEnvironmentOrTheHomeFolder) {
    // Each step adds a stronger source and leaves the weaker ones set, so every answer shows which
    // source wins: the home folder, then XDG_CONFIG_HOME, then TRAWLIX_INI, then the path set by
    // the program.
    EXPECT_EQ(SettingsFilePath(), m_ini);
    ::setenv("XDG_CONFIG_HOME", "relative/config", 1);  // to be ignored when not absolute
    EXPECT_EQ(SettingsFilePath(), m_ini);
    ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    EXPECT_EQ(SettingsFilePath(), m_dir / "config/Trawlix/dnld.ini");
    ::setenv("TRAWLIX_INI", (m_dir / "env.ini").c_str(), 1);
    EXPECT_EQ(SettingsFilePath(), m_dir / "env.ini");
    SetSettingsFilePath(m_dir / "option.ini");
    EXPECT_EQ(SettingsFilePath(), m_dir / "option.ini");
    // An empty path removes the override instead of becoming the path, so the environment applies
    // again.
    SetSettingsFilePath("");
    EXPECT_EQ(SettingsFilePath(), m_dir / "env.ini");
}

TEST_F(Settings, ReadsAndWritesGoToTheChosenFile) {
    WriteFile(m_dir / "env.ini", "[Setup]\nDelay=5\n");
    WriteFile(m_dir / "option.ini", "[Setup]\nDelay=6\n");
    ::setenv("TRAWLIX_INI", (m_dir / "env.ini").c_str(), 1);
    EXPECT_EQ(GetSetupInt(setting::Delay.key, 0), 5);
    SetSettingsFilePath(m_dir / "option.ini");
    EXPECT_EQ(GetSetupInt(setting::Delay.key, 0), 6);
    ASSERT_TRUE(WriteSetupInt(setting::Delay.key, 7));
    EXPECT_EQ(ReadFile(m_dir / "option.ini"), "[Setup]\nDelay=7\n");
    EXPECT_EQ(ReadFile(m_dir / "env.ini"), "[Setup]\nDelay=5\n");
    EXPECT_FALSE(std::filesystem::exists(m_ini));
}

TEST_F(Settings, WithNoFileEveryKeyHasItsDefault) {
    SetupValues expected;
    expected.DownloadFolder = m_home + "/Downloads/Trawlix/";
    expected.NeededKB = 10000;
    expected.FileTypesArea = 0;
    expected.InternetArea = 0;
    expected.NumberOfTreads = 10;
    expected.ReferDepth = 2;
    expected.ShutAtterDownLoad = 0;
    expected.DiscAtterDownLoad = 0;
    expected.m_EndPerTime = 0;
    expected.m_Hour = 7;
    expected.m_Min = 30;
    expected.TimeOut = 1000;
    expected.Delay = 1000;
    expected.RetryNumder = 2;
    expected.CodePage = 0;
    expected.VidSponsor = 1;
    expected.FollowStyleSheets = 0;
    expected.PageRequisites = 1;
    EXPECT_EQ(ReadAllSetup(), expected);
    EXPECT_EQ(SetupValues(), expected);
    EXPECT_EQ(setting::IsDebug.defaultValue, 0);
    EXPECT_EQ(GetSetupInt(setting::IsDebug.key, 42), 42);
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, "/x/"), "/x/");

    // A file without the section, or without the key, gives the defaults as well.
    WriteFile(m_ini, "[Other]\nNumberOfTreads=3\n[Setup]\nDelay=4\n");
    expected.Delay = 4;
    EXPECT_EQ(ReadAllSetup(), expected);
    EXPECT_EQ(GetSetupInt(setting::NumberOfTreads.key, 10), 10);
    // Reading never creates anything.
    std::filesystem::remove(m_ini);
    ReadAllSetup();
    EXPECT_EQ(ListFiles(m_dir.path()), std::vector<std::string>{});
}

TEST_F(Settings, WriteAllSetupWritesEveryKeyInTheTableOrder) {
    SetupValues values;
    values.DownloadFolder = "/srv/sites";
    values.NumberOfTreads = 16;
    values.CodePage = -1;
    ASSERT_TRUE(WriteAllSetup(values));
    EXPECT_EQ(ReadFile(m_ini),
              "[Setup]\nDownloadFolder=/srv/sites\nNeededKB=10000\nFileTypesArea=0\n"
              "InternetArea=0\nNumberOfTreads=16\nReferDepth=2\nShutAtterDownLoad=0\n"
              "DiscAtterDownLoad=0\nm_EndPerTime=0\nm_Hour=7\nm_Min=30\nTimeOut=1000\n"
              "Delay=1000\nRetryNumder=2\nCodePage=-1\nVidSponsor=1\nFollowStyleSheets=0\n"
              "PageRequisites=1\nFollowRobots=1\nMaxRetryWaitSeconds=120\nMaxPerServer=0\n"
              "MaxKBPerSecond=0\nMaxSiteMB=0\nMaxMinutes=0\nRenderScripts=0\nRules=\n"
              "CookieFile=\nExtraHeaders=\n");
    EXPECT_EQ(ReadAllSetup(), values);

    // The rules and header lines are kept whole, past the length a folder name may have.
    values.Rules = "\"-*/a b/*\" " + std::string(400, 'x').insert(0, "+");
    values.ExtraHeaders = "X-A: 1\\nX-Token: " + std::string(400, 't');
    ASSERT_TRUE(WriteAllSetup(values));
    EXPECT_EQ(ReadAllSetup().Rules, values.Rules);
    EXPECT_EQ(ReadAllSetup().ExtraHeaders, values.ExtraHeaders);

    // Written again over an existing file, each key stays where it is.
    values.m_Min = 45;
    values.DownloadFolder = " /with blanks/ ";
    ASSERT_TRUE(WriteAllSetup(values));
    EXPECT_EQ(ReadAllSetup(), values);
    EXPECT_NE(ReadFile(m_ini).find("\nm_Hour=7\nm_Min=45\nTimeOut=1000\n"), std::string::npos);
}

TEST_F(Settings, IntegerValuesReadAsTheirLeadingSignAndDigits) {
    struct Case {
        const char* text;  // as it stands after "Key=" in the file
        int expected;
    };
    // Blanks are skipped, then one sign and the digits directly after it are read, up to the first
    // other character: 3.9 gives 3, 0x10 gives 0 and "- 7" gives 0. Text without leading digits is
    // 0 and not the default. Numbers out of range stop at INT_MAX or INT_MIN instead of wrapping
    // round. Quotes are removed before this, so the blanks inside " -7 " are skipped as well.
    const std::vector<Case> cases = {
        {"12", 12},
        {"12abc", 12},
        {"abc", 0},
        {" -7", -7},
        {"+3", 3},
        {"007", 7},
        {"3.9", 3},
        {"12 34", 12},
        {"0x10", 0},
        {"1e3", 1},
        {"-", 0},
        {"+", 0},
        {"- 7", 0},
        {"--7", 0},
        {"\"12\"", 12},
        {"\" -7 \"", -7},
        {"\xD9\xA1\xD9\xA2", 0},  // digits of another script
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"", 99},  // an empty value is no value: the default
        {"  ", 99},
    };
    for (const Case& c : cases) {
        WriteFile(m_ini, std::string("[Setup]\nKey=") + c.text + "\n");
        EXPECT_EQ(GetSetupInt("Key", 99), c.expected) << '[' << c.text << ']';
    }
}

TEST_F(Settings, StringValuesAreCutTo259Bytes) {
    const std::string long_folder = "/" + std::string(300, 'a');
    WriteFile(m_ini, "[Setup]\nDownloadFolder=" + long_folder + "\n");
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), long_folder.substr(0, 259));
    EXPECT_EQ(ReadAllSetup().DownloadFolder, long_folder.substr(0, 259));

    // A two-byte character across the limit goes whole.
    const std::string accented = std::string(258, 'a') + "\xC3\xA9" + "b";
    WriteFile(m_ini, "[Setup]\nDownloadFolder=" + accented + "\n");
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), std::string(258, 'a'));
    const std::string fits = std::string(257, 'a') + "\xC3\xA9" + "b";
    WriteFile(m_ini, "[Setup]\nDownloadFolder=" + fits + "\n");
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), fits.substr(0, 259));

    WriteFile(m_ini, "[Setup]\nDownloadFolder=\"/srv/my sites/\"\nEmpty=\n");
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, "/x/"), "/srv/my sites/");
    EXPECT_EQ(GetSetupString("Empty", "/x/"), "");
}

TEST_F(Settings, AHandWrittenFileKeepsEverythingButTheKeyWritten) {
    const std::string original =
        "; Trawlix settings, edited by hand\r\n"
        "\r\n"
        "[Proxy]\r\n"
        "NumberOfTreads=99\r\n"
        "\r\n"
        "[sETUP]\r\n"
        "  numberoftreads = 4\t\r\n"
        "downloadfolder = \"/srv/sites/\"\r\n"
        "MyOwnKey=kept as it is\r\n"
        "# a note at the end of the section\r\n"
        "\r\n"
        "[Tail]\r\n"
        "x=1";
    WriteFile(m_ini, original);
    EXPECT_EQ(GetSetupInt(setting::NumberOfTreads.key, 10), 4);
    EXPECT_EQ(GetSetupString(setting::DownloadFolder.key, ""), "/srv/sites/");

    ASSERT_TRUE(WriteSetupInt(setting::NumberOfTreads.key, 12));
    std::string expected = original;
    expected.replace(expected.find("= 4\t"), 4, "= 12");
    EXPECT_EQ(ReadFile(m_ini), expected);

    ASSERT_TRUE(WriteSetupInt(setting::ReferDepth.key, 3));
    expected.insert(expected.find("# a note"), "ReferDepth=3\r\n");
    EXPECT_EQ(ReadFile(m_ini), expected);
    EXPECT_EQ(GetSetupInt(setting::NumberOfTreads.key, 10), 12);
    EXPECT_EQ(GetSetupInt(setting::ReferDepth.key, 2), 3);
}

// Header lines may carry credentials: a file that holds some is made its owner's only, and
// one without keeps the mode its user gave it.
TEST_F(Settings, AFileWithHeaderLinesIsItsOwnersOnly) {
    WriteFile(m_ini, "[Setup]\n");
    ASSERT_EQ(::chmod(m_ini.c_str(), 0644), 0);
    const auto mode = [&] {
        struct stat status {};
        EXPECT_EQ(::stat(m_ini.c_str(), &status), 0);
        return status.st_mode & 07777;
    };
    ASSERT_TRUE(WriteSetupInt(setting::Delay.key, 1));
    EXPECT_EQ(mode(), 0644u);
    ASSERT_TRUE(WriteSetupString(setting::ExtraHeaders.key, "Authorization: Bearer t0ken"));
    EXPECT_EQ(mode(), 0600u);
    ASSERT_TRUE(WriteSetupInt(setting::Delay.key, 2));
    EXPECT_EQ(mode(), 0600u);
}

TEST_F(Settings, EveryReadGoesToTheFile) {
    WriteFile(m_ini, "[Setup]\nTimeOut=5\n");
    EXPECT_EQ(GetSetupInt(setting::TimeOut.key, 1000), 5);
    WriteFile(m_ini, "[Setup]\nTimeOut=6\n");
    EXPECT_EQ(GetSetupInt(setting::TimeOut.key, 1000), 6);
    ASSERT_TRUE(WriteSetupInt(setting::TimeOut.key, 7));
    EXPECT_EQ(GetSetupInt(setting::TimeOut.key, 1000), 7);
    std::filesystem::remove(m_ini);
    EXPECT_EQ(GetSetupInt(setting::TimeOut.key, 1000), 1000);
}

TEST_F(Settings, AFailedWriteLeavesTheOldFileAsItWas) {
    const std::string original = "[Setup]\nDelay=5\n";
    WriteFile(m_ini, original);
    const std::string folder = m_home + "/.config/Trawlix";
    // The user below must reach the file to read it, but may not create files beside it.
    for (const std::string& path : {m_dir.path(), m_home, m_home + "/.config"})
        ASSERT_EQ(::chmod(path.c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(m_ini.c_str(), 0644), 0);

    EXPECT_FALSE(AsUnprivilegedUser([] { return WriteSetupInt(setting::Delay.key, 6); }));
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFile(m_ini), original);
    EXPECT_EQ(ListFiles(folder), std::vector<std::string>{"dnld.ini"});

    // A settings path that cannot be read is not overwritten.
    SetSettingsFilePath(m_dir / "folder");
    std::filesystem::create_directories(m_dir / "folder/inside");
    EXPECT_FALSE(WriteSetupInt(setting::Delay.key, 6));
    EXPECT_TRUE(std::filesystem::is_directory(m_dir / "folder/inside"));
}

TEST_F(Settings, ReadersSeeTheOldFileOrTheNewOneWhileItIsRewritten) {
    std::string text = "[Setup]\nNumberOfTreads=4\n";
    for (int i = 0; i < 200; ++i) text += "Padding" + std::to_string(i) + "=some text\n";
    WriteFile(m_ini, text);

    std::atomic<bool> writing{true};
    std::atomic<int> wrongReads{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (writing) {
                const int value = GetSetupInt(setting::NumberOfTreads.key, 10);
                if (value != 4 && value != 5) ++wrongReads;
            }
        });
    }
    bool allWritten = true;
    for (int i = 0; i < 200; ++i)
        allWritten = WriteSetupInt(setting::NumberOfTreads.key, 4 + i % 2) && allWritten;
    writing = false;
    for (std::thread& reader : readers) reader.join();
    EXPECT_TRUE(allWritten);
    EXPECT_EQ(wrongReads, 0);
}

TEST_F(Settings, WritersOnSeveralThreadsKeepEachOthersKeys) {
    std::vector<std::thread> writers;
    // Each thread has a key of its own, but a write reads the whole file and replaces it. Unless
    // that happens as one step, a thread could put back a text that lacks what another has just
    // written.
    for (int w = 0; w < 4; ++w) {
        writers.emplace_back([w] {
            for (int i = 0; i < 25; ++i) WriteSetupInt("Key" + std::to_string(w), i);
        });
    }
    for (std::thread& writer : writers) writer.join();
    // Each loop ends with i at 24, so that is the last value each key received.
    for (int w = 0; w < 4; ++w) EXPECT_EQ(GetSetupInt("Key" + std::to_string(w), -1), 24) << w;
    EXPECT_EQ(ListFiles(m_home + "/.config/Trawlix"), std::vector<std::string>{"dnld.ini"});
}

TEST_F(Settings, DefaultDownloadFolderFollowsTheUserDownloadDirectory) {
    struct Case {
        const char* userDirs;  // content of user-dirs.dirs, nullptr for none
        std::string expected;
    };
    // The last assignment in the file wins, and a comment or a relative path leaves the default.
    // $HOME is replaced, \" becomes a plain quote, and the quotes round the value may be missing.
    // Trawlix/ is added with a single slash before it, whether or not the path already ended in
    // one.
    const std::vector<Case> cases = {
        {nullptr, m_home + "/Downloads/Trawlix/"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\xC3\xA9l\xC3\xA9\"\n",
         m_home + "/T\xC3\xA9l\xC3\xA9/Trawlix/"},
        {"XDG_DOWNLOAD_DIR=\"/data/dl/\"\n", "/data/dl/Trawlix/"},
        {"XDG_DOWNLOAD_DIR=\"/first\"\n  XDG_DOWNLOAD_DIR=\"/second\"\n", "/second/Trawlix/"},
        {"# XDG_DOWNLOAD_DIR=\"/commented\"\n", m_home + "/Downloads/Trawlix/"},
        {"XDG_DOWNLOAD_DIR=\"relative\"\n", m_home + "/Downloads/Trawlix/"},
        {"XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\"\"\n", m_home + "/a \"b\"/Trawlix/"},
        {"XDG_DOWNLOAD_DIR=$HOME/bare\n", m_home + "/bare/Trawlix/"},
        {"XDG_DOWNLOAD_DIR=\"$HOME\"\n", m_home + "/Trawlix/"},
    };
    const std::string userDirs = m_home + "/.config/user-dirs.dirs";
    for (const Case& c : cases) {
        // The file of the previous case is removed first, so that nullptr really means no file.
        std::filesystem::remove(userDirs);
        if (c.userDirs) WriteFile(userDirs, c.userDirs);
        EXPECT_EQ(DefaultDownloadFolder(), c.expected) << (c.userDirs ? c.userDirs : "none");
    }

    ::setenv("XDG_CONFIG_HOME", (m_dir / "config").c_str(), 1);
    // The file from the last case is still in the home folder and would give Trawlix/ directly
    // under it. The answer Elsewhere shows that only the folder named by XDG_CONFIG_HOME is
    // searched.
    WriteFile(m_dir / "config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Elsewhere\"\n");
    EXPECT_EQ(DefaultDownloadFolder(), m_home + "/Elsewhere/Trawlix/");
    EXPECT_EQ(ReadAllSetup().DownloadFolder, m_home + "/Elsewhere/Trawlix/");
}

}  // namespace
