// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/InternetSession.h"
#include "engine/StatusText.h"
#include "support/RefusingPort.h"
#include "support/SleepRecorder.h"
#include "support/TestHttpServer.h"

using testsupport::Hostile;
using testsupport::Response;
using testsupport::SleepRecorder;
using testsupport::TestHttpServer;

namespace {

// Exercises the HTTP side of InternetSession against local servers: status reports, request
// headers, streaming, redirects, retries, timeouts and the reading of server names. The calls run
// in a fixed order: a session gives a connection, the connection opens a request, SendRequest
// returns once the headers are in, and Read then delivers the body until it gives 0.
// RecordingSession keeps the status reports made along the way, and Fetch wraps the whole sequence
// for tests that need just the answer. Failures arrive as InternetException with an error number.
class RecordingSession : public InternetSession {
  public:
    // 7 is the session's own context; a request opened with another value reports that one
    // instead.
    RecordingSession() : InternetSession("Trawlix (Windows)", 7) { EnableStatusCallback(true); }
    // Closing has to happen here. In the base destructor the override below is no longer called
    // and the vectors are gone, so reports made on closing would be lost.
    ~RecordingSession() override { Close(); }
    void OnStatusCallback(std::uintptr_t context, int status, const void* info,
                          std::size_t length) override {
        contexts.push_back(context);
        statuses.push_back(status);
        // Copied by pointer and length, so the data needs no terminating zero and outlives the
        // call.
        infos.emplace_back(static_cast<const char*>(info), length);
    }
    // The three lists grow together: the same index in each belongs to the same report.
    std::vector<std::uintptr_t> contexts;
    std::vector<int> statuses;
    std::vector<std::string> infos;
};

struct Answer {
    int status = 0;
    std::string body;
};

Answer Fetch(InternetSession& session, const std::string& server, const std::string& object) {
    std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server));
    // Declared after the connection, so the file is destroyed first, also when an exception leaves
    // the function.
    std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", object));
    file->SendRequest();
    // The status is known as soon as the headers are in, before the body is read.
    Answer answer{file->QueryInfoStatusCode(), {}};
    char block[4095];
    while (const int n = file->Read(block, sizeof block)) answer.body.append(block, n);
    return answer;
}

TEST(InternetSessionTest, ReportsEachStageOfARequestInOrder) {
    TestHttpServer server;
    server.Serve("/a.html", {.body = "page"});
    RecordingSession session;
    {
        std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server.host()));
        std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", "/a.html", nullptr, 3));
        file->SendRequest();
        char block[4095];
        while (file->Read(block, sizeof block) > 0) {
        }
        file->Close();
        connection->Close();
    }
    // The two created and two closing handles are the connection and the request. The session is
    // still open at this point, so its own closing adds nothing to the list.
    const std::vector<int> expected = {
        kStatusHandleCreated,    kStatusHandleCreated,      kStatusResolvingName,
        kStatusNameResolved,     kStatusConnectingToServer, kStatusConnectedToServer,
        kStatusSendingRequest,   kStatusRequestSent,        kStatusReceivingResponse,
        kStatusResponseReceived, kStatusRequestComplete,    kStatusHandleClosing,
        kStatusHandleClosing,    kStatusClosingConnection,  kStatusConnectionClosed};
    EXPECT_EQ(session.statuses, expected);
    // Positions 2 and 3 are the resolving and resolved reports; both carry the host without the
    // port.
    EXPECT_EQ(session.infos[2], "127.0.0.1");
    EXPECT_EQ(session.infos[3], "127.0.0.1");
    // Position 6 is the sending report. It shows the 3 given to OpenRequest, not the session's 7.
    EXPECT_EQ(session.contexts[6], 3u);  // reports of a request carry its context
}

