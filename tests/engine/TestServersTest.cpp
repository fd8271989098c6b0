// SPDX-License-Identifier: MIT
// The servers every retrieval test stands on: if they misreport, those tests prove nothing.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "support/HttpDateText.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestFtpServer.h"
#include "support/TestHttpServer.h"

namespace {

using testsupport::FtpListing;
using testsupport::Hostile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestFtpServer;
using testsupport::TestHttpServer;

// Drives the HTTP and FTP test servers with libcurl and compares what the client received with
// what the servers logged. CurlHandle owns one easy handle, and Get returns the transfer's result,
// status and body as a Fetched. Options and connections stay with a handle between calls, so tests
// keep one handle to study connection reuse and take a new one where requests must not affect each
// other.
struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
};

// Borrows the body it fills, which has to outlive the transfer.
struct Sink {
    std::string* body;
    std::size_t limit;
};

// Refusing the data past the limit makes libcurl give up with CURLE_WRITE_ERROR.
size_t Append(char* data, size_t size, size_t count, void* out) {
    Sink* sink = static_cast<Sink*>(out);
    // Tested before the data is added, so the body can end somewhat above the limit but does not
    // stop below it.
    if (sink->body->size() >= sink->limit) return 0;
    sink->body->append(data, size * count);
    return size * count;
}

// libcurl keeps open connections inside the easy handle, so they end with this object. Copying is
// deleted because two owners would free the same handle and header list.
class CurlHandle {
  public:
    CurlHandle() : m_curl(curl_easy_init()) {}
    ~CurlHandle() {
        curl_slist_free_all(m_headers);
        curl_easy_cleanup(m_curl);
    }
    CurlHandle(const CurlHandle&) = delete;
    CurlHandle& operator=(const CurlHandle&) = delete;

    void UseHttp10() { curl_easy_setopt(m_curl, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_0); }

    // Giving an address for the data port is what switches libcurl from passive to active mode.
    void UseActiveFtp() { curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "127.0.0.1"); }

    void AddHeader(const std::string& line) {
        // libcurl copies the line and returns the head of the list. The list is handed over in
        // Get, so headers have to be added before it, and they go out with every later request
        // too.
        m_headers = curl_slist_append(m_headers, line.c_str());
    }

    Fetched Get(const std::string& url, long timeoutMs = 10000,
                std::size_t limit = std::size_t(64) << 20) {
        Fetched result;
        // Lives on the stack of this call. The handle still holds its address afterwards, which is
        // why each Get sets the pointer anew.
        Sink sink{&result.body, limit};
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &sink);
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, timeoutMs);
        // Keeps libcurl from using signals for timeouts, which is needed because some tests run
        // transfers in several threads.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
        // Ignores proxies set in the environment, so that requests reach the local servers
        // directly.
        curl_easy_setopt(m_curl, CURLOPT_NOPROXY, "*");
        result.code = curl_easy_perform(m_curl);
        // The status stays 0 when no response arrived.
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &result.status);
        return result;
    }

    // No read function is set, so libcurl reads the stream with fread. The stream is opened for
    // reading, so the data is not changed despite the cast. The upload option stays set and the
    // stream is closed at the end, so a handle is used for one Put and then dropped.
    Fetched Put(const std::string& url, const std::string& data) {
        FILE* source = fmemopen(const_cast<char*>(data.data()), data.size(), "rb");
        curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(m_curl, CURLOPT_READDATA, source);
        curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(data.size()));
        Fetched result = Get(url);
        std::fclose(source);
        return result;
    }

  private:
    CURL* m_curl;
    curl_slist* m_headers = nullptr;
};

