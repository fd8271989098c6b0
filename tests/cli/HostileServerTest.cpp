// SPDX-License-Identifier: MIT
// The real trawlix-cli against a site whose pages sit beside hostile neighbours: references that
// try to leave the folder, redirects nowhere, answers that never end or never come, and pages
// built to strain the scanner. Every run must end, store the ordinary pages, and write nothing
// outside its folder.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "engine/LocalNaming.h"
#include "support/RefusingPort.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

namespace {

namespace fs = std::filesystem;
using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::Hostile;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

Response Page(const std::string& body, const std::string& type = "text/html") {
    Response response;
    response.body = body;
    response.contentType = type;
    return response;
}

Response Redirect(const std::string& location) {
    Response response;
    response.status = 302;
    response.headers = {{"Location", location}};
    return response;
}

// Far above what these copies need under any sanitizer.
constexpr long kMemoryBoundKB = 512 * 1024;

// The largest resident size, in KB, of any child this process has waited for.
long PeakChildKB() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

std::string Link(const std::string& target) {
    return "<a href=\"" + target + "\">x</a>\n";
}

class HostileServer : public ::testing::Test {
  protected:
    void SetUp() override {
        server.Serve("/a.html", Page("<html><a href=\"sub/b.html\">B</a></html>"));
        server.Serve("/sub/b.html", Page("<html><a href=\"../a.html\">A</a></html>"));
    }

    // Runs a download of /index.html (whose body is given) into the folder with short
    // time-outs, every kind of file, the area below the start address: 0.9 s to connect, a transfer
    // given up after two seconds, 1 MB kept of an answer.
    ProcessResult Download(const std::string& indexBody, const std::string& moreSettings = "",
                           bool terminal = false) {
        server.Serve("/index.html",
                     Page("<html><body>\n" + indexBody + "<a href=\"a.html\">A</a></body></html>"));
        // The first entry of a key counts: moreSettings come before the defaults of the test.
        WriteFile(run / "hostile.ini", "[Setup]\n" + moreSettings + "DownloadFolder=" + folder +
                                           "\nFileTypesArea=2\nInternetArea=0\nReferDepth=1\n"
                                           "NumberOfTreads=4\nTimeOut=30\nDelay=0\n"
                                           "RetryNumder=1\nTransferTimeOut=2\nMaxFileKB=1024\n"
                                           "FollowRobots=0\n");
        return clitest::CliProcess({"--settings", run / "hostile.ini", server.url("/index.html")},
                                   run.path(), terminal)
            .Wait(std::chrono::minutes(3));
    }

    // The stored files relative to the host directory. Fails when anything was written
    // beside the folder, or when a symbolic link or other non-regular entry appears in it.
    std::vector<std::string> Stored() const {
        const std::string inside = "outer/dl/";
        for (const std::string& file : ListFiles(root.path()))
            EXPECT_TRUE(file.starts_with(inside)) << "outside the folder: " << file;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root.path(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            EXPECT_TRUE(it->is_directory() || it->is_regular_file()) << it->path();
            EXPECT_FALSE(it->is_symlink()) << it->path();
        }
        std::vector<std::string> files;
        const std::string prefix = server.host() + "/";
        for (const std::string& file : ListFiles(folder)) {
            EXPECT_TRUE(file.starts_with(prefix)) << "beside the host directory: " << file;
            files.push_back(file.substr(prefix.size()));
        }
        return files;
    }

    std::string Host(const std::string& path) const { return folder + server.host() + "/" + path; }

