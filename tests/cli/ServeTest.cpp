// SPDX-License-Identifier: MIT
// trawlix-cli --serve: a copy on disk served to browsers on this machine, read-only, and
// nothing outside the served folder.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "cli/CliProcess.h"
#include "support/RawExchange.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/WaitFor.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

std::string HeaderOf(const std::string& answer, const std::string& name) {
    const std::string head = answer.substr(0, answer.find("\r\n\r\n") + 2);
    const std::size_t at = head.find("\r\n" + name + ": ");
    if (at == std::string::npos) return {};
    const std::size_t start = at + name.size() + 4;
    return head.substr(start, head.find("\r\n", start) - start);
}

int StatusOf(const std::string& answer) {
    return answer.starts_with("HTTP/1.1 ") ? std::stoi(answer.substr(9, 3)) : 0;
}

std::string BodyOf(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

class Serve : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(copy + "index.html", "<html><body>top</body></html>");
        WriteFile(copy + "h/docs/operator%3D.html", "<p>assignment</p>");
        WriteFile(copy + "h/docs/style.css", "p{}");
        WriteFile(copy + "h/docs/app.mjs", "export{}");
        WriteFile(copy + "h/docs/search.json", "[]");
        WriteFile(copy + "h/docs/font.woff2", "wOF2");
        WriteFile(copy + "h/docs/logo.SVG", "<svg/>");
        WriteFile(copy + "h/docs/index_3.html", "<html><head></head><body>dir</body></html>");
        WriteFile(copy + "h/docs/blob", "\x01\x02");
        WriteFile(copy + "h/list/a b.txt", "x");
        WriteFile(dir / "secret.txt", "the user's own file");
        ::symlink((dir / "secret.txt").c_str(), (copy + "h/docs/leak.txt").c_str());
        ::symlink(dir.path().c_str(), (copy + "h/up").c_str());
    }

    // The port of the server whose output goes to run, or 0 when it printed no address.
    int PortOfServer() {
        std::smatch match;
        const std::regex address(R"(at http://127\.0\.0\.1:([0-9]+)/ )");
        std::string out;
        testsupport::WaitFor([&] {
            out = ReadFile(run / "stdout");
            return std::regex_search(out, match, address);
        });
        return match.empty() ? 0 : std::stoi(match[1]);
    }
    std::string Get(int port, const std::string& target, const std::string& method = "GET") {
        return testsupport::Exchange("127.0.0.1", port,
                                     method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" +
                                         std::to_string(port) + "\r\nConnection: close\r\n\r\n");
    }

    testsupport::TempDir dir;
    testsupport::TempDir run;  // the server's output
    std::string copy = dir / "copy/";
};

TEST_F(Serve, AnswersFilesOfTheCopyWithTheirTypesAndNothingOutsideIt) {
    clitest::CliProcess server({"--serve", copy}, run.path());
    const int port = PortOfServer();
    ASSERT_NE(port, 0) << ReadFile(run / "stderr");
    struct Case {
        std::string target;
        int status;
        std::string type;  // "" when not looked at
        std::string body;  // a part of the body; "" when not looked at
    };
    const std::vector<Case> cases = {
        {"/", 200, "text/html", "top"},
        // A stored name with an escape in it is asked for escaped once more.
        {"/h/docs/operator%253D.html", 200, "text/html", "assignment"},
        {"/h/docs/operator%3D.html", 404, "", ""},
        {"/h/docs/style.css?v=3", 200, "text/css", "p{}"},
        {"/h/docs/app.mjs", 200, "text/javascript", ""},
        {"/h/docs/search.json", 200, "application/json", ""},
        {"/h/docs/font.woff2", 200, "font/woff2", ""},
        {"/h/docs/logo.SVG", 200, "image/svg+xml", ""},
        {"/h/docs/index_3.html", 200, "text/html", "dir"},
        {"/h/docs/blob", 200, "application/octet-stream", ""},
        {"/h/docs", 301, "", ""},
        {"/h/list/", 200, "text/html", "<a href=\"a%20b.txt\">a b.txt</a>"},
        {"/h/docs/missing.html", 404, "", ""},
        // Ways out of the folder.
        {"/../secret.txt", 403, "", ""},
        {"/h/%2e%2e/%2e%2e/secret.txt", 403, "", ""},
        {"/h/..%2f..%2fsecret.txt", 403, "", ""},
        {"/h/docs/leak.txt", 403, "", ""},
        {"/h/up/secret.txt", 403, "", ""},
        {"/h/%00", 400, "", ""},
        {"/h/%zz", 400, "", ""},
        {"http://127.0.0.1/index.html", 400, "", ""},
    };
    for (const Case& c : cases) {
        const std::string answer = Get(port, c.target);
        EXPECT_EQ(StatusOf(answer), c.status) << c.target << "\n" << answer;
        if (!c.type.empty()) {
            EXPECT_EQ(HeaderOf(answer, "Content-Type"), c.type) << c.target;
        }
        if (!c.body.empty()) {
            EXPECT_NE(BodyOf(answer).find(c.body), std::string::npos) << c.target;
        }
        EXPECT_EQ(answer.find("the user's own file"), std::string::npos) << c.target;
    }
    EXPECT_EQ(HeaderOf(Get(port, "/h/docs"), "Location"), "/h/docs/");
    const std::string head = Get(port, "/h/docs/style.css", "HEAD");
    EXPECT_EQ(HeaderOf(head, "Content-Length"), "3");
    EXPECT_EQ(BodyOf(head), "");

    server.Signal(SIGINT);
    const clitest::ProcessResult result = server.Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("Stopped serving"), std::string::npos) << result.out;
}

