// SPDX-License-Identifier: MIT
// Copies of sites behind a login with the real trawlix-cli: cookies from a file, from a form
// login at the start, shared between workers and kept beside the document for an update;
// Basic and Digest passwords, from a file or typed on a terminal; the password nowhere on disk
// or in the output; extra header lines; the login form answered instead of pages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "support/LoginSite.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

namespace {

using clitest::ProcessResult;
using testsupport::ListFiles;
using testsupport::LoginSite;
using testsupport::ReadFile;
using testsupport::Request;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

std::string Cookie() {
    return std::string("sid=") + LoginSite::kSession;
}

int ModeOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 0777);
}

class LoginCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        LoginSite::ServeSession(server);
        LoginSite::ServePasswords(server);
        WriteFile(run / "quick.ini", "[Setup]\nDelay=0\nNumberOfTreads=2\n");
    }

    std::vector<std::string> Args(std::vector<std::string> args) const {
        args.insert(args.begin(),
                    {"--quiet", "--settings", run / "quick.ini", "--folder", downloads.path()});
        return args;
    }
    ProcessResult Run(std::vector<std::string> args) {
        return clitest::RunCli(Args(std::move(args)), run.path());
    }

    // Every file the runs wrote, each checked for the password in its name and its bytes.
    std::vector<std::string> FilesWithoutThePassword() const {
        std::vector<std::string> written;
        for (const TempDir* folder : {&run, &downloads}) {
            for (const std::string& file : ListFiles(folder->path())) {
                if (file == "password") continue;
                written.push_back(file);
                EXPECT_EQ(file.find(LoginSite::kPassword), std::string::npos) << file;
                EXPECT_EQ(ReadFile(folder->path() + file).find(LoginSite::kPassword),
                          std::string::npos)
                    << file;
            }
        }
        return written;
    }

    // The pages copied, without the server's folder.
    std::set<std::string> Copied() const {
        std::set<std::string> files;
        for (const auto& file : ListFiles(downloads.path()))
            files.insert(file.substr(server.host().size() + 1));
        return files;
    }

    // The requests for the pages behind the login.
    std::vector<Request> PageRequests() const {
        std::vector<Request> pages;
        for (const Request& request : server.Requests()) {
            if (request.target.rfind("/login", 0) != 0 && request.target.rfind("/basic", 0) != 0 &&
                request.target.rfind("/digest", 0) != 0 && request.target != "/robots.txt")
                pages.push_back(request);
        }
        return pages;
    }

    TestHttpServer server;
    TempDir run;
    TempDir downloads;
};

const std::set<std::string> kSitePages = {"index.html", "a.html", "b.html",
                                          "c.html",     "d.html", "e.html"};