// Three requests in a row on one handle must share a connection, including the one answered with
// 404. Routes match with their query: /b?x=1 is served, but /b is not found.
TEST(TestHttpServerTest, KeepAliveRequestsShareAConnectionAndAreLogged) {
    TestHttpServer server;
    server.Serve("/a.html", Response{.body = "first"});
    server.Serve("/b?x=1", Response{.body = std::string(2500, 'c'), .chunked = true});

    CurlHandle curl;
    curl.AddHeader("X-Probe: yes");
    const Fetched a = curl.Get(server.url("/a.html"));
    const Fetched b = curl.Get(server.url("/b?x=1"));
    const Fetched missing = curl.Get(server.url("/b"));
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(a.body, "first");
    EXPECT_EQ(b.body, std::string(2500, 'c'));
    EXPECT_EQ(missing.status, 404);

    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].target, "/a.html");
    EXPECT_EQ(log[0].version, "HTTP/1.1");
    EXPECT_EQ(log[1].target, "/b?x=1");
    // Header names are looked up without regard to case: X-Probe was sent and x-probe finds it.
    EXPECT_EQ(log[0].Header("x-probe"), "yes");
    EXPECT_EQ(log[0].Header("HOST"), server.host());
    EXPECT_FALSE(log[0].HasHeader("If-Modified-Since"));
    EXPECT_EQ(log[0].connectionId, log[1].connectionId);
    EXPECT_EQ(log[1].connectionId, log[2].connectionId);

    // A second handle cannot reuse the first one's connection.
    CurlHandle other;
    other.Get(server.url("/a.html"));
    // Makes sure that the fourth entry exists before it is indexed.
    ASSERT_TRUE(server.WaitForRequests(4));
    EXPECT_NE(server.Requests()[3].connectionId, log[0].connectionId);

    server.ClearRequests();
    EXPECT_TRUE(server.Requests().empty());
}

// The same handle asks twice and would reuse its connection if it could, so two different ids show
// that the connection ended after the first answer.
TEST(TestHttpServerTest, ConnectionCloseAndHttp10EndTheConnection) {
    TestHttpServer server;
    server.Serve("/", Response{.body = "x"});
    for (bool http10 : {false, true}) {
        SCOPED_TRACE(http10 ? "HTTP/1.0" : "Connection: close");
        // Both passes use one server, so the log must start empty for the count of 2 to hold.
        server.ClearRequests();
        CurlHandle curl;
        if (http10) {
            curl.UseHttp10();
        } else {
            curl.AddHeader("Connection: close");
        }
        EXPECT_EQ(curl.Get(server.url("/")).body, "x");
        EXPECT_EQ(curl.Get(server.url("/")).body, "x");
        const auto log = server.Requests();
        ASSERT_EQ(log.size(), 2u);
        EXPECT_EQ(log[0].version, http10 ? "HTTP/1.0" : "HTTP/1.1");
        EXPECT_NE(log[0].connectionId, log[1].connectionId);
    }
}

// The answer is 304 when the page's date is equal to or earlier than the one sent. A date one
// second before the page's gets 200 and the body.
TEST(TestHttpServerTest, IfModifiedSinceAnswers304UnlessThePageIsNewer) {
    const std::int64_t stamp = 1'700'000'000;
    TestHttpServer server;
    server.Serve("/page.html", Response{.body = "old", .lastModified = stamp});

    struct Case {
        std::int64_t since;
        long status;
        const char* body;
    } cases[] = {{stamp, 304, ""}, {stamp + 60, 304, ""}, {stamp - 1, 200, "old"}};
    for (const Case& c : cases) {
        // A new handle for each row, since AddHeader adds to the list and an earlier date would be
        // sent along.
        CurlHandle curl;
        curl.AddHeader("If-Modified-Since: " + testsupport::FormatHttpDate(c.since));
        const Fetched got = curl.Get(server.url("/page.html"));
        EXPECT_EQ(got.status, c.status) << c.since;
        EXPECT_EQ(got.body, c.body) << c.since;
    }

    // Serving a path again replaces its response. The page is now an hour newer than the date
    // sent, so the body comes back.
    server.Serve("/page.html", Response{.body = "new", .lastModified = stamp + 3600});
    CurlHandle curl;
    curl.AddHeader("If-Modified-Since: " + testsupport::FormatHttpDate(stamp));
    EXPECT_EQ(curl.Get(server.url("/page.html")).body, "new");

    // The date below is an hour later than the page's and would give 304, but with the check
    // switched off the answer is 200.
    server.SetIfModifiedSince(false);
    curl.AddHeader("If-Modified-Since: " + testsupport::FormatHttpDate(stamp + 7200));
    EXPECT_EQ(curl.Get(server.url("/page.html")).status, 200);
}

