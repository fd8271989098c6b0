// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/ContentDecoder.h"
#include "engine/DownloadEvents.h"
#include "engine/Globals.h"
#include "engine/HttpDate.h"
#include "engine/InternetErrors.h"
#include "engine/MyParser.h"
#include "engine/MySession.h"
#include "support/RefusingPort.h"
#include "support/SleepRecorder.h"
#include "support/StatusLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

using testsupport::HeaderList;
using testsupport::Hostile;
using testsupport::Response;
using testsupport::SleepRecorder;
using testsupport::StatusLog;
using testsupport::TestHttpServer;

namespace {

// Drives MyParser, the part that fetches one address into one local file, against local HTTP
// servers. A test sets up an answer, calls HttpGet for a whole transfer or HttpRequest and
// HttpReconnect for the request alone, and then compares the stored file, the requests the server
// saw and the reports made on the way. Those reports reach the test through pointers the fixture
// puts into the parser: progress events, status texts and a byte count. Timeout, delay and retries
// are globals shared with other tests, so the fixture sets them first and puts them back to 0 at
// the end.
class ProgressLog : public DownloadEvents {
  public:
    void ThreadRange(int worker, int range) override {
        log.push_back("range " + std::to_string(worker) + " " + std::to_string(range));
    }
    void ThreadReset(int worker) override { log.push_back("reset " + std::to_string(worker)); }
    void ThreadStep(int worker) override { log.push_back("step " + std::to_string(worker)); }
    void ThreadText(int worker, const std::string& text) override {
        log.push_back("text " + std::to_string(worker) + " " + text);
    }
    // One line for each event in the order of the calls, such as "range 3 2" for worker 3 and
    // range 2, so a single comparison covers content and order.
    std::vector<std::string> log;
};

// Seconds since 1970 in UTC, as are the other times here.
constexpr std::int64_t k5Jul1999At070809 = 931158489;
// Noon leaves twelve hours on both sides within the same calendar day, which the recheck test
// relies on.
constexpr std::int64_t k6Jul1999Noon = 931262400;
// Not 0, so a report or an activity slot that ignores m_Index shows up as a wrong number.
constexpr int kWorker = 3;

class HttpRetrievalTest : public ::testing::Test {
  protected:
    HttpRetrievalTest() {
        // The settings come before OpenSession. Tests that need a shorter timeout change it and
        // have a new session opened afterwards.
        SessionTimeOut = 1000;
        SessionDelay = 0;
        SessionRetries = 1;
        parser.m_Index = kWorker;
        parser.m_pProgress = &progress;
        parser.m_pStatus = &status;
        parser.m_pBytes = &bytes;
        server.SetIfModifiedSince(false);
        EXPECT_EQ(parser.OpenSession(), 1);
    }
    ~HttpRetrievalTest() override {
        // Closes while the settings and the receivers of the reports still exist.
        parser.CloseAll();
        SessionTimeOut = 0;
        SessionDelay = 0;
        SessionRetries = 0;
    }

    // An absent file gives nullopt and an empty file gives an empty string, so "never written" and
    // "written with nothing" stay apart.
    std::optional<std::string> Stored(const std::string& name) const {
        if (!std::filesystem::exists(dir / name)) return std::nullopt;
        return testsupport::ReadFile(dir / name);
    }

    testsupport::TempDir dir;
    SleepRecorder clock;
    TestHttpServer server;
    TestHttpServer other;
    ProgressLog progress;
    StatusLog status;
    std::atomic<std::int64_t> bytes{0};
    // Declared last and so destroyed first: it holds plain pointers to progress, status and bytes
    // above.
    MyParser parser;
};

TEST_F(HttpRetrievalTest, IfModifiedSinceLineIsAnImfFixdate) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {k5Jul1999At070809, "If-Modified-Since: Mon, 05 Jul 1999 07:08:09 GMT"},
        {0, "If-Modified-Since: Thu, 01 Jan 1970 00:00:00 GMT"},
        {951868799, "If-Modified-Since: Tue, 29 Feb 2000 23:59:59 GMT"},
        {1796898030, "If-Modified-Since: Thu, 10 Dec 2026 10:20:30 GMT"},
        {4102444800, "If-Modified-Since: Fri, 01 Jan 2100 00:00:00 GMT"},
    };
    for (const auto& [time, line] : cases) EXPECT_EQ(FormatIfModifiedSince(time), line);
}

