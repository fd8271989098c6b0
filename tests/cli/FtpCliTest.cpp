// SPDX-License-Identifier: MIT
// trawlix-cli copying a tree from a real FTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestFtpServer.h"
#include "support/TestHttpServer.h"

namespace {

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::FtpHostile;
using testsupport::FtpListing;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TestFtpServer;
using testsupport::WriteFile;

// Copies a small tree from a local FTP server with trawlix-cli and compares the stored files byte
// for byte with those served. The fixture writes the tree to disk from one map, and Expected
// derives the wanted result from that same map, while Copied reads back what the program stored.
// The server's command log adds what the files cannot show: how many transfers took place. The
// second test relies on this, as it runs the program twice and the second run must fetch nothing.
constexpr std::int64_t k1Jun2020 = 1590969600;

// As 31 is odd, each run of 256 bytes holds every byte value once, including NUL, CR and LF, so a
// transfer that changed line ends or stopped at a zero would show.
std::string Binary(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>(i * 31 % 256);
    return bytes;
}

class FtpCli : public ::testing::Test {
  protected:
    // The members declared further down are already initialised when this body runs, so root and
    // served can be used here.
    FtpCli() {
        for (const auto& [path, content] : served) {
            std::filesystem::create_directories(std::filesystem::path(root / path).parent_path());
            WriteFile(root / path, content);
        }
        // Reached only if a page linked upwards: area 1 would take it.
        WriteFile(root / "other/outside.txt", "elsewhere on the server");
        // This comes after all the writing, since adding a file also changes the time of its
        // directory. Files and directories alike get midnight UTC.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
            std::filesystem::last_write_time(
                entry.path(), std::filesystem::file_time_type::clock::from_sys(
                                  std::chrono::sys_seconds(std::chrono::seconds(k1Jun2020))));
        }
    }

    // The copied files below the server's host directory, each with its bytes.
    std::map<std::string, std::string> Copied(const std::string& folder,
                                              const TestFtpServer& server) const {
        std::map<std::string, std::string> files;
        const std::string prefix = server.host() + "/";
        for (const std::string& file : ListFiles(folder)) {
            // A file outside the host directory keeps its full name, so it appears as an extra
            // entry and fails the comparison instead of going unnoticed.
            const std::string name = file.rfind(prefix, 0) == 0 ? file.substr(prefix.size()) : file;
            // The two parts are joined without a separator, so folder has to end in a slash.
            files[name] = ReadFile(folder + file);
        }
        return files;
    }

    // What a copy of the tree holds: the files as served, and a page for each directory.
    std::map<std::string, std::string> Expected(bool withZip) const {
        // Only served files go into this map; the first test removes the directory pages from its
        // copy before comparing.
        std::map<std::string, std::string> files;
        for (const auto& [path, content] : served) {
            if (withZip || path.find(".zip") == std::string::npos) {
                // The space stays percent-encoded in the local name, the one path here that
                // differs from the served one.
                files[path == "pub/sub/two words.txt" ? "pub/sub/two%20words.txt" : path] = content;
            }
        }
        return files;
    }

    TempDir root;
    TempDir run;
    const std::map<std::string, std::string> served = {
        {"pub/a.txt", "alpha\r\n"},
        {"pub/file.zip", Binary(10000)},
        {"pub/sub/b.txt", "beta"},
        {"pub/sub/two words.txt", "gamma"},
        {"pub/sub/deeper/c.txt", std::string(5000, 'c')},
    };
    const std::vector<std::string> pages = {"pub/index_1.html", "pub/sub/index_2.html",
                                            "pub/sub/deeper/index_3.html"};
};