TEST(InternetSessionTest, SendsOnlyTheRequestLineHostAgentAndAddedLines) {
    TestHttpServer server;
    server.Serve("/a%20b", {.body = "x"});
    RecordingSession session;
    std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server.host()));
    // The blank in the path has to be escaped by the engine: the server must see /a%20b, since a
    // raw blank would end the target in the request line.
    std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", "/a b"));
    EXPECT_TRUE(file->AddRequestHeaders("Accept-Charset: koi-8,*,*"));
    // Names compare without regard to case, so this finds the line already there and leaves it
    // alone. That still counts as success.
    EXPECT_TRUE(file->AddRequestHeaders("accept-charset: second", kAddReqFlagAddIfNew));
    EXPECT_TRUE(file->AddRequestHeaders("X-Twice: 1", kAddReqFlagAdd));
    // With the plain add flag a repeated name gives a second line instead of replacing the first.
    EXPECT_TRUE(file->AddRequestHeaders("X-Twice: 2", kAddReqFlagAdd));
    // A line break would start another header, so the whole line is refused; neither half of it
    // may appear in the list below.
    EXPECT_FALSE(file->AddRequestHeaders("X-Bad: a\r\nX-Injected: b"));
    EXPECT_FALSE(file->AddRequestHeaders("no colon"));
    file->SendRequest();
    EXPECT_EQ(file->QueryInfoStatusCode(), 200);

    ASSERT_EQ(server.Requests().size(), 1u);
    const testsupport::Request request = server.Requests()[0];
    EXPECT_EQ(request.method + " " + request.target + " " + request.version, "GET /a%20b HTTP/1.1");
    const testsupport::HeaderList expected = {{"Host", server.host()},
                                              {"User-Agent", "Trawlix (Windows)"},
                                              {"Accept-Charset", "koi-8,*,*"},
                                              {"X-Twice", "1"},
                                              {"X-Twice", "2"}};
    EXPECT_EQ(request.headers, expected);
}

TEST(InternetSessionTest, StreamsAnEndlessAnswerBlockByBlock) {
    TestHttpServer server;
    server.Serve("/endless", {.body = std::string(1000, 'e'), .hostile = Hostile::Endless});
    RecordingSession session;
    std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server.host()));
    std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", "/endless"));
    // Returns with the headers although the body never ends.
    file->SendRequest();
    EXPECT_EQ(file->QueryInfoStatusCode(), 200);
    std::uint32_t length = 0;
    // An endless body has no announced length, so the call gives false and a caller must not rely
    // on the variable.
    EXPECT_FALSE(file->QueryInfoContentLength(length));
    char block[4095];
    std::size_t total = 0;
    for (int i = 0; i < 100; ++i) {
        // A read may return fewer bytes than asked for, but while the body goes on it gives at
        // least one; 0 would mean the end.
        const int n = file->Read(block, sizeof block);
        ASSERT_GT(n, 0);
        ASSERT_LE(n, 4095);
        // Checking each byte shows that nothing but body data reaches the caller.
        EXPECT_EQ(std::string(block, n), std::string(n, 'e'));
        total += static_cast<std::size_t>(n);
    }
    // The lower bound follows from 100 reads of at least one byte each; how much arrives in one
    // read depends on timing.
    EXPECT_GE(total, 100u);
    file->Close();  // gives up on the rest instead of reading forever
}

TEST(InternetSessionTest, ReadsALargeAnswerExactly) {
    TestHttpServer server;
    std::string body;
    // Counting upwards makes nearly each stretch of the body different, so a lost, doubled or
    // swapped block shows in the comparison, which a body of one repeated letter would hide.
    for (int i = 0; body.size() < 3'000'000; ++i) body += std::to_string(i) + ',';
    server.Serve("/big", {.body = body, .lastModified = 931158489});
    RecordingSession session;
    std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server.host()));
    std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", "/big"));
    file->SendRequest();
    std::uint32_t length = 0;
    ASSERT_TRUE(file->QueryInfoContentLength(length));
    EXPECT_EQ(length, body.size());
    std::int64_t lastModified = 0;
    ASSERT_TRUE(file->QueryInfoLastModified(lastModified));
    // The header's text comes back as seconds since 1970: 5 July 1999, 07:08:09 GMT.
    EXPECT_EQ(lastModified, 931158489);
    std::string received;
    char block[4095];
    while (const int n = file->Read(block, sizeof block)) received.append(block, n);
    EXPECT_EQ(received, body);
}

TEST(InternetSessionTest, FollowsRedirectsToOtherServers) {
    TestHttpServer first;
    TestHttpServer second;
    first.Serve("/old", {.status = 302, .headers = {{"Location", second.url("/new")}}});
    second.Serve("/new", {.body = "moved here"});
    RecordingSession session;
    const Answer answer = Fetch(session, first.host(), "/old");
    // The caller sees the final status, not the 302; the detour shows in the status reports alone.
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "moved here");
    EXPECT_NE(std::find(session.statuses.begin(), session.statuses.end(), kStatusRedirect),
              session.statuses.end());
    ASSERT_EQ(second.Requests().size(), 1u);
    // The Host line has to be made anew for the second server. Keeping the first name would ask it
    // for a site it does not serve.
    EXPECT_EQ(second.Requests()[0].Header("Host"), second.host());
    EXPECT_FALSE(second.Requests()[0].HasHeader("Referer"));
}

