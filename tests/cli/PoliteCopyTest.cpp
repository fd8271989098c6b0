// SPDX-License-Identifier: MIT
// A copy that keeps to what servers ask (robots.txt, nofollow, 429 and 503, a cap on workers
// per server) and to what the user asks (rules, size caps), run with the real program.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CliProcess.h"
#include "support/HttpDateText.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"

namespace {

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::ListFiles;
using testsupport::Request;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;

using testsupport::Contains;

Response Html(const std::string& body) {
    return {.body = "<html>" + body + "</html>"};
}

Response Text(int status, const std::string& body) {
    return {.status = status, .body = body, .contentType = "text/plain"};
}

std::string Links(const std::vector<std::string>& targets) {
    std::string links;
    for (const std::string& target : targets) links += "<a href=\"" + target + "\">x</a>";
    return links;
}

// The targets asked for, robots.txt aside.
std::set<std::string> Asked(const TestHttpServer& server) {
    std::set<std::string> asked;
    for (const Request& request : server.Requests())
        if (request.target != "/robots.txt") asked.insert(request.target);
    return asked;
}

class PoliteCopy : public ::testing::Test {
  protected:
    // A copy of start with every kind of file and two workers, plus args.
    ProcessResult Copy(std::vector<std::string> args, const std::string& start) {
        TempDir folder;
        args.insert(args.begin(),
                    {"--quiet", "--folder", folder.path(), "--types", "2", "--threads", "2"});
        args.push_back(start);
        ProcessResult result = RunCli(args, run.path());
        stored = ListFiles(folder.path());
        return result;
    }