TEST(TestHttpServerTest, HttpDatesRoundTripInEveryForm) {
    EXPECT_EQ(testsupport::FormatHttpDate(784111777), "Sun, 06 Nov 1994 08:49:37 GMT");
    // The three date forms of HTTP name the same second, and the two-digit year 94 is read as
    // 1994.
    for (const char* text : {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT",
                             "Sun Nov  6 08:49:37 1994"}) {
        EXPECT_EQ(testsupport::ParseHttpDate(text), 784111777) << text;
    }
    // The form the retrieval engine sends: no leading zero in the day.
    EXPECT_EQ(testsupport::ParseHttpDate("Mon, 5 Jul 1999 07:08:09 GMT"), 931158489);
    // Text that is no date gives an empty result instead of some default time.
    EXPECT_FALSE(testsupport::ParseHttpDate("yesterday"));
}

// Each route misbehaves in one way, and the result code shows how libcurl sees it. A slow body is
// merely slow and still succeeds.
TEST(TestHttpServerTest, HostileRoutesFailTheClient) {
    TestHttpServer server;
    const std::string body(2000, 'b');
    server.Serve("/cut", Response{.body = body, .hostile = Hostile::CloseMidBody});
    server.Serve("/long", Response{.body = body, .hostile = Hostile::LongContentLength});
    server.Serve("/huge", Response{.body = "ok", .hostile = Hostile::HugeHeader});
    server.Serve("/trickle", Response{.body = "abc",
                                      .hostile = Hostile::Trickle,
                                      .trickleInterval = std::chrono::milliseconds(5)});
    server.Serve("/endless", Response{.hostile = Hostile::Endless});

    const Fetched cut = CurlHandle().Get(server.url("/cut"));
    EXPECT_EQ(cut.code, CURLE_PARTIAL_FILE);
    // Half of the 2000 bytes arrive before the connection closes, and the client keeps them
    // although the transfer fails.
    EXPECT_EQ(cut.body, body.substr(0, 1000));
    EXPECT_EQ(CurlHandle().Get(server.url("/long")).code, CURLE_PARTIAL_FILE);
    // libcurl refuses header lines past its own limit, which is the point of the route.
    EXPECT_NE(CurlHandle().Get(server.url("/huge")).code, CURLE_OK);
    const Fetched trickled = CurlHandle().Get(server.url("/trickle"));
    EXPECT_EQ(trickled.code, CURLE_OK);
    EXPECT_EQ(trickled.body, "abc");
    // The body never ends, so the limit of 1 MiB is meant to stop the transfer, well before the 60
    // seconds run out.
    const Fetched endless = CurlHandle().Get(server.url("/endless"), 60000, 1 << 20);
    EXPECT_EQ(endless.code, CURLE_WRITE_ERROR);
    EXPECT_GE(endless.body.size(), 1u << 20);
}