// One worker: with several at once, pyftpdlib leaves some active data connections hanging
// until its own 30-second time-out.
TEST_F(FtpCli, CopiesTheTreeWithTheWantedTypes) {
    const struct {
        const char* types;
        bool withZip;
        FtpListing listing;
    } cases[] = {
        {"0", false, FtpListing::Unix},
        {"1", true, FtpListing::Unix},
        {"2", true, FtpListing::Dos},
    };
    for (const auto& c : cases) {
        // A new server and folder for each case keep the transfer count and the stored files from
        // carrying over.
        TestFtpServer server(root.path(), c.listing);
        TempDir downloads;
        const ProcessResult result =
            RunCli({"--folder", downloads.path(), "--threads", "1", "--area", "1", "--types",
                    c.types, server.url("/pub/")},
                   run.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;

        std::map<std::string, std::string> copied = Copied(downloads.path(), server);
        for (const std::string& page : pages) {
            // The presence check has to come first and stop the test, because indexing the map
            // below would insert an empty entry for a missing page.
            ASSERT_EQ(copied.count(page), 1u) << page << " with types " << c.types;
            EXPECT_EQ(copied[page].rfind("<html>", 0), 0u) << page;
            copied.erase(page);
        }
        EXPECT_EQ(copied, Expected(c.withZip)) << "types " << c.types;
        // Five files are served below pub and one is a zip, so the count is 5 or 4: each is
        // fetched once, and an unwanted zip is not fetched at all.
        EXPECT_EQ(server.CountCommands("RETR"), c.withZip ? 5u : 4u);
    }
}

TEST_F(FtpCli, RecheckOfAnUnchangedTreeTransfersNoFile) {
    TestFtpServer server(root.path());
    TempDir downloads;
    const std::string tlx = run / "site.tlx";
    ProcessResult result = RunCli({"--folder", downloads.path(), "--threads", "1", "--types", "2",
                                   "--save", tlx, server.url("/pub/")},
                                  run.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(server.CountCommands("RETR"), 5u);
    // Read before the second run, so that the end of the test can check the files as they were
    // both before and after it.
    const auto before = Copied(downloads.path(), server);

    // Without this the five transfers of the first run would still be counted below.
    server.ClearCommands();
    result = RunCli({"--folder", downloads.path(), "--threads", "1", "--types", "2", "--open", tlx},
                    run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(server.CountCommands("RETR"), 0u);
    // A run that never asked the server would also show no transfers; the MDTM commands prove that
    // it did check.
    EXPECT_GT(server.CountCommands("MDTM"), 0u);
    for (const auto& [name, content] : Expected(true)) {
        EXPECT_EQ(before.at(name), content) << name;
        EXPECT_EQ(ReadFile(downloads / (server.host() + "/" + name)), content) << name;
    }
}

TEST_F(FtpCli, TheSchemeIsFtpWhateverItsCase) {
    TestFtpServer ftp(root.path());
    testsupport::TestHttpServer http;
    http.Serve("/links.html",
               {.body = "<html><a href=\"FTP://" + ftp.host() + "/pub/a.txt\">a</a></html>"});
    const struct {
        std::string start;
        std::string area;
    } cases[] = {
        {"FTP://" + ftp.host() + "/pub/sub/", "0"},  // typed
        {http.url("/links.html"), "2"},              // linked from a page
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        ftp.ClearCommands();
        TempDir downloads;
        const ProcessResult result = RunCli({"--quiet", "--folder", downloads.path(), "--threads",
                                             "1", "--area", c.area, "--types", "2", c.start},
                                            run.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_GT(ftp.CountCommands("RETR"), 0u);
        if (c.area == "2") {
            EXPECT_EQ(ReadFile(downloads / (ftp.host() + "/pub/a.txt")), "alpha\r\n");
        } else {
            EXPECT_EQ(ReadFile(downloads / (ftp.host() + "/pub/sub/b.txt")), "beta");
        }
    }
    // Nothing was asked of the FTP server over HTTP.
    EXPECT_EQ(ftp.CountCommands("GET"), 0u);
}

TEST_F(FtpCli, ATransferThatBreaksOffIsNotStoredAndIsFetchedAgain) {
    WriteFile(root / "pub/half.cut", Binary(20000));
    TestFtpServer server(root.path());
    TempDir downloads;
    const std::string tlx = run / "site.tlx";
    const std::vector<std::string> args = {
        "--quiet", "--folder", downloads.path(), "--threads", "1", "--types", "2", "--save", tlx};
    std::vector<std::string> first = args;
    first.push_back(server.url("/pub/half.cut"));
    ProcessResult result = RunCli(first, run.path());
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("1 of 1 elements could not be fetched (1 failed on the network)"),
              std::string::npos)
        << result.err;
    ElemList list;
    std::string start;
    SiteFileCounts counts;
    ASSERT_EQ(ReadSiteFile(tlx, start, list, counts), "");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_bLoaded, 0);

    server.ClearCommands();
    std::vector<std::string> again = args;
    again.insert(again.end(), {"--open", tlx});
    result = RunCli(again, run.path());
    EXPECT_EQ(result.exitCode, 3) << result.err;
    // Fetched afresh: a re-check of an unchanged file would transfer nothing.
    EXPECT_EQ(server.CountCommands("RETR"), 1u);
}

TEST_F(FtpCli, HostileServersEndAndTheRestIsCopied) {
    using namespace std::chrono_literals;
    // A file sent a byte every half second (80 minutes), one whose every reply the server
    // sends that slowly, a directory that contains itself, and a listing with a 1 MB line and
    // 100,000 entries beside the real one.
    WriteFile(root / "pub/slow.txt", std::string(10000, 's'));
    WriteFile(root / "pub/slow-reply.txt", "never");
    WriteFile(root / "pub/d/in-loop.txt", "looped");
    std::filesystem::create_directories(root / "pub/d/d");
    WriteFile(root / "pub/many/real.txt", "real");
    TestFtpServer server(root.path(), FtpListing::Unix,
                         FtpHostile{.slowFile = "slow.txt",
                                    .slowReply = "slow-reply.txt",
                                    .slowInterval = 500ms,
                                    .loopDirectory = "d",
                                    .fakeDirectory = "many",
                                    .fakeEntries = 100000});
    TempDir downloads;
    WriteFile(run / "ftp.ini", "[Setup]\nTimeOut=30\nRetryNumder=1\nDelay=0\nTransferTimeOut=0\n");
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result =
        RunCli({"--settings", run / "ftp.ini", "--folder", downloads.path(), "--threads", "1",
                "--area", "1", "--types", "0", server.url("/pub/")},
               run.path());
    // Each slow transfer or reply costs the 0.9 s time-out and a second of libcurl's speed
    // check; the rest is quick.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 60s);
    // The two slow files failed on the network; the loop and the padded listing are no
    // failures.
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("2 of 17 elements could not be fetched (2 failed on the network)"),
              std::string::npos)
        << result.err;

    const std::map<std::string, std::string> copied = Copied(downloads.path(), server);
    for (const auto& [name, content] : Expected(false)) {
        ASSERT_EQ(copied.count(name), 1u) << name;
        EXPECT_EQ(copied.at(name), content) << name;
    }
    EXPECT_EQ(copied.at("pub/many/real.txt"), "real");
    if (copied.count("pub/slow.txt")) {
        EXPECT_LT(copied.at("pub/slow.txt").size(), 100u);
    }
    EXPECT_EQ(copied.count("pub/slow-reply.txt"), 0u);
    // The loop is listed three times deep, not a fourth; the 1 MB line and the fake entries
    // (of a type not wanted) add nothing.
    std::set<std::string> loopFiles;
    for (const auto& [name, content] : copied) {
        if (name.find("in-loop.txt") != std::string::npos) loopFiles.insert(name);
        EXPECT_EQ(name.find(".zip"), std::string::npos) << name;
    }
    EXPECT_EQ(loopFiles, (std::set<std::string>{"pub/d/in-loop.txt", "pub/d/d/in-loop.txt",
                                                "pub/d/d/d/in-loop.txt"}));
    for (const std::string& command : server.Commands())
        EXPECT_EQ(command.find("/d/d/d/d"), std::string::npos) << command;
    std::size_t links = 0;
    for (const auto& [name, content] : copied) {
        if (name.starts_with("pub/many/index_")) {
            for (std::size_t at = 0; (at = content.find("<a href=", at)) != std::string::npos;
                 ++at) {
                ++links;
            }
            EXPECT_LT(content.size(), 20u << 20) << name;
        }
    }
    EXPECT_EQ(links, 100001u);
}

}  // namespace