TEST(InternetSessionTest, ARedirectItMayNotFollowIsTheAnswer) {
    TestHttpServer server;
    server.Serve("/file",
                 {.status = 302, .body = "r", .headers = {{"Location", "file:///etc/passwd"}}});
    // The address has no host, so it is resolved against the server that sent it and leads back to
    // itself.
    server.Serve("/loop", {.status = 301, .body = "r", .headers = {{"Location", "/loop"}}});
    RecordingSession session;
    // A target with a scheme that is not followed is no error: the redirect itself is handed to
    // the caller with its own status.
    EXPECT_EQ(Fetch(session, server.host(), "/file").status, 302);
    EXPECT_EQ(Fetch(session, server.host(), "/loop").status, 301);
    EXPECT_EQ(server.RequestsFor("/loop").size(), 11u);  // the first and ten redirects
}

TEST(InternetSessionTest, RetriesARefusedConnectAsOftenAsSet) {
    // The setting counts attempts, not repeats: 3 gives three connects, and 0 still gives one.
    const std::pair<std::uint32_t, std::size_t> cases[] = {{0, 1}, {1, 1}, {3, 3}};
    testsupport::RefusingPort dead;
    for (const auto& [retries, attempts] : cases) {
        // New in each round, so the pauses and reports of one setting do not add to the next.
        SleepRecorder clock;
        RecordingSession session;
        session.SetOption(kOptionConnectRetries, retries);
        session.SetOption(kOptionConnectBackoff, 250);
        try {
            Fetch(session, dead.host(), "/");
            ADD_FAILURE() << "connected to a dead port";
        } catch (const InternetException& e) {
            EXPECT_EQ(e.m_dwError, kErrorInternetCannotConnect);
        }
        EXPECT_EQ(
            std::count(session.statuses.begin(), session.statuses.end(), kStatusConnectingToServer),
            static_cast<std::ptrdiff_t>(attempts))
            << "retries " << retries;
        // Pauses lie between attempts, with none after the last: three attempts give two sleeps of
        // 250 ms, one attempt gives none.
        EXPECT_EQ(clock.sleeps, std::vector<std::chrono::milliseconds>(
                                    attempts - 1, std::chrono::milliseconds(250)));
    }
}

TEST(InternetSessionTest, AStalledTransferTimesOut) {
    TestHttpServer server;
    server.Serve("/stall", {.body = "never", .hostile = Hostile::Stall});
    RecordingSession session;
    session.SetOption(kOptionConnectTimeout, 30);  // the lowest setting: one second of silence
    std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(server.host()));
    std::unique_ptr<HttpFile> file(connection->OpenRequest("GET", "/stall"));
    // Outside the try block on purpose: the headers do arrive, and the silence starts with the
    // body.
    file->SendRequest();
    char block[4095];
    try {
        while (file->Read(block, sizeof block) > 0) {
        }
        // Reached if Read gives 0, which would make a stalled transfer look like a complete one.
        ADD_FAILURE() << "a stalled body ended normally";
    } catch (const InternetException& e) {
        EXPECT_EQ(e.m_dwError, kErrorInternetTimeout);
    }
}

TEST(InternetSessionTest, ServerNamesCarryPortAndScheme) {
    RecordingSession session;
    // The scheme decides whether the connection is secure, and the port follows from it when none
    // is written: 80 or 443. A written port changes the number alone. An IPv6 address keeps its
    // brackets, as its colons could not be told from the port's otherwise.
    const struct {
        std::string server;
        std::string host;
        int port;
        bool secure;
    } cases[] = {{"host", "host", 80, false},
                 {"host:8080", "host", 8080, false},
                 {"https://host", "host", 443, true},
                 {"https://host:8443", "host", 8443, true},
                 {"[::1]:81", "[::1]", 81, false}};
    for (const auto& c : cases) {
        std::unique_ptr<HttpConnection> connection(session.GetHttpConnection(c.server));
        EXPECT_EQ(connection->GetHost(), c.host) << c.server;
        EXPECT_EQ(connection->GetPort(), c.port) << c.server;
        EXPECT_EQ(connection->IsSecure(), c.secure) << c.server;
    }
    // Refused are a missing host, port 0, a port above 65535, a port with a letter behind it, a
    // blank in the name and a user name.
    for (const std::string bad : {"", ":80", "host:0", "host:70000", "host:8x", "a b", "u@host"}) {
        EXPECT_THROW(session.GetHttpConnection(bad), InternetException) << bad;
    }
}

}  // namespace