TEST_F(LoginCopy, ACookieFileOpensTheSiteAndTheStoreIsSavedPrivately) {
    WriteFile(run / "cookies.txt",
              "# Netscape HTTP Cookie File\n\n127.0.0.1\tFALSE\t/\tFALSE\t0\tsid\t" +
                  std::string(LoginSite::kSession) + "\n");
    const ProcessResult result = Run({"--cookies", run / "cookies.txt", "--save-cookies",
                                      run / "out.txt", server.url("/index.html")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(), kSitePages);
    for (const Request& request : PageRequests())
        EXPECT_EQ(request.Header("Cookie"), Cookie()) << request.target;
    EXPECT_EQ(ModeOf(run / "out.txt"), 0600);
    EXPECT_NE(ReadFile(run / "out.txt").find("\tsid\t" + std::string(LoginSite::kSession)),
              std::string::npos);
}

TEST_F(LoginCopy, AFormLoginAtTheStartIsSharedByTheWorkersAndKeptForTheUpdate) {
    server.SetDelay(std::chrono::milliseconds(30));  // both workers get pages
    // The form address reads as a folder of its own: the pages are in area 1, not below it.
    const ProcessResult first =
        Run({"--area", "1", "--save", run / "site.tlx", server.url(LoginSite::LoginTarget())});
    EXPECT_EQ(first.exitCode, 0) << first.err;
    std::set<std::string> expected = kSitePages;
    std::set<std::string> copied = Copied();
    // The form address is stored too, under a name of its own.
    EXPECT_EQ(copied.size(), expected.size() + 1);
    for (const std::string& page : expected) EXPECT_EQ(copied.count(page), 1u) << page;

    std::set<int> connections;
    for (const Request& request : PageRequests()) {
        EXPECT_EQ(request.Header("Cookie"), Cookie()) << request.target;
        connections.insert(request.connectionId);
    }
    EXPECT_GE(connections.size(), 2u) << "one worker fetched every page";

    // Kept beside the document, private, and used by the update without any option.
    const std::string kept = run / "site.tlx.cookies";
    EXPECT_EQ(ModeOf(kept), 0600);
    server.ClearRequests();
    const ProcessResult update = Run({"--open", run / "site.tlx"});
    EXPECT_EQ(update.exitCode, 0) << update.err;
    std::set<std::string> rechecked;
    for (const Request& request : PageRequests()) {
        // The form address is checked again too; its redirect to /index.html carries it on.
        EXPECT_TRUE(request.HasHeader("If-Modified-Since")) << request.target;
        EXPECT_EQ(request.Header("Cookie"), Cookie()) << request.target;
        rechecked.insert(request.target.substr(1));
    }
    EXPECT_EQ(rechecked, kSitePages);
    EXPECT_EQ(update.err.find("login"), std::string::npos) << update.err;
}

TEST_F(LoginCopy, PagesAnsweredWithTheLoginFormAreToldAndNotStored) {
    const ProcessResult result = Run({"--area", "1", server.url("/login?user=ann&pass=wrong")});
    EXPECT_EQ(result.exitCode, 3) << result.err;
    // The wrong-password form is stored; none of the six pages it links to.
    EXPECT_EQ(Copied().size(), 1u);
    EXPECT_NE(result.err.find("trawlix-cli: the server asked for a login 6 times"),
              std::string::npos)
        << result.err;
}

TEST_F(LoginCopy, BasicAndDigestTakeThePasswordFromItsFile) {
    WriteFile(run / "password", std::string(LoginSite::kPassword) + "\n");
    ::chmod((run / "password").c_str(), 0600);
    for (const std::string scheme : {"basic", "digest"}) {
        SCOPED_TRACE(scheme);
        std::filesystem::remove_all(downloads / server.host());
        const ProcessResult result =
            Run({"--user", LoginSite::kUser, "--password-file", run / "password",
                 server.url("/" + scheme + "/index.html")});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Copied(), (std::set<std::string>{scheme + "/a.html", scheme + "/index.html"}));
        EXPECT_EQ(result.err, "");
    }
}

TEST_F(LoginCopy, WithoutAPasswordThe401IsAFailureToldInTheSummary) {
    const ProcessResult result = Run({server.url("/basic/index.html")});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(Copied().empty());
    EXPECT_NE(result.err.find("the server wants a user name and password for 1 element"),
              std::string::npos)
        << result.err;
}

TEST_F(LoginCopy, ThePasswordIsInNoFileTheRunWroteNorInItsOutput) {
    WriteFile(run / "password", std::string(LoginSite::kPassword) + "\n");
    WriteFile(run / "quick.ini",
              "[Setup]\nDelay=0\nNumberOfTreads=2\nCookieFile=" + run / "none.txt" + "\n");
    WriteFile(run / "none.txt", "");
    // Given in a file, and in the address, where a user part is still read.
    const std::string inAddress = "http://" + std::string(LoginSite::kUser) + ":" +
                                  LoginSite::kPassword + "@" + server.host() + "/digest/index.html";
    const std::vector<std::vector<std::string>> runs = {
        {"--user", LoginSite::kUser, "--password-file", run / "password", "--save",
         run / "file.tlx", "--save-cookies", run / "file.cookies",
         server.url("/digest/index.html")},
        {"--save", run / "address.tlx", "--save-cookies", run / "address.cookies", inAddress},
    };
    for (const auto& args : runs) {
        const ProcessResult result = Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(result.out.find(LoginSite::kPassword), std::string::npos);
        EXPECT_EQ(result.err.find(LoginSite::kPassword), std::string::npos);
    }
    EXPECT_EQ(Copied(), (std::set<std::string>{"digest/a.html", "digest/index.html"}));
    const std::vector<std::string> written = FilesWithoutThePassword();
    for (const char* file : {"file.tlx", "address.tlx", "quick.ini", "file.cookies"})
        EXPECT_NE(std::find(written.begin(), written.end(), file), written.end()) << file;
}

