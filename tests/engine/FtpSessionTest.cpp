// SPDX-License-Identifier: MIT
// The FTP operations of the session layer against the local FTP server.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/FtpConnection.h"
#include "engine/FtpFile.h"
#include "engine/FtpFileFind.h"
#include "engine/Globals.h"
#include "engine/InternetErrors.h"
#include "engine/InternetSession.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestFtpServer.h"

using testsupport::TempDir;
using testsupport::TestFtpServer;
using testsupport::WriteFile;

namespace {

// Runs downloads, look-ups and failures over real FTP connections and judges them by the bytes,
// file facts or error numbers that come back, and in places by the commands the server counted.
// The fixture fills a temporary directory that the server hands out. A session gives connections,
// and a connection opens files and serves finders; the tests own these objects, but closing the
// session makes them refuse further work. ReadAll and ErrorOf turn a transfer or a throw into a
// value to compare.
constexpr std::int64_t k1Jun2020 = 1590969600;

std::string ReadAll(FtpFile& file) {
    std::string text;
    char block[4095];
    // Read gives 0 at the end of the file; shorter blocks before that are appended as they come. A
    // failure is thrown and passes through to the caller.
    while (const int n = file.Read(block, sizeof block))
        text.append(block, static_cast<std::size_t>(n));
    return text;
}

// Gives 0 when the action returns normally. Only InternetException becomes a number; another
// exception type goes on to the test framework.
int ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const InternetException& e) {
        return e.m_dwError;
    }
    return 0;
}

class FtpSessionTest : public ::testing::Test {
  protected:
    FtpSessionTest() {
        std::filesystem::create_directories(root / "pub/sub");
        WriteFile(root / "pub/a.txt", "alpha");
        WriteFile(root / "pub/sub/b.txt", "beta");
        // The fixed time lets a look-up be compared to the second: 1590969600 is 1 June 2020,
        // 00:00:00 UTC.
        std::filesystem::last_write_time(
            root / "pub/a.txt", std::filesystem::file_time_type::clock::from_sys(
                                    std::chrono::sys_seconds(std::chrono::seconds(k1Jun2020))));
        session.SetOption(kOptionConnectTimeout, 5000);
        session.SetOption(kOptionConnectRetries, 1);
    }

    std::unique_ptr<FtpConnection> Connect(bool passive = false) {
        return std::unique_ptr<FtpConnection>(
            session.GetFtpConnection(server.host(), nullptr, nullptr, 0, passive));
    }

    // Members are destroyed in reverse order: the session goes before the server it talks to, and
    // the directory goes last.
    TempDir root;
    TestFtpServer server{root.path()};
    InternetSession session{"test agent"};
};

TEST_F(FtpSessionTest, FilesAndLookUpsShareOneLogin) {
    auto connection = Connect();
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<FtpFile> file(connection->OpenFile("/pub/a.txt"));
        EXPECT_EQ(ReadAll(*file), "alpha");
        // The file above is read to its end but still open while the finder uses the same
        // connection.
        FtpFileFind finder(connection.get());
        ASSERT_TRUE(finder.FindFile("/pub/a.txt"));
        EXPECT_FALSE(finder.FindNextFile());  // the one match, and none after it
        EXPECT_EQ(finder.GetFileName(), "a.txt");
        EXPECT_EQ(finder.GetLength(), 5u);
        std::int64_t time = 0;
        ASSERT_TRUE(finder.GetLastWriteTime(time));
        EXPECT_EQ(time, k1Jun2020);
        EXPECT_FALSE(finder.MatchesMask(kFileAttributeDirectory));
    }
    EXPECT_EQ(server.CountCommands("USER"), 1u);
}

TEST_F(FtpSessionTest, FileClosedBeforeItsEndLeavesTheConnectionUsable) {
    // 8 MiB against one read of 4095 bytes, so nearly the whole file is still unread at Close. A
    // leftover reply to the abandoned transfer would be taken for the answer to the next command,
    // which the open and the look-up below would show.
    WriteFile(root / "pub/big.bin", std::string(8u << 20, 'x'));
    auto connection = Connect();
    std::unique_ptr<FtpFile> big(connection->OpenFile("/pub/big.bin"));
    char block[4095];
    EXPECT_EQ(big->Read(block, sizeof block), 4095);
    big->Close();
    std::unique_ptr<FtpFile> file(connection->OpenFile("/pub/a.txt"));
    EXPECT_EQ(ReadAll(*file), "alpha");
    FtpFileFind finder(connection.get());
    EXPECT_TRUE(finder.FindFile("/pub/a.txt"));
}