    TempDir run;
    std::vector<std::string> stored;  // what the last Copy stored, relative to its folder
};

TEST_F(PoliteCopy, RobotsTxtDecidesWhatIsTakenFromEachServer) {
    const std::vector<std::string> pages = {"/a.html", "/private/b.html", "/private/open/c.html",
                                            "/d.pdf", "/e.html"};
    struct Case {
        const char* name;
        Response robots;
        std::set<std::string> asked;
        int exitCode;
        std::string out;  // a part of the summary
        std::string err;  // a part of the messages, "" for none
    } cases[] = {
        {"our group over *, longest match, allow on a tie, * and $",
         Text(200,
              "User-agent: *\nDisallow: /\n\nUser-agent: Trawlix\nDisallow: /private/\n"
              "Allow: /private/open/\nDisallow: /*.pdf$\nDisallow: /e\nAllow: /e\n"),
         {"/", "/a.html", "/private/open/c.html", "/e.html"},
         0,
         "2 addresses refused by robots.txt",
         ""},
        {"the * group when none names us",
         Text(200, "User-agent: other\nDisallow: /a\n\nUser-agent: *\nDisallow: /priv\n"),
         {"/", "/a.html", "/d.pdf", "/e.html"},
         0,
         "refused by robots.txt: http://127.0.0.1",
         ""},
        {"4xx: everything",
         Text(404, "none"),
         {"/", "/a.html", "/private/b.html", "/private/open/c.html", "/d.pdf", "/e.html"},
         0,
         "6 stored",
         ""},
        {"5xx: nothing, and the user is told",
         Text(503, "busy"),
         {},
         3,
         "0 stored",
         "/robots.txt answered 503: nothing is taken from that server in this run"},
        {"the start address itself",
         Text(200, "User-agent: *\nDisallow: /$\n"),
         {},
         0,
         "1 address refused by robots.txt",
         "is refused by robots.txt (line 2: Disallow: /$); --no-robots copies it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.Serve("/robots.txt", c.robots);
        server.Serve("/", Html(Links(pages)));
        for (const std::string& page : pages) server.Serve(page, Html("page"));
        const ProcessResult result = Copy({}, server.url("/"));
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(Asked(server), c.asked);
        EXPECT_EQ(stored.size(), c.asked.size());
        EXPECT_TRUE(Contains(result.out, c.out)) << result.out;
        if (!c.err.empty()) {
            EXPECT_TRUE(Contains(result.err, c.err)) << result.err;
        }
        // Asked once per run, before anything else of the server.
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().target, "/robots.txt");
        EXPECT_EQ(server.RequestsFor("/robots.txt").size(), 1u);

        // The report names them too, with the rule that refused them.
        if (c.out.find("addresses refused") != std::string::npos) {
            TempDir reportRun;
            const std::string reportFile = reportRun / "report.jsonl";
            ASSERT_EQ(Copy({"--report", reportFile}, server.url("/")).exitCode, c.exitCode);
            const std::string lines = testsupport::ReadFile(reportFile);
            EXPECT_NE(lines.find("\"status\": \"refused by robots.txt\", \"local\": \"\", "
                                 "\"bytes\": 0, \"rule\": \"line "),
                      std::string::npos)
                << lines;
        }

        // One setting away, the server is copied whole.
        server.ClearRequests();
        EXPECT_EQ(Copy({"--no-robots"}, server.url("/")).exitCode, 0);
        EXPECT_EQ(server.RequestsFor("/robots.txt").size(), 0u);
        EXPECT_EQ(Asked(server).size(), pages.size() + 1);
    }
}

TEST_F(PoliteCopy, NofollowPagesAreStoredButNotFollowed) {
    TestHttpServer server;
    server.Serve("/robots.txt", Text(404, ""));
    server.Serve("/", Html(Links({"meta.html", "header.html", "other.html", "plain.html"})));
    server.Serve("/meta.html",
                 Html("<head><meta name=\"robots\" content=\"noindex, nofollow\"></head>" +
                      Links({"from-meta.html"})));
    Response header = Html(Links({"from-header.html"}));
    header.headers = {{"X-Robots-Tag", "trawlix: nofollow"}};
    server.Serve("/header.html", header);
    Response other = Html(Links({"from-other.html"}));
    other.headers = {{"X-Robots-Tag", "otherbot: nofollow"}};
    server.Serve("/other.html", other);
    server.Serve("/plain.html", Html("<meta name=\"description\" content=\"nofollow\">" +
                                     Links({"from-plain.html"})));
    for (const char* page :
         {"/from-meta.html", "/from-header.html", "/from-other.html", "/from-plain.html"})
        server.Serve(page, Html("leaf"));

    ASSERT_EQ(Copy({}, server.url("/")).exitCode, 0);
    EXPECT_EQ(Asked(server),
              (std::set<std::string>{"/", "/meta.html", "/header.html", "/other.html",
                                     "/plain.html", "/from-other.html", "/from-plain.html"}));
    server.ClearRequests();
    ASSERT_EQ(Copy({"--no-robots"}, server.url("/")).exitCode, 0);
    EXPECT_EQ(Asked(server).size(), 9u);
}

// One log for several servers: the order in which they were asked.
class SharedLog {
  public:
    void Add(const std::string& entry) {
        std::lock_guard lock(m_mutex);
        m_entries.push_back(entry);
    }
    std::vector<std::string> Entries() const {
        std::lock_guard lock(m_mutex);
        return m_entries;
    }