std::string Prompt() {
    return "Password for " + std::string(LoginSite::kUser) + " at 127.0.0.1: ";
}

TEST_F(LoginCopy, AskPasswordTakesItOnTheTerminalWithEchoOff) {
    clitest::CliProcess cli(Args({"--user", LoginSite::kUser, "--ask-password", "--save",
                                  run / "site.tlx", server.url("/basic/index.html")}),
                            run.path(), true);
    ASSERT_TRUE(cli.WaitForTerminalText(Prompt()));
    EXPECT_FALSE(cli.Echoes());
    cli.Type(std::string(LoginSite::kPassword) + "\n");
    const ProcessResult result = cli.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(), (std::set<std::string>{"basic/a.html", "basic/index.html"}));
    EXPECT_TRUE(cli.Echoes()) << "the terminal was not given back as it was";
    // The terminal showed the prompt and the line's end, never what was typed.
    EXPECT_NE(result.out.find(Prompt() + "\r\n"), std::string::npos) << result.out;
    EXPECT_EQ(result.out.find(LoginSite::kPassword), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find(LoginSite::kPassword), std::string::npos) << result.err;
    const std::vector<std::string> written = FilesWithoutThePassword();
    for (const char* file : {"site.tlx", "quick.ini", "stderr"})
        EXPECT_NE(std::find(written.begin(), written.end(), file), written.end()) << file;
}

TEST_F(LoginCopy, AskPasswordWithoutAnAnswerOrATerminalFetchesNothing) {
    const struct {
        const char* keys;  // typed at the prompt; nullptr: the run has no terminal
        int exitCode;
        const char* message;
    } cases[] = {
        {"\x03", 128 + SIGINT, "trawlix-cli: stopped at the password prompt\n"},  // Ctrl+C
        {"\x04", 2, "trawlix-cli: --ask-password: no password was typed\n"},      // Ctrl+D
        {nullptr, 2, "trawlix-cli: --ask-password needs a terminal: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        clitest::CliProcess cli(
            Args({"--user", LoginSite::kUser, "--ask-password", server.url("/basic/index.html")}),
            run.path(), c.keys != nullptr);
        if (c.keys != nullptr) {
            ASSERT_TRUE(cli.WaitForTerminalText(Prompt()));
            cli.Type(c.keys);
        }
        const ProcessResult result = cli.Wait(std::chrono::seconds(20));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        if (c.keys != nullptr) {
            EXPECT_TRUE(cli.Echoes());
            EXPECT_TRUE(result.out.ends_with(Prompt() + "\r\n")) << result.out;
        }
        EXPECT_TRUE(server.Requests().empty());
    }
}

TEST_F(LoginCopy, HeaderLinesComeAfterTheRequestsOwnAndMayNotReplaceThem) {
    const ProcessResult result = Run({"--codepage", "1", "--header", "X-Token: t1", "--header",
                                      "Cookie: " + Cookie(), server.url("/index.html")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(), kSitePages);
    for (const Request& request : PageRequests()) {
        std::vector<std::string> names;
        for (const auto& [name, value] : request.headers) names.push_back(name);
        const auto charset = std::find(names.begin(), names.end(), "Accept-Charset");
        const auto token = std::find(names.begin(), names.end(), "X-Token");
        ASSERT_NE(token, names.end()) << request.target;
        EXPECT_LT(charset, token) << request.target;
        EXPECT_EQ(request.Header("X-Token"), "t1");
    }

    for (const std::string line : {"Host: elsewhere", "if-modified-since: now",
                                   "Accept-Charset: utf-8", "no colon", "X-A: b\r\nHost: c"}) {
        SCOPED_TRACE(line);
        server.ClearRequests();
        const ProcessResult refused = Run({"--header", line, server.url("/index.html")});
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find("trawlix-cli: --header: the header line"), std::string::npos)
            << refused.err;
        EXPECT_TRUE(server.Requests().empty());
    }
}

}  // namespace