TEST_F(Serve, IsReadOnlyAndListensOnlyOnTheLoopbackAddressForItsOwnName) {
    clitest::CliProcess server({"--serve", copy}, run.path());
    const int port = PortOfServer();
    ASSERT_NE(port, 0) << ReadFile(run / "stderr");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const std::string method : {"PUT", "DELETE", "POST"}) {
        const std::string answer = testsupport::Exchange(
            "127.0.0.1", port,
            method + " /h/docs/style.css HTTP/1.1\r\n" + host + "Content-Length: 4\r\n\r\ngone");
        EXPECT_EQ(StatusOf(answer), 405) << method << "\n" << answer;
        EXPECT_EQ(HeaderOf(answer, "Allow"), "GET, HEAD");
    }
    EXPECT_EQ(ReadFile(copy + "h/docs/style.css"), "p{}");

    // A page of another site whose name was pointed at this machine gets nothing.
    const std::string rebound = testsupport::Exchange(
        "127.0.0.1", port, "GET / HTTP/1.1\r\nHost: attacker.example\r\n\r\n");
    EXPECT_EQ(StatusOf(rebound), 421) << rebound;
    EXPECT_EQ(rebound.find("top"), std::string::npos);
    const std::string byName =
        testsupport::Exchange("127.0.0.1", port,
                              "GET / HTTP/1.1\r\nHost: localhost:" + std::to_string(port) +
                                  "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(StatusOf(byName), 200) << byName;

    // Two requests on one connection, as browsers send them.
    const std::string both =
        testsupport::Exchange("127.0.0.1", port,
                              "GET /h/docs/style.css HTTP/1.1\r\n" + host +
                                  "\r\nGET / HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n");
    EXPECT_NE(both.find("p{}"), std::string::npos) << both;
    EXPECT_NE(both.find("top"), std::string::npos) << both;

    // Bound to 127.0.0.1 itself, not to every address of the machine.
    EXPECT_EQ(testsupport::Exchange("127.0.0.2", port, "GET / HTTP/1.0\r\n\r\n"), "");
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait().exitCode, 0);
}

TEST_F(Serve, AFolderOrPortThatCannotBeServedIsReported) {
    clitest::CliProcess first({"--serve", copy}, run.path());
    const int port = PortOfServer();
    ASSERT_NE(port, 0);
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {{"--serve", copy, "--port", std::to_string(port)}, 1, "cannot listen on 127.0.0.1:"},
        {{"--serve", dir / "nothing/"}, 1, "no such folder"},
        {{"--serve", copy, "http://h/"}, 2, "--serve takes a folder"},
        {{"--port", "8080", "http://h/"}, 2, "--port goes with --serve"},
        {{"--serve", copy, "--port", "70000"}, 2, "--port takes a number from 0 to 65535"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const testsupport::TempDir other;
        const clitest::ProcessResult result = clitest::RunCli(cases[i].args, other.path());
        EXPECT_EQ(result.exitCode, cases[i].exitCode) << i << ": " << result.err;
        EXPECT_NE(result.err.find(cases[i].message), std::string::npos) << i << ": " << result.err;
    }
    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait().exitCode, 0);
}

}  // namespace