  private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
};

std::ptrdiff_t IndexOf(const std::vector<std::string>& entries, const std::string& entry,
                       std::size_t from = 0) {
    const auto it =
        std::find(entries.begin() + static_cast<std::ptrdiff_t>(from), entries.end(), entry);
    return it == entries.end() ? -1 : it - entries.begin();
}

// Each row waits out real seconds: rows of their own, so that they run side by side.
class BusyServer : public PoliteCopy, public ::testing::WithParamInterface<int> {};

TEST_P(BusyServer, IsAskedAgainLaterWhileOthersAreServed) {
    const auto date = [] { return testsupport::FormatHttpDate(std::time(nullptr) + 1); };
    struct Case {
        const char* name;
        int status;
        std::function<std::string()> retryAfter;  // "" for none
        int answersBeforeOk;                      // busy answers before the page comes
        std::vector<std::string> args;
        bool stored;
    } cases[] = {
        {"429 with seconds", 429, [] { return std::string("1"); }, 1, {}, true},
        {"503 with a date", 503, date, 1, {}, true},
        {"429 without Retry-After: 1 s, then 2 s", 429, [] { return std::string(); }, 2, {}, true},
        {"a long wait capped",
         503,
         [] { return std::string("3600"); },
         1,
         {"--max-retry-wait", "1"},
         true},
        {"busy after the last try", 429, [] { return std::string("1"); }, 99, {}, false},
    };
    const Case& c = cases[GetParam()];
    {
        SCOPED_TRACE(c.name);
        SharedLog log;
        TestHttpServer busy, other;
        for (TestHttpServer* server : {&busy, &other}) {
            server->Serve("/robots.txt", Text(404, ""));
            const std::string name = server == &busy ? "busy" : "other";
            server->ServeOthers([&log, name](const Request& request) {
                log.Add(name + request.target);
                return Html("page");
            });
        }
        std::atomic<int> busyAnswers{0};
        busy.ServeWith("/slow.html", [&](const Request&) {
            log.Add("busy/slow.html");
            if (busyAnswers++ >= c.answersBeforeOk) return Html("at last");
            Response answer = Text(c.status, "later");
            if (const std::string value = c.retryAfter(); !value.empty())
                answer.headers = {{"Retry-After", value}};
            return answer;
        });
        busy.Serve("/", Html(Links({"slow.html", other.url("/1.html"), other.url("/2.html"),
                                    other.url("/3.html"), "later.html"})));
        std::vector<std::string> args = {"--area", "2"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProcessResult result = Copy(args, busy.url("/"));
        EXPECT_EQ(result.exitCode, 0) << result.err;

        const auto entries = log.Entries();
        const int tries = std::min(c.answersBeforeOk + 1, 3);  // "RetryNumder" 2: three in all
        EXPECT_EQ(std::count(entries.begin(), entries.end(), "busy/slow.html"), tries);
        const auto first = IndexOf(entries, "busy/slow.html");
        const auto second = IndexOf(entries, "busy/slow.html", static_cast<std::size_t>(first) + 1);
        ASSERT_GE(second, 0);
        // The other server is served during the wait; the busy one is asked nothing else.
        for (const char* page : {"other/1.html", "other/2.html", "other/3.html"}) {
            EXPECT_GT(IndexOf(entries, page), first) << page;
            EXPECT_LT(IndexOf(entries, page), second) << page;
        }
        EXPECT_GT(IndexOf(entries, "busy/later.html"), second);
        EXPECT_EQ(std::count(stored.begin(), stored.end(), busy.host() + "/slow.html"),
                  c.stored ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, BusyServer, ::testing::Range(0, 5));

TEST_F(PoliteCopy, MaxPerServerCapsTheWorkersOnOneServer) {
    TestHttpServer server;
    std::mutex mutex;
    int inFlight = 0;
    int most = 0;
    std::vector<std::string> pages;
    for (int i = 0; i < 12; ++i) pages.push_back("p" + std::to_string(i) + ".html");
    server.Serve("/robots.txt", Text(404, ""));
    server.Serve("/", Html(Links(pages)));
    server.ServeOthers([&](const Request&) {
        {
            std::lock_guard lock(mutex);
            most = std::max(most, ++inFlight);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        std::lock_guard lock(mutex);
        --inFlight;
        return Html("page");
    });
    // Capped, the server never sees more than two at once; without the cap it does.
    const struct {
        std::vector<std::string> args;
        bool capped;
    } cases[] = {{{"--threads", "4", "--max-per-server", "2"}, true}, {{"--threads", "4"}, false}};
    // most is read and reset under the lock: the server's threads may still be ending the last
    // answers of a run when the next begins.
    const auto takeMost = [&] {
        std::lock_guard lock(mutex);
        return std::exchange(most, 0);
    };
    for (const auto& c : cases) {
        takeMost();
        ASSERT_EQ(Copy(c.args, server.url("/")).exitCode, 0);
        EXPECT_EQ(stored.size(), pages.size() + 1);
        const int seen = takeMost();
        if (c.capped) {
            EXPECT_EQ(seen, 2);
        } else {
            EXPECT_GT(seen, 2);
        }
    }
}

TEST_F(PoliteCopy, RulesInOrderTheLastMatchDecides) {
    TestHttpServer site, images;
    for (TestHttpServer* server : {&site, &images}) server->Serve("/robots.txt", Text(404, ""));
    site.Serve("/docs/", Html(Links({"manual.html", "forum/topic.html", "forum/faq.html",
                                     "clip.bin", "/outside.html", images.url("/img/logo.png"),
                                     images.url("/other.html")})));
    for (const char* page :
         {"/docs/manual.html", "/docs/forum/topic.html", "/docs/forum/faq.html", "/outside.html"})
        site.Serve(page, Html("page"));
    site.Serve("/docs/clip.bin", {.body = std::string(200000, 'v'), .contentType = "video/mp4"});
    images.Serve("/img/logo.png", {.body = "png", .contentType = "image/png"});
    images.Serve("/other.html", Html("other"));

    const ProcessResult result = Copy({"--include", images.url("/img/*"), "--exclude", "*/forum/*",
                                       "--rule", "+*/forum/faq.html", "--rule", "-type:video/*"},
                                      site.url("/docs/"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> expected = {
        site.host() + "/docs/forum/faq.html", site.host() + "/docs/index_1.html",
        site.host() + "/docs/manual.html", images.host() + "/img/logo.png"};
    std::sort(stored.begin(), stored.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stored, expected);
    // The video was asked for and left after its headers.
    EXPECT_EQ(site.RequestsFor("/docs/clip.bin").size(), 1u);
    EXPECT_EQ(site.RequestsFor("/docs/forum/topic.html").size(), 0u);
    EXPECT_EQ(images.RequestsFor("/other.html").size(), 0u);
}

TEST_F(PoliteCopy, MaxSiteMBStopsTheCopyAsStopDoes) {
    TestHttpServer server;
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) files.push_back("f" + std::to_string(i) + ".bin");
    server.Serve("/robots.txt", Text(404, ""));
    server.Serve("/", Html(Links(files)));
    for (const std::string& file : files)
        server.Serve("/" + file, {.body = std::string(700 * 1024, 'x'),
                                  .contentType = "application/octet-stream"});
    // The cap is seen between two answers, however busy the machine: without a pause a fast
    // worker could fetch the whole site before the run looks at its size.
    server.SetDelay(std::chrono::milliseconds(100));
    const ProcessResult result = Copy({"--threads", "1", "--max-site-mb", "1"}, server.url("/"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "(stopped: 1 MB reached)")) << result.out;
    EXPECT_GE(stored.size(), 3u);
    EXPECT_LT(stored.size(), files.size() + 1);
}

TEST_F(PoliteCopy, WhyExplainsEachVerdictAndAsksOnlyRobotsTxt) {
    TestHttpServer server;
    server.Serve("/robots.txt", Text(200, "User-agent: *\nDisallow: /private/\n"));
    const std::string start = server.url("/docs/");
    const struct {
        std::vector<std::string> args;
        std::string address;
        std::vector<std::string> lines;
    } cases[] = {
        {{},
         "/docs/a.html",
         {"area (this address and below, base //" + server.host() + "/docs/): inside",
          "robots.txt (http://" + server.host() +
              "/robots.txt, status 200): allowed, no rule matches",
          "verdict: taken"}},
        {{}, "/other/a.html", {"): outside", "verdict: left"}},
        {{"--types", "0"},
         "/docs/a.zip",
         {"kinds of files (text only): not wanted", "verdict: left"}},
        {{"--exclude", "*.html", "--include", "*/keep.html"},
         "/docs/keep.html",
         {"rules: rule 2 \"+*/keep.html\" takes it", "verdict: taken"}},
        {{"--rule", "-*.html"},
         "/docs/a.html",
         {"rules: rule 1 \"-*.html\" leaves it", "verdict: left"}},
        {{"--area", "1"},
         "/private/p.html",
         {"refused by line 2: Disallow: /private/", "verdict: left"}},
        {{"--area", "1", "--no-robots"},
         "/private/p.html",
         {"robots.txt: not asked", "verdict: taken"}},
        {{}, "/docs/d/d/d/d/d/x.html", {"trap guards: an endless address", "verdict: left"}},
        {{"--area", "2", "--depth", "0"},
         "http://elsewhere.invalid/x.html",
         {"depth: 1 step(s) away from the start server, 0 allowed: too far", "verdict: left"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {
            "--why", c.address.front() == '/' ? server.url(c.address) : c.address};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(start);
        const ProcessResult result = RunCli(args, run.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        for (const std::string& line : c.lines)
            EXPECT_TRUE(Contains(result.out, line)) << c.address << ": " << line << "\n"
                                                    << result.out;
    }
    for (const Request& request : server.Requests()) EXPECT_EQ(request.target, "/robots.txt");
}

}  // namespace