    TestHttpServer server;
    TempDir run;   // the program's output, home and temporary folder
    TempDir root;  // holds the download folder two levels down, and nothing else
    const std::string folder = root / "outer/dl/";
};

TEST_F(HostileServer, ReferencesThatTryToLeaveTheFolder) {
    server.Serve("/escape.html", Page("<html>clamped to the root</html>"));
    server.Serve("/%2e%2e/%2e%2e/dots.html", Page("<html>encoded dots</html>"));
    server.Serve("/..%2f..%2fslash.html", Page("<html>encoded slash</html>"));
    server.Serve("/..%5C..%5Cback.html", Page("<html>backslashes</html>"));
    server.Serve("/%2fabs.html", Page("<html>encoded leading slash</html>"));
    server.Serve("/to-file.html", Redirect("file:///etc/passwd"));
    server.Serve("/to-scheme.html", Redirect("gopher://127.0.0.1:9/x"));
    server.Serve("/to-dict.html", Redirect("dict://127.0.0.1:9/x"));
    server.Serve("/loop1.html", Redirect(server.url("/loop2.html")));
    server.Serve("/loop2.html", Redirect("/loop1.html"));
    server.Serve("/to-outside.html", Redirect("/../../../redirected.html"));
    server.Serve("/redirected.html", Page("<html>redirect clamped</html>"));

    const std::string links =
        Link("../../escape.html") + Link("%2e%2e/%2e%2e/dots.html") + Link("..%2f..%2fslash.html") +
        Link("..\\..\\back.html") + Link("%2fabs.html") + Link("file:///etc/passwd") +
        Link("file:../../../etc/passwd") + Link("file://" + server.host() + "/etc/passwd") +
        Link("javascript:alert(1)") + Link("mailto:someone@example.org") +
        Link("data:text/html,<b>x</b>") + Link("gopher://127.0.0.1:9/x") + Link("to-file.html") +
        Link("to-scheme.html") + Link("to-dict.html") + Link("loop1.html") +
        Link("to-outside.html") + Link("//127.0.0.1:9/closed.html");
    const std::vector<std::string> expected = {
        "%2e%2e/%2e%2e/dots.html",
        "%2fabs.html",
        "..%2f..%2fslash.html",
        ".._.._back.html",
        "a.html",
        "escape.html",
        "index.html",
        "sub/b.html",
        "to-outside.html",
    };
    // Below the start address, and every reference at all.
    for (const char* area : {"0", "2"}) {
        fs::remove_all(root / "outer");
        server.ClearRequests();
        const ProcessResult result = Download(links, std::string("InternetArea=") + area + "\n");
        // Addresses that cannot be asked for are not failures of the run; the closed ports
        // that area 2 reaches are.
        EXPECT_EQ(result.exitCode, area == std::string("2") ? 3 : 0) << result.err;
        EXPECT_EQ(Stored(), expected) << "area " << area;
        EXPECT_EQ(ReadFile(Host("%2e%2e/%2e%2e/dots.html")), "<html>encoded dots</html>");
        EXPECT_EQ(ReadFile(Host("to-outside.html")), "<html>redirect clamped</html>");
        // The loop was given up after a bounded number of hops; no other scheme was asked
        // for over HTTP.
        EXPECT_LE(server.RequestsFor("/loop1.html").size(), 12u);
        for (const auto& request : server.Requests())
            EXPECT_EQ(request.target.find("passwd"), std::string::npos) << request.target;
    }
}

TEST_F(HostileServer, LongAddressesAndUnusualNames) {
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "dir" + std::to_string(i) + "/";  // over 2,000 bytes
    std::string deeper;
    for (int i = 0; i < 800; ++i) deeper += "d" + std::to_string(i) + "/";  // over 4,096 bytes
    const std::string longName = std::string(300, 'n') + ".html";
    const std::string longUtf8 = std::string(253, 'u') + "\xC3\xA9\xC3\xA9.html";
    // Each reference, and where its copy is expected below the host directory.
    const std::vector<std::pair<std::string, std::string>> names = {
        {deep + "deep.html", deep + "deep.html"},
        {longName, LocalComponent(longName)},
        {"x/" + longName, "x/" + LocalComponent(longName)},
        {longUtf8, LocalComponent(longUtf8)},
        {"%20space.html", "%20space.html"},
        {"quote%22and%27.html", "quote%22and%27.html"},
        {"./colon:x.html", "colon:x.html"},
        {"star*ask.html", "star*ask.html"},
        {"pipe|lt%3Cgt%3E.html", "pipe|lt%3Cgt%3E.html"},
        {"%0Anewline.html", "%0Anewline.html"},
        {"ctl\x01.html", "ctl_.html"},
        {"-dash.html", "-dash.html"},
        {"\xC3\xA9t\xC3\xA9.html", "\xC3\xA9t\xC3\xA9.html"},
        {"~tilde.html", "~tilde.html"},
    };
    std::string links;
    for (const auto& [reference, stored] : names) links += Link(reference);
    links += Link(deeper + "deeper.html");
    server.ServeOthers([](const testsupport::Request& request) {
        return Page("<html>" + request.target + "</html>");
    });

    // Deeper than the trap guard allows: the local names are what is tried here.
    const ProcessResult result = Download(links, "MaxPathSegments=0\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> stored = Stored();
    for (const std::string& file : stored) {
        for (const auto& part : fs::path(file)) EXPECT_LE(part.string().size(), kMaxLocalName);
        EXPECT_LE(Host(file).size(), kMaxLocalPath);
    }
    std::vector<std::string> expected = {"a.html", "index.html", "sub/b.html"};
    for (const auto& [reference, local] : names) expected.push_back(local);
    // The address too long for a local path keeps its first directories; the rest are
    // folded into one.
    std::string folded;
    for (const std::string& file : stored)
        if (file.starts_with("d0/d1/") && file.ends_with("/deeper.html")) folded = file;
    EXPECT_NE(folded, "");
    expected.push_back(folded);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(ReadFile(Host(LocalComponent(longName))), "<html>/" + longName + "</html>");
    EXPECT_EQ(ReadFile(Host("ctl_.html")), "<html>/ctl%01.html</html>");
    EXPECT_EQ(server.RequestsFor("/" + deeper + "deeper.html").size(), 1u);
}

TEST_F(HostileServer, AnswersThatMisbehave) {
    auto hostile = [](Hostile mode, std::string body, const std::string& type = "text/html") {
        Response response = Page(std::move(body), type);
        response.hostile = mode;
        return response;
    };
    const std::string half = std::string(4000, 'h');
    Response trickle = hostile(Hostile::Trickle, std::string(2000, 't'));
    trickle.trickleInterval = std::chrono::milliseconds(20);  // 40 s for the whole body
    Response huge = hostile(Hostile::HugeHeader, "<html>behind a huge header</html>");
    huge.hugeHeaderSize = 1 << 20;
    std::string junk = "<html>";
    for (unsigned i = 0; i < 200000; ++i) junk += static_cast<char>((i * 2654435761u) >> 24);
    junk += "<a href=\"after-junk.html\">";

    struct Case {
        std::string path;
        Response response;
        std::optional<std::string> stored;  // what the copy holds; nullopt: no copy
    };
    const std::vector<Case> cases = {
        {"/stall.html", hostile(Hostile::Stall, "<html>never sent</html>"), ""},
        {"/trickle.bin", trickle, std::nullopt},  // some bytes, checked below
        {"/endless.html", hostile(Hostile::Endless, "<html><a href=\"e.html\">e</a>\n"),
         std::nullopt},
        {"/e.html", Page("<html>named by the endless page</html>"),
         "<html>named by the endless page</html>"},
        {"/close.bin", hostile(Hostile::CloseMidBody, half + half), half},
        {"/longer.bin", hostile(Hostile::LongContentLength, half), half},
        {"/header.html", huge, std::nullopt},
        {"/headers.html", hostile(Hostile::EndlessHeaders, ""), std::nullopt},
        {"/junk.html", Page(junk), junk},
        {"/after-junk.html", Page("<html>found behind the junk</html>"),
         "<html>found behind the junk</html>"},
        {"/silent.html", hostile(Hostile::Silent, ""), std::nullopt},
        {"/not-http.html", hostile(Hostile::Raw, junk.substr(6, 5000)), std::nullopt},
        {"/big-status.html",
         hostile(Hostile::Raw, "HTTP/1.1 2000000000000 OK\r\nContent-Length: 2\r\n\r\nok"),
         std::nullopt},
        {"/negative-length.html",
         hostile(Hostile::Raw, "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nnegative"),
         std::nullopt},
        {"/overflow-length.html",
         hostile(Hostile::Raw,
                 "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\nbig"),
         "big"},
        {"/two-lengths.html",
         hostile(Hostile::Raw,
                 "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 9\r\n\r\ntwo"),
         "two"},
        {"/bad-chunks.html",
         hostile(Hostile::Raw,
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                 "ffffffffffffffffffff\r\nxx\r\n"),
         ""},
    };
    std::string links;
    for (const Case& c : cases) {
        server.Serve(c.path, c.response);
        if (c.path != "/after-junk.html" && c.path != "/e.html") links += Link(c.path.substr(1));
    }

    const ProcessResult result = Download(links);
    // Every cut answer is a failure of the run.
    EXPECT_EQ(result.exitCode, 3) << result.err;
    const std::vector<std::string> stored = Stored();
    // What answered with a status line of 200 keeps the bytes that came (a cut answer is not
    // recorded as stored); the rest (no answer, no HTTP, a header or status beyond reason)
    // leaves no copy.
    EXPECT_EQ(stored,
              (std::vector<std::string>{"a.html", "after-junk.html", "bad-chunks.html", "close.bin",
                                        "e.html", "endless.html", "index.html", "junk.html",
                                        "longer.bin", "overflow-length.html", "stall.html",
                                        "sub/b.html", "trickle.bin", "two-lengths.html"}));
    for (const Case& c : cases) {
        if (c.stored) {
            EXPECT_EQ(ReadFile(Host(c.path.substr(1))), *c.stored) << c.path;
        }
    }
    // Given up after the transfer time, far from the whole body.
    const std::string trickled = ReadFile(Host("trickle.bin"));
    EXPECT_LT(trickled.size(), 2000u);
    EXPECT_EQ(trickled, std::string(trickled.size(), 't'));
    // Cut at MaxFileKB, and still scanned for its references.
    EXPECT_EQ(fs::file_size(Host("endless.html")), 1024u * 1024u);
    EXPECT_LT(PeakChildKB(), kMemoryBoundKB);
}

TEST_F(HostileServer, PagesThatStrainTheScanner) {
    std::string manyLinks = "<html>";
    for (int i = 0; i < 10000; ++i) manyLinks += "<a href=\"l/" + std::to_string(i) + ".html\">";
    manyLinks += "</html>";
    const std::string noClose = "<html><a href=\"" + std::string((1 << 20) - 100, 'a');
    const std::string longValue = "<html><a href=\"" + std::string(100 << 10, 'v') +
                                  ".html\">v</a> <a href=\"after-value.html\">ok</a></html>";
    server.Serve("/many.html", Page(manyLinks));
    server.Serve("/noclose.html", Page(noClose));
    server.Serve("/value.html", Page(longValue));
    server.Serve("/after-value.html", Page("<html>after the value</html>"));
    server.ServeOthers([](const testsupport::Request& request) {
        return Page("<html>" + request.target + "</html>");
    });

    const ProcessResult result =
        Download(Link("many.html") + Link("noclose.html") + Link("value.html"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected = {"a.html",    "after-value.html", "index.html",
                                         "many.html", "noclose.html",     "sub/b.html",
                                         "value.html"};
    for (int i = 0; i < 10000; ++i) expected.push_back("l/" + std::to_string(i) + ".html");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(ReadFile(Host("l/9999.html")), "<html>/l/9999.html</html>");
    EXPECT_TRUE(ReadFile(Host("noclose.html")) == noClose);
    EXPECT_LT(PeakChildKB(), kMemoryBoundKB);
}

TEST_F(HostileServer, MaxElementsEndsAServerThatNamesAddressesWithoutEnd) {
    // Every page links one directory deeper: without a limit the copy never ends.
    server.ServeOthers([](const testsupport::Request& request) {
        return Page("<html>" + request.target + " <a href=\"t/\">deeper</a></html>");
    });

    // /t/t/t/t/ is a trap the repeat guard would end first.
    const ProcessResult result = Download(Link("t/"), "MaxElements=20\nMaxSegmentRepeats=0\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // Which twenty pages are stored depends on the workers' order, and with it whether the
    // bytes received pass one kilobyte: only the counts are fixed.
    EXPECT_EQ(result.out.rfind("Trawlix: 19 known, 20 stored, ", 0), 0u) << result.out;
    const std::vector<std::string> stored = Stored();
    EXPECT_EQ(stored.size(), 20u);
    for (const char* page : {"index.html", "a.html", "sub/b.html"})
        EXPECT_TRUE(std::find(stored.begin(), stored.end(), page) != stored.end()) << page;
}

TEST_F(HostileServer, SlowServersAreGivenUpWithinTheirTimeOuts) {
    using namespace std::chrono_literals;
    auto slow = [](Hostile mode, std::chrono::milliseconds interval, std::string body = "") {
        Response response = Page(std::move(body));
        response.hostile = mode;
        response.trickleInterval = interval;
        return response;
    };
    Response processing = slow(Hostile::Interim, 100ms);
    processing.interimStatus = 102;
    // Answers that never bring their headers, and bodies that drip.
    const std::vector<std::pair<std::string, Response>> headless = {
        {"/silent.html", slow(Hostile::Silent, 0ms)},
        {"/head.html", slow(Hostile::TrickleHead, 500ms, "<html>late</html>")},
        {"/status-line.html", slow(Hostile::EndlessStatusLine, 500ms)},
        {"/continue.html", slow(Hostile::Interim, 0ms)},
        {"/processing.html", processing},
    };
    std::vector<std::pair<std::string, Response>> drips;  // 80 minutes each
    for (const auto& [name, response] : testsupport::Drips(std::string(10000, 'd'), 500ms))
        drips.emplace_back("/drip-" + name + ".bin", response);
    std::string links;
    for (const auto& routes : {headless, drips}) {
        for (const auto& [path, response] : routes) {
            server.Serve(path, response);
            links += Link(path.substr(1));
        }
    }
    testsupport::SilentPort neverReads;  // accepts, and never reads the request
    links += Link(neverReads.url("/never.html"));

    // A time-out of 0.9 s, one attempt to connect and no total time: only the header
    // deadline and the least rate of 256 bytes a second end these.
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult result = Download(links, "InternetArea=2\nTransferTimeOut=0\n");
    const auto took = std::chrono::steady_clock::now() - start;
    // Each hostile answer failed on the network and none counts as stored.
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.err.find("10 of 13 elements could not be fetched (10 failed on the network)"),
              std::string::npos)
        << result.err;
    // Each stalled request costs the time-out, once more on a fresh session after a second's
    // wait: four workers share ten of them, some 40 s if one worker had them all.
    EXPECT_LT(took, 10 * (2 * 900ms + 1s) + 15s);
    const std::vector<std::string> stored = Stored();
    for (const char* page : {"index.html", "a.html", "sub/b.html"})
        EXPECT_TRUE(std::find(stored.begin(), stored.end(), page) != stored.end()) << page;
    for (const auto& [path, response] : headless) {
        EXPECT_TRUE(std::find(stored.begin(), stored.end(), path.substr(1)) == stored.end())
            << path;
        EXPECT_GE(server.RequestsFor(path).size(), 1u) << path;
        EXPECT_LE(server.RequestsFor(path).size(), 2u) << path;
    }
    for (const auto& [path, response] : drips) {
        if (std::find(stored.begin(), stored.end(), path.substr(1)) != stored.end()) {
            EXPECT_LT(fs::file_size(Host(path.substr(1))), 100u) << path;
        }
    }
}

TEST_F(HostileServer, TheDisplayShowsAWorkerWaitingOnASlowServer) {
    Response drip = Page(std::string(1000, 'd'));
    drip.hostile = Hostile::Trickle;
    drip.trickleInterval = std::chrono::milliseconds(100);
    server.Serve("/drip.bin", drip);
    // Five seconds below the least rate end the transfer; the waiting shows after two.
    const ProcessResult result =
        Download(Link("drip.bin"), "TimeOut=150\nTransferTimeOut=0\n", true);
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_NE(result.out.find("127.0.0.1:" + std::to_string(server.port()) +
                              "/drip.bin - waiting on a slow server"),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find("Waiting on a slow server (" + server.host() + "/drip.bin)..."),
              std::string::npos)
        << result.out;
}

TEST_F(HostileServer, TrapsEndAtTheGuards) {
    // /deep/ goes one new directory deeper on every page, /loop/ names itself again, /ab/
    // piles up the run a/b, /cal/ names the next month: only MaxElements ends that one.
    server.ServeOthers([](const testsupport::Request& request) {
        const std::string& path = request.target;
        std::string next;
        if (path.starts_with("/deep/")) {
            next = "d" + std::to_string(std::count(path.begin(), path.end(), '/') - 1) + "/";
        } else if (path.starts_with("/loop/")) {
            next = "loop/";
        } else if (path.starts_with("/ab/")) {
            next = path.ends_with("/a/") ? "b/" : "a/";
        } else if (path.starts_with("/cal/")) {
            next = "../" + std::to_string(std::stoi(path.substr(5)) + 1) + "/";
        }
        return Page("<html>" + path + " " + Link(next) + "</html>");
    });
    std::vector<std::string> deep = {"/deep/"};
    for (int i = 1; i < 32; ++i) deep.push_back(deep.back() + "d" + std::to_string(i) + "/");
    const std::set<std::string> ordinary = {"/index.html", "/a.html", "/sub/b.html"};

    const struct {
        std::string settings;
        std::size_t deepLevels;
        std::set<std::string> expected;  // what was asked for beside /deep/ and the calendar
        std::size_t calendar;            // how many months
    } cases[] = {
        // The defaults: 32 segments, three repeats in a row.
        {"MaxElements=200\n",
         32,
         {"/loop/", "/loop/loop/", "/loop/loop/loop/", "/ab/", "/ab/a/", "/ab/a/b/", "/ab/a/b/a/",
          "/ab/a/b/a/b/", "/ab/a/b/a/b/a/", "/ab/a/b/a/b/a/b/", "/ab/a/b/a/b/a/b/a/"},
         200 - 3 - 32 - 11},
        {"MaxPathSegments=3\nMaxSegmentRepeats=1\nMaxElements=60\n",
         3,
         {"/loop/", "/ab/", "/ab/a/", "/ab/a/b/"},
         60 - 3 - 3 - 4},
    };
    for (const auto& c : cases) {
        fs::remove_all(root / "outer");
        server.ClearRequests();
        const ProcessResult result =
            Download(Link("deep/") + Link("loop/") + Link("ab/") + Link("cal/1/"), c.settings);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::set<std::string> asked, months;
        for (const auto& request : server.Requests()) {
            (request.target.starts_with("/cal/") ? months : asked).insert(request.target);
        }
        std::set<std::string> expected = c.expected;
        expected.insert(ordinary.begin(), ordinary.end());
        expected.insert(deep.begin(), deep.begin() + static_cast<std::ptrdiff_t>(c.deepLevels));
        EXPECT_EQ(asked, expected) << c.settings;
        EXPECT_EQ(months.size(), c.calendar) << c.settings;
        EXPECT_EQ(Stored().size(), asked.size() + months.size()) << c.settings;
    }
}

}  // namespace