TEST_F(FtpSessionTest, DirectoryLookUpGivesItsEntries) {
    auto connection = Connect();
    FtpFileFind finder(connection.get());
    for (const char* path : {"/pub/", "/pub"}) {
        ASSERT_TRUE(finder.FindFile(path)) << path;
        std::map<std::string, bool> entries;
        bool more = true;
        while (more) {
            // The result says whether another entry follows, so the call that gives false has
            // still moved to a valid entry. Stopping before reading it would lose the last one.
            more = finder.FindNextFile();
            entries[finder.GetFileName()] = finder.MatchesMask(kFileAttributeDirectory);
        }
        EXPECT_EQ(entries, (std::map<std::string, bool>{{"a.txt", false}, {"sub", true}}));
    }
    EXPECT_FALSE(finder.FindFile("/pub/missing.txt"));
    EXPECT_FALSE(finder.FindFile("/missing/"));
    EXPECT_FALSE(finder.FindNextFile());
    // Refusals leave the connection usable.
    std::unique_ptr<FtpFile> file(connection->OpenFile("pub/sub/b.txt"));
    EXPECT_EQ(ReadAll(*file), "beta");
}

TEST_F(FtpSessionTest, WholeAddressGivesTheFileOrTheDirectoryPage) {
    std::unique_ptr<FtpFile> file(session.OpenURL(server.url("/pub/a.txt")));
    EXPECT_FALSE(file->IsListing());
    EXPECT_EQ(ReadAll(*file), "alpha");
    std::unique_ptr<FtpFile> page(session.OpenURL(server.url("/pub/sub/")));
    EXPECT_TRUE(page->IsListing());
    const std::string text = ReadAll(*page);
    EXPECT_EQ(text.rfind("<html>", 0), 0u);
    EXPECT_NE(text.find("<a href=\"b.txt\">b.txt</a>"), std::string::npos) << text;
    // Neither active-mode command was sent, so the client opened the data connections itself.
    EXPECT_EQ(server.CountCommands("EPRT") + server.CountCommands("PORT"), 0u);
}

TEST_F(FtpSessionTest, FailuresCarryTheirErrorNumbers) {
    auto connection = Connect();
    const struct {
        const char* what;
        // Each action deletes what it gets, so a call that succeeds against expectation does not
        // leak.
        std::function<void()> action;
        int error;
    } cases[] = {
        {"refused login",
         [&] { delete session.GetFtpConnection(server.host(), "nobody", "secret"); },
         kErrorInternetIncorrectPassword},
        {"missing file", [&] { delete connection->OpenFile("/pub/missing.txt"); },
         kErrorInternetExtendedError},
        {"directory as a file", [&] { delete connection->OpenFile("/pub/sub"); },
         kErrorInternetExtendedError},
        {"missing through the address", [&] { delete session.OpenURL(server.url("/no.txt")); },
         kErrorInternetExtendedError},
        {"other scheme", [&] { delete session.OpenURL("http://127.0.0.1/"); },
         kErrorInternetUnrecognizedScheme},
        {"no server name", [&] { delete session.GetFtpConnection(""); }, kErrorInternetInvalidUrl},
        {"server name with a path", [&] { delete session.GetFtpConnection("host/x"); },
         kErrorInternetInvalidUrl},
        {"line break in the path", [&] { delete connection->OpenFile("/pub/a.txt\r\nDELE x"); },
         kErrorInternetInvalidUrl},
    };
    for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.action), c.error) << c.what;
    // The path is refused before it is sent; otherwise the text after the line break would have
    // reached the server as a command of its own.
    EXPECT_EQ(server.CountCommands("DELE"), 0u);
    std::unique_ptr<FtpFile> file(connection->OpenFile("/pub/a.txt"));
    EXPECT_EQ(ReadAll(*file), "alpha");
}

TEST_F(FtpSessionTest, ClosingTheSessionClosesItsConnectionsAndFiles) {
    auto connection = Connect();
    std::unique_ptr<FtpFile> file(connection->OpenFile("/pub/a.txt"));
    std::unique_ptr<FtpFile> whole(session.OpenURL(server.url("/pub/a.txt")));
    // The unique_ptrs keep their objects alive, so the calls below meet closed objects, not freed
    // ones.
    session.Close();
    EXPECT_EQ(ErrorOf([&] { ReadAll(*file); }), kErrorInternetIncorrectHandleState);
    EXPECT_EQ(ErrorOf([&] { ReadAll(*whole); }), kErrorInternetIncorrectHandleState);
    EXPECT_EQ(ErrorOf([&] { delete connection->OpenFile("/pub/a.txt"); }),
              kErrorInternetIncorrectHandleState);
    FtpFileFind finder(connection.get());
    // FindFile throws here, whereas a path that does not exist just gives false.
    EXPECT_EQ(ErrorOf([&] { finder.FindFile("/pub/"); }), kErrorInternetIncorrectHandleState);
}

}  // namespace
