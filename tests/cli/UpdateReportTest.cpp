// SPDX-License-Identifier: MIT
// Bringing a saved copy up to date with the real trawlix-cli: the validators kept beside the
// document, what the re-checks send, and the report of what changed.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "site/ValidatorsFile.h"
#include "support/HttpDateText.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"

namespace {

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::ReadFile;
using testsupport::Request;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

using testsupport::Contains;

// Output of a real program, "" when it cannot be run.
std::string Output(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A page (served inside <html>) as a server with validators serves it: 304 only when If-None-Match
// names its ETag or If-Modified-Since carries its own Last-Modified date exactly, as nginx does by
// default.
struct Page {
    std::string body;
    std::string etag;
    std::string lastModified;
};

class UpdateReport : public ::testing::Test {
  protected:
    void SetUp() override {
        Put("/index.html",
            "<a href=\"a.html\">a</a><a href=\"b.html\">b</a><a href=\"c.html\">c</a>", "\"i1\"");
        Put("/a.html", "<p>a</p>", "\"a1\"");
        Put("/b.html", "<p>b</p>", "\"b1\"");
        Put("/c.html", "<p>c</p>", "\"c1\"");
        server.ServeOthers([this](const Request& request) {
            std::lock_guard lock(m_lock);
            const auto page = m_pages.find(request.target);
            if (page == m_pages.end()) return Response{.status = 404};
            const Page& p = page->second;
            Response response{.body = "<html>" + p.body + "</html>",
                              .headers = {{"ETag", p.etag}, {"Last-Modified", p.lastModified}}};
            if (request.Header("If-None-Match") == p.etag ||
                request.Header("If-Modified-Since") == p.lastModified) {
                response.status = 304;
                response.body.clear();
            }
            return response;
        });
    }

    void Put(const std::string& path, const std::string& body, const std::string& etag,
             const std::string& lastModified = "Sat, 01 Jan 2000 00:00:00 GMT") {
        std::lock_guard lock(m_lock);
        m_pages[path] = {body, etag, lastModified};
    }
    void Drop(const std::string& path) {
        std::lock_guard lock(m_lock);
        m_pages.erase(path);
    }

    ProcessResult Update(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--quiet", "--folder", folder.path(), "--open", tlx,
                                         "--save",  tlx,        "--threads",   "2"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args, run.path());
    }

    ProcessResult FirstCopy() {
        return RunCli({"--quiet", "--folder", folder.path(), "--threads", "2", "--save", tlx,
                       server.url("/index.html")},
                      run.path());
    }

    TestHttpServer server;
    TempDir run;
    TempDir folder;
    const std::string tlx = run / "site.tlx";
    std::mutex m_lock;
    std::map<std::string, Page> m_pages;
};

TEST_F(UpdateReport, ReChecksSendTheServersValidatorsAndTheReportSaysWhatChanged) {
    ProcessResult result = FirstCopy();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out.find(" new, "), std::string::npos) << "a first copy has no change line";
    const std::string validators = ReadFile(tlx + ".validators");
    EXPECT_TRUE(
        Contains(validators, server.url("/a.html") + "\t\"a1\"\tSat, 01 Jan 2000 00:00:00 GMT\n"))
        << validators;
    // The document keeps its layout: the validators are in no record of it.
    EXPECT_FALSE(Contains(ReadFile(tlx), "\"a1\""));

    // b changes, c is removed, the start page now lists d as well. A changed page is dated
    // today: the date check takes an answer older than the stored copy for unchanged.
    const std::string today = testsupport::FormatHttpDate(std::time(nullptr));
    Put("/index.html", "<a href=\"a.html\">a</a><a href=\"b.html\">b</a><a href=\"d.html\">d</a>",
        "\"i2\"", today);
    Put("/b.html", "<p>b, again</p>", "\"b2\"", today);
    Drop("/c.html");
    Put("/d.html", "<p>d</p>", "\"d1\"");
    server.ClearRequests();
    result = Update({"--report", run / "report.jsonl"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "\n1 new, 2 changed, 1 unchanged, 1 gone, 0 failed\n"))
        << result.out;
    const Request recheck = server.RequestsFor("/a.html").at(0);
    EXPECT_EQ(recheck.Header("If-Modified-Since"), "Sat, 01 Jan 2000 00:00:00 GMT");
    EXPECT_EQ(recheck.Header("If-None-Match"), "\"a1\"");
    EXPECT_FALSE(server.RequestsFor("/d.html").at(0).HasHeader("If-None-Match"));
    EXPECT_EQ(ReadFile(folder / (server.host() + "/b.html")), "<html><p>b, again</p></html>");
    // The new copy's validators replace the old ones.
    EXPECT_TRUE(Contains(ReadFile(tlx + ".validators"), "\t\"b2\"\t" + today + "\n"));

