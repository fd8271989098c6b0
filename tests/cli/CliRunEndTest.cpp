// SPDX-License-Identifier: MIT
// How a run of trawlix-cli ends when the download cannot make progress.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "site/StartChecks.h"
#include "support/RefusingPort.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"

namespace {

using clitest::RunCli;
using testsupport::ListFiles;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

using testsupport::Contains;

// Zero workers, from the settings file or the command line, means one: a download always has
// a worker to fetch its open elements.
TEST(CliRunEnd, ZeroWorkersMeansOne) {
    TestHttpServer server;
    server.Serve("/a.html", {.body = "<html>a</html>"});
    TempDir run;
    ElemList list;
    auto element = std::make_unique<sElemList>();
    element->m_Url = server.url("/a.html");
    list.AddTail(std::move(element));
    ASSERT_EQ(WriteSiteFile(run / "site.tlx", server.url("/a.html"), list), "");
    WriteFile(run / "none.ini", "[Setup]\nNumberOfTreads=0\n");
    WriteFile(run / "default.ini", "[Setup]\n");

    const std::vector<std::string> cases[] = {
        {"--settings", run / "none.ini"},
        {"--settings", run / "default.ini", "--threads", "0"},
    };
    for (const auto& options : cases) {
        TempDir downloads;
        std::vector<std::string> args = options;
        args.insert(args.end(),
                    {"--folder", downloads.path(), "--quiet", "--open", run / "site.tlx"});
        const auto result = RunCli(args, run.path());
        EXPECT_EQ(result.exitCode, 0) << options.back() << ": " << result.err;
        EXPECT_EQ(ListFiles(downloads.path()), std::vector<std::string>{server.host() + "/a.html"})
            << options.back();
    }
    EXPECT_EQ(server.RequestsFor("/a.html").size(), 2u);
}

TEST(CliRunEnd, InputThatCanGiveNoCopyIsRefusedWithAMessage) {
    TestHttpServer server;
    server.Serve("/a.html", {.body = "<html>a</html>"});
    testsupport::RefusingPort refusing;
    TempDir run, downloads;
    WriteFile(run / "plain-file", "not a folder");
    WriteFile(run / "quick.ini", "[Setup]\nDelay=0\nNumberOfTreads=1\n");
    struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errPart;
    } cases[] = {
        {{""}, 2, "the address names no server"},
        {{"http://"}, 2, "the address names no server"},
        {{"http:///a.html"}, 2, "the address names no server"},
        {{"  "}, 2, "the address names no server"},
        {{"--folder", "/proc/trawlix/copies", server.url("/a.html")},
         2,
         "cannot create the download folder /proc/trawlix/copies/"},
        {{"--folder", run / "plain-file/sub", server.url("/a.html")},
         2,
         "cannot create the download folder"},
        // A start address that could not be stored fails the run.
        {{refusing.url("/a.html")}, 3, "nothing could be stored from " + refusing.url("/a.html")},
        {{server.url("/missing.html")}, 3, "nothing could be stored from"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--quiet", "--settings", run / "quick.ini"};
        if (c.args.front() != "--folder") args.insert(args.end(), {"--folder", downloads.path()});
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = RunCli(args, run.path());
        const std::string name = c.args.back();
        EXPECT_EQ(result.exitCode, c.exitCode) << name << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, c.errPart)) << name << ": " << result.err;
        if (c.exitCode == 2) {
            EXPECT_EQ(result.out, "") << name;
        }
    }
    EXPECT_EQ(ListFiles(downloads.path()), std::vector<std::string>{});
    // Nor the empty host folders of the addresses that could not be fetched.
    EXPECT_TRUE(std::filesystem::is_empty(downloads.path()));
    EXPECT_TRUE(server.RequestsFor("/a.html").empty());

    // A copy that stores something says nothing more.
    const auto result = RunCli({"--quiet", "--settings", run / "quick.ini", "--folder",
                                downloads / "new/deeper", server.url("/a.html")},
                               run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ListFiles(downloads / "new/deeper"),
              std::vector<std::string>{server.host() + "/a.html"});
}

TEST(CliRunEnd, AStartAddressNamesAServerAfterNormalising) {
    const std::pair<const char*, bool> cases[] = {
        {"http://host/", true}, {"host", true},        {"host:8080/x", true},
        {"ftp://h/pub/", true}, {"https://h/x", true}, {"", false},
        {"http://", false},     {"http:///x", false},  {"   ", false},
        {"http://a b/", false},
    };
    for (const auto& [address, usable] : cases)
        EXPECT_EQ(StartAddressProblem(address).empty(), usable) << "[" << address << "]";
}

}  // namespace