// Many clients stuck at once, in a stalled body or in the answer delay: the server must hold
// them all on their own connections, and Stop() must free them at once rather than when their
// transfer timeouts run out.
TEST(TestHttpServerTest, StopEndsEveryStuckConnectionAtOnce) {
    constexpr int kClients = 6;
    struct Case {
        const char* name;
        TestHttpServer::Options options;
        Response response;
    } cases[] = {
        {"stall", {}, Response{.body = "never", .hostile = Hostile::Stall}},
        {"delay", {.delay = std::chrono::minutes(5)}, Response{.body = "late"}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server(c.options);
        server.Serve("/", c.response);
        // Has its full size before the threads start, because each thread writes to its own
        // element through a reference that growth would break.
        std::vector<Fetched> results(kClients);
        std::vector<std::thread> clients;
        for (Fetched& result : results) {
            clients.emplace_back([&] { result = CurlHandle().Get(server.url("/"), 120000); });
        }
        // Stop() must come after all six requests have arrived, or some clients would not be stuck
        // yet.
        ASSERT_TRUE(server.WaitForRequests(kClients));
        server.Stop();
        // The results may be read only after the threads have ended.
        for (std::thread& client : clients) client.join();
        EXPECT_EQ(server.ConnectionCount(), kClients);
        for (const Fetched& result : results) {
            EXPECT_NE(result.code, CURLE_OK);
            // A timeout here would mean that the client gave up by itself and was not freed by
            // Stop().
            EXPECT_NE(result.code, CURLE_OPERATION_TIMEDOUT);
        }
    }
}

// Goes through download, active mode, listing and upload on one server. The command log is cleared
// before the middle two steps so that their counts cover one transfer each.
TEST(TestFtpServerTest, ServesFilesAnonymouslyAndLogsEachCommand) {
    TempDir root;
    testsupport::WriteFile(root / "docs/a.txt", "hello over ftp\n");
    TestFtpServer server(root);
    EXPECT_EQ(server.root(), root.path());

    const Fetched file = CurlHandle().Get(server.url("/docs/a.txt"));
    EXPECT_EQ(file.code, CURLE_OK);
    EXPECT_EQ(file.body, "hello over ftp\n");
    const auto commands = server.Commands();
    ASSERT_FALSE(commands.empty());
    EXPECT_EQ(commands.front(), "USER anonymous");
    // Commands are counted without regard to case; the client sends RETR.
    EXPECT_EQ(server.CountCommands("retr"), 1u);

    // Active mode: the server connects back to the client's port on 127.0.0.1.
    server.ClearCommands();
    CurlHandle active;
    active.UseActiveFtp();
    EXPECT_EQ(active.Get(server.url("/docs/a.txt")).body, "hello over ftp\n");
    // EPRT and PORT both ask for an active connection, and which one is used is left to the
    // client, so the sum is checked.
    EXPECT_EQ(server.CountCommands("EPRT") + server.CountCommands("PORT"), 1u);

    server.ClearCommands();
    // The slash at the end makes libcurl ask for a directory listing instead of a file.
    EXPECT_EQ(CurlHandle().Get(server.url("/docs/")).code, CURLE_OK);
    EXPECT_EQ(server.CountCommands("LIST"), 1u);
    EXPECT_EQ(server.CountCommands("RETR"), 0u);

    // Read-only: an upload is refused and leaves nothing behind.
    CurlHandle upload;
    const Fetched stored = upload.Put(server.url("/docs/new.txt"), "data");
    EXPECT_NE(stored.code, CURLE_OK);
    // The files on disk are compared as well, because an error code alone would not rule out a
    // partly written file.
    EXPECT_EQ(testsupport::ListFiles(root.path()), std::vector<std::string>{"docs/a.txt"});
}

// The directory shows up in the listing of the root and the file in that of sub, so both kinds of
// line are checked in each format. The Dos rows also fix the column widths, with the size 1234 set
// to the right.
TEST(TestFtpServerTest, ListsInTheChosenFormat) {
    TempDir root;
    testsupport::WriteFile(root / "sub/file.bin", std::string(1234, 'z'));
    struct Case {
        FtpListing listing;
        std::string dirLine, fileLine;
    } cases[] = {{FtpListing::Unix, "drwx", "-rw"},
                 {FtpListing::Dos, "       <DIR>          sub", "                 1234 file.bin"}};
    for (const Case& c : cases) {
        // The format is chosen at construction, so each row starts its own server over the same
        // files.
        TestFtpServer server(root.path(), c.listing);
        const std::string top = CurlHandle().Get(server.url("/")).body;
        const std::string sub = CurlHandle().Get(server.url("/sub/")).body;
        EXPECT_NE(top.find(c.dirLine), std::string::npos) << top;
        EXPECT_NE(sub.find(c.fileLine), std::string::npos) << sub;
    }
}

}  // namespace