    const std::string report = ReadFile(run / "report.jsonl");
    const std::string host = server.url("");
    const std::string local = folder / (server.host() + "/");
    const std::string expected =
        "{\"url\": \"" + host + "/index.html\", \"status\": \"changed\", \"local\": \"" + local +
        "index.html\", \"bytes\": 79}\n"
        "{\"url\": \"" +
        host + "/a.html\", \"status\": \"unchanged\", \"local\": \"" + local +
        "a.html\", \"bytes\": 21}\n"
        "{\"url\": \"" +
        host + "/b.html\", \"status\": \"changed\", \"local\": \"" + local +
        "b.html\", \"bytes\": 28}\n"
        "{\"url\": \"" +
        host + "/c.html\", \"status\": \"gone\", \"local\": \"" + local +
        "c.html\", \"bytes\": 0}\n"
        "{\"url\": \"" +
        host + "/d.html\", \"status\": \"new\", \"local\": \"" + local +
        "d.html\", \"bytes\": 21}\n";
    EXPECT_EQ(report, expected);
    const std::string statuses =
        Output("jq -r '.status' " + run / "report.jsonl" + " 2>&1 | tr '\\n' ' '");
    if (statuses.empty()) {
        std::printf("jq is missing: the report is not read back by it\n");
    } else {
        EXPECT_EQ(statuses, "changed unchanged changed gone new ");
    }
}

TEST_F(UpdateReport, WithoutTrustedValidatorsReChecksCarryTheStoredTime) {
    ASSERT_EQ(FirstCopy().exitCode, 0);
    const std::string document = ReadFile(tlx);
    const std::string good = ReadFile(tlx + ".validators");
    std::string foreign;
    {
        ElemList list;
        std::string start;
        SiteFileCounts counts;
        ASSERT_EQ(ReadSiteFile(tlx, start, list, counts), "");
        ASSERT_EQ(ParseValidators(good, ReadFile(tlx), "v", list), "");
        foreign = SerializeValidators("the bytes of another document", list);
    }
    const struct {
        const char* name;
        std::string file;  // "" : none
        const char* message;
    } cases[] = {
        {"none", "", nullptr},
        {"damaged", good.substr(0, good.size() / 2), "is damaged and was not used"},
        {"foreign", foreign, "belongs to another version of the document"},
        {"a line break in a value", "", "is damaged"},
    };
    for (const auto& c : cases) {
        std::string file = c.file;
        if (std::string(c.name) == "a line break in a value") {
            file = good;
            file.replace(file.find("\"a1\""), 4, "\"a\r1\"");
        }
        WriteFile(tlx, document);
        if (file.empty())
            std::remove((tlx + ".validators").c_str());
        else
            WriteFile(tlx + ".validators", file);
        server.ClearRequests();
        const ProcessResult result = Update();
        EXPECT_EQ(result.exitCode, 0) << c.name << ": " << result.err;
        if (c.message) {
            EXPECT_TRUE(Contains(result.err, c.message)) << c.name << ": " << result.err;
        } else {
            EXPECT_EQ(result.err, "") << c.name;
        }
        // Checked as without validators: the stored time, no ETag. This server then sends the
        // page, which the date check finds unchanged.
        const Request recheck = server.RequestsFor("/a.html").at(0);
        EXPECT_FALSE(recheck.HasHeader("If-None-Match")) << c.name;
        EXPECT_NE(recheck.Header("If-Modified-Since"), "Sat, 01 Jan 2000 00:00:00 GMT") << c.name;
        EXPECT_TRUE(Contains(result.out, "0 new, 0 changed, 4 unchanged, 0 gone, 0 failed"))
            << c.name << ": " << result.out;
    }
}

}  // namespace