TEST_F(HttpRetrievalTest, RequestCarriesExactlyTheNamedLines) {
    server.Serve("/p.html", {.body = "p"});
    const std::string ims = FormatIfModifiedSince(k5Jul1999At070809);
    const std::string imsValue = ims.substr(ims.find(": ") + 2);
    const struct {
        int codePage;
        bool resent;
        bool recheck;
        std::string etag;  // stored with the copy: sent as If-None-Match
        HeaderList extra;
        bool compressed = false;
    } cases[] = {
        {0, false, false, "", {}},
        {0, true, true, "", {{"If-Modified-Since", imsValue}}},
        {0,
         true,
         true,
         "W/\"a b\"",
         {{"If-Modified-Since", imsValue}, {"If-None-Match", "W/\"a b\""}}},
        {1, false, false, "", {{"Accept-Charset", "windows-1251,*,*"}}},
        {1, true, false, "", {{"Accept-Charset", "windows-1251,*,*"}}},
        {2, false, true, "", {{"If-Modified-Since", imsValue}, {"Accept-Charset", "koi-8,*,*"}}},
        {2,
         false,
         true,
         "\"5e1-3f\"",
         {{"If-Modified-Since", imsValue},
          {"If-None-Match", "\"5e1-3f\""},
          {"Accept-Charset", "koi-8,*,*"}}},
        {2, true, false, "", {{"Accept-Charset", "koi-8r,*,*"}}},
        {7, false, false, "", {}},
        // With "Compression": Accept-Encoding after every other line, first request or resent.
        {2,
         false,
         true,
         "\"e\"",
         {{"If-Modified-Since", imsValue},
          {"If-None-Match", "\"e\""},
          {"Accept-Charset", "koi-8,*,*"},
          {"Accept-Encoding", ContentDecoder::AcceptedEncodings()}},
         true},
        {0, true, false, "", {{"Accept-Encoding", ContentDecoder::AcceptedEncodings()}}, true},
    };
    for (const auto& c : cases) {
        server.ClearRequests();
        if (parser.m_Limits.compression != c.compressed) {
            parser.CloseAll();  // a connection keeps what it was opened with
            parser.m_Limits.compression = c.compressed;
        }
        parser.m_CodePage = c.codePage;
        parser.m_IfModified = c.recheck ? ims : "";
        parser.m_IfNoneMatch = c.etag.empty() ? "" : "If-None-Match: " + c.etag;
        parser.m_ElemTime = k5Jul1999At070809 - 86400;
        const int result = c.resent ? parser.HttpReconnect(server.host(), "/p.html")
                                    : parser.HttpRequest(server.host(), "/p.html");
        EXPECT_EQ(result, 200);
        ASSERT_EQ(server.Requests().size(), 1u);
        const testsupport::Request request = server.Requests()[0];
        HeaderList expected = {{"Host", server.host()}, {"User-Agent", "Trawlix (Windows)"}};
        expected.insert(expected.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(request.method + " " + request.target, "GET /p.html");
        EXPECT_EQ(request.headers, expected)
            << "code page " << c.codePage << (c.resent ? " resent" : " first");
    }
}

TEST_F(HttpRetrievalTest, KeepsOneConnectionWhileTheServerStaysTheSame) {
    for (const char* path : {"/1", "/2", "/3"}) server.Serve(path, {.body = path});
    other.Serve("/x", {.body = "x"});
    parser.HttpGet(server.url("/1"), dir / "1");
    parser.HttpGet(server.url("/2"), dir / "2");
    parser.HttpGet(other.url("/x"), dir / "x");
    parser.HttpGet(server.url("/3"), dir / "3");

    EXPECT_EQ(Stored("2"), "/2");
    EXPECT_EQ(Stored("x"), "x");
    const int first = server.RequestsFor("/1").at(0).connectionId;
    EXPECT_EQ(server.RequestsFor("/2").at(0).connectionId, first);
    // The visit to the other server in between ended the first connection. Four transfers thus
    // need three connections: /1 and /2 share one, /x has its own, and /3 opens a second one to
    // the first server.
    EXPECT_NE(server.RequestsFor("/3").at(0).connectionId, first);
    EXPECT_EQ(server.ConnectionCount(), 2);
    EXPECT_EQ(other.ConnectionCount(), 1);
}

TEST_F(HttpRetrievalTest, AnswerOtherThanOkLeavesTheLocalFileAlone) {
    // Each code is asked for twice, once with no local file and once with an old copy, because
    // creating a file and truncating one are separate mistakes.
    for (int code : {404, 304, 500}) {
        const std::string path = "/" + std::to_string(code);
        server.Serve(path, {.status = code, .body = "error page"});
        parser.HttpGet(server.url(path), dir / "new");
        EXPECT_FALSE(Stored("new")) << code;
        testsupport::WriteFile(dir / "old", "old copy");
        parser.HttpGet(server.url(path), dir / "old");
        EXPECT_EQ(Stored("old"), "old copy") << code;
        EXPECT_EQ(ThreadActivity[kWorker].load(), 0);
    }
    // The ten bytes of each error page do not count as downloaded.
    EXPECT_EQ(bytes.load(), 0);
    // Unread error bodies do not cost the connection.
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(HttpRetrievalTest, ReportsRangeStepsAndResetOfATransfer) {
    // The figures fit blocks of 4095 bytes: 10000 / 4095 gives a range of 2, and the three steps
    // are 4095, 4095 and 1810 bytes.
    const std::string body(10000, 'b');
    // Full blocks whether the answer comes at once or a byte at a time.
    for (Hostile delivery : {Hostile::None, Hostile::Trickle}) {
        progress.log.clear();
        status.texts.clear();
        bytes = 0;
        server.Serve(
            "/ten.html",
            {.body = body, .hostile = delivery, .trickleInterval = std::chrono::milliseconds(0)});
        parser.HttpGet(server.url("/ten.html"), dir / "ten.html");

        EXPECT_EQ(Stored("ten.html"), body);
        EXPECT_EQ(bytes.load(), 10000);
        const std::vector<std::string> expected = {"text 3 " + server.host() + "/ten.html",
                                                   "range 3 2",
                                                   "step 3",
                                                   "step 3",
                                                   "step 3",
                                                   "reset 3"};
        EXPECT_EQ(progress.log, expected);
        EXPECT_EQ(ThreadActivity[kWorker].load(), 0);
        ASSERT_FALSE(status.texts.empty());
        EXPECT_NE(std::find(status.texts.begin(), status.texts.end(),
                            "Connecting to server (" + server.host() + "/ten.html)..."),
                  status.texts.end());
        // The next round has to connect again; on a kept connection the "Connecting to server"
        // text would be missing from the cleared list.
        parser.CloseAll();
    }
}

TEST_F(HttpRetrievalTest, NoProgressEventsWithoutAReceiver) {
    server.Serve("/a", {.body = std::string(5000, 'a')});
    // The parser has to check this pointer before each event; the file must arrive all the same.
    parser.m_pProgress = nullptr;
    parser.HttpGet(server.url("/a"), dir / "a");
    EXPECT_EQ(Stored("a")->size(), 5000u);
    EXPECT_TRUE(progress.log.empty());
}

TEST_F(HttpRetrievalTest, RecheckComparesCalendarDatesOfLastModified) {
    // The copy dates from 6 July 1999, noon. A 200 answer with an earlier calendar date gives
    // result 0 and unmodified, while a 304 decides by itself, even with a later date beside it.
    const struct {
        int status;
        std::optional<std::int64_t> lastModified;
        int result;
        int modified;
    } cases[] = {
        {200, 931219199, 0, 0},       // 5 July 1999, 23:59:59
        {200, 931219200, 200, 1},     // 6 July 1999, midnight: the same day counts as modified
        {200, 931334400, 200, 1},     // 7 July 1999
        {200, std::nullopt, 200, 1},  // no date: nothing says the copy is current
        {304, std::nullopt, 304, 0},  // the server says the copy is current
        {304, 931334400, 304, 0},
    };
    for (const auto& c : cases) {
        server.Serve("/r.html", {.status = c.status,
                                 .body = c.status == 304 ? "" : "r",
                                 .lastModified = c.lastModified});
        parser.m_ElemTime = k6Jul1999Noon;
        parser.m_IfModified = FormatIfModifiedSince(k6Jul1999Noon);
        // A value the check does not produce in these cases, so an untouched member can be told
        // from a result of 0 or 1.
        parser.m_Modified = -1;
        EXPECT_EQ(parser.HttpRequest(server.host(), "/r.html"), c.result);
        EXPECT_EQ(parser.m_Modified, c.modified);
    }
    server.Serve("/r.html", {.body = "r"});
    parser.m_IfModified.clear();
    parser.m_Modified = -1;
    EXPECT_EQ(parser.HttpRequest(server.host(), "/r.html"), 200);
    EXPECT_EQ(parser.m_Modified, -1);  // a first fetch makes no check
}

TEST_F(HttpRetrievalTest, FailedConnectionsGiveTheErrorNumberAndCloseEverything) {
    {
        // Held in its own block so that the port is reserved just for the one attempt.
        const testsupport::RefusingPort refusing;
        EXPECT_EQ(parser.HttpRequest(refusing.host(), "/"), kErrorInternetCannotConnect);
    }
    // A failure clears the session, connection, file and server name together, so the next request
    // does not build on a half-open state.
    EXPECT_EQ(parser.m_pSession, nullptr);
    EXPECT_EQ(parser.m_pHttp, nullptr);
    EXPECT_EQ(parser.m_pFile, nullptr);
    EXPECT_TRUE(parser.m_HttpServer.empty());

    // A label longer than 63 characters cannot be put in a name query, so the resolver
    // refuses it without sending anything.
    EXPECT_EQ(parser.HttpRequest(std::string(70, 'a') + ".example", "/"),
              kErrorInternetNameNotResolved);

    // A secure address speaks TLS on the port written in it, never plain HTTP; this peer
    // waits for a request and never answers the handshake.
    server.Serve("/s", {.body = "plain"});
    // Taken up by the session that the next request opens, since the failures above left none.
    SessionTimeOut = 1;
    EXPECT_EQ(parser.HttpRequest("https://" + server.host(), "/s"), kErrorInternetTimeout);
    EXPECT_TRUE(server.RequestsFor("/s").empty());
    EXPECT_EQ(parser.m_pSession, nullptr);

    // The worker is not left without a session: the next element builds a new one.
    parser.HttpGet(server.url("/s"), dir / "s");
    EXPECT_EQ(Stored("s"), "plain");
}

TEST_F(HttpRetrievalTest, ATimedOutRequestIsSentOnceMoreOnAFreshSession) {
    SessionTimeOut = 1;  // one second without a byte times out
    std::atomic<int> calls{0};
    server.ServeWith("/slow.html", [&](const testsupport::Request&) {
        // calls++ gives the old value, so just the first request waits: two seconds against a
        // timeout of one. The counter is atomic because the handler can run outside the test's
        // thread.
        if (calls++ == 0) std::this_thread::sleep_for(std::chrono::seconds(2));
        return Response{.body = "at last"};
    });
    // The fixture's session was opened with the long timeout; closing it makes HttpGet open one
    // with the new value.
    parser.CloseAll();
    parser.m_CodePage = 2;
    parser.HttpGet(server.url("/slow.html"), dir / "slow.html");

    EXPECT_EQ(Stored("slow.html"), "at last");
    // One pause of a second lies between the two attempts, although SessionDelay is 0.
    EXPECT_EQ(clock.sleeps, std::vector<std::chrono::milliseconds>{std::chrono::seconds(1)});
    const std::vector<testsupport::Request> requests = server.RequestsFor("/slow.html");
    ASSERT_EQ(requests.size(), 2u);
    // The changed charset name shows that the second attempt went out as a resend, not as another
    // first request.
    EXPECT_EQ(requests[0].Header("Accept-Charset"), "koi-8,*,*");
    EXPECT_EQ(requests[1].Header("Accept-Charset"), "koi-8r,*,*");
    EXPECT_NE(requests[0].connectionId, requests[1].connectionId);
}

TEST_F(HttpRetrievalTest, ABrokenTransferLeavesTheShortenedFile) {
    server.Serve(
        "/cut", {.body = std::string(10000, 'c'), .hostile = Hostile::CloseMidBody, .cutAt = 5000});
    parser.HttpGet(server.url("/cut"), dir / "cut");
    // What arrived before the cut is kept: 5000 of the 10000 announced bytes, and the byte count
    // agrees. HttpGet returns normally and still sends the closing reset event.
    EXPECT_EQ(Stored("cut"), std::string(5000, 'c'));
    EXPECT_EQ(bytes.load(), 5000);
    EXPECT_EQ(progress.log.back(), "reset 3");
    EXPECT_EQ(parser.m_pFile, nullptr);
    EXPECT_EQ(ThreadActivity[kWorker].load(), 0);
}

TEST_F(HttpRetrievalTest, StoresTheTargetOfARedirect) {
    server.Serve("/old.html", {.status = 301, .headers = {{"Location", other.url("/new.html")}}});
    other.Serve("/new.html", {.body = "new place"});
    parser.HttpGet(server.url("/old.html"), dir / "old.html");
    // The content comes from the other server, but the file keeps the name passed to HttpGet.
    EXPECT_EQ(Stored("old.html"), "new place");
    EXPECT_NE(std::find(status.texts.begin(), status.texts.end(), "Redirected to URL"),
              status.texts.end());
}

}  // namespace
