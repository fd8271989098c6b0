// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/HttpRequest.h"

namespace testsupport {

// Ways a route can misbehave, to model broken or hostile servers.
enum class Hostile {
    None,
    Stall,              // headers, then silence with the socket open until Stop()
    Trickle,            // the body one byte every trickleInterval
    Endless,            // the body (or filler) repeated forever, no Content-Length
    CloseMidBody,       // the full Content-Length, cutAt bytes of the body, then close
    ResetMidBody,       // no Content-Length, cutAt bytes of the body, then a TCP reset
    LongContentLength,  // Content-Length of the body plus extraLength, the body, then close
    HugeHeader,         // a header line of hugeHeaderSize bytes before the normal answer
    Silent,             // the request read, then no answer at all until Stop()
    Raw,                // the body alone is the whole answer (no status line), then close
    EndlessHeaders,     // the status line and header lines without end, never a body
    TrickleHead,        // the status line and headers one byte every trickleInterval, then the body
    EndlessStatusLine,  // "HTTP/1.1 200 OK" and then one byte every trickleInterval, no line end
    Interim,  // interimStatus answers ("100 Continue") every trickleInterval (0: at once) forever
};

struct Response {
    int status = 200;
    std::string body{};
    std::string contentType = "text/html";  // empty: no Content-Type line
    // Sent after the server's own lines, in order; a name given here (Date, Last-Modified,
    // Content-Type, Content-Length, Connection) replaces the server's line of that name.
    HeaderList headers{};
    std::optional<std::int64_t> lastModified{};  // seconds since 1970, sent in RFC 1123 form
    bool omitContentLength = false;              // the body then ends with the connection
    bool chunked = false;  // Transfer-Encoding: chunked, in chunks of up to 1000 bytes
    std::optional<bool> ifModifiedSince{};  // 304 handling; unset: the server's setting
    Hostile hostile = Hostile::None;
    // Trickle (also chunked, one byte a chunk, or without Content-Length), TrickleHead,
    // EndlessStatusLine, Interim.
    std::chrono::milliseconds trickleInterval{20};
    int interimStatus = 100;
    std::size_t cutAt = 0;  // CloseMidBody: bytes sent; 0 means half the body
    std::size_t extraLength = 1000;
    std::size_t hugeHeaderSize = 1 << 20;
};

// A body sent one byte every interval, framed in each of the four ways a dripping server
// may use: "length" (its Content-Length), "no-length" (none, the end is the connection's),
// "chunked" (a chunk per byte) and "10mb" (a Content-Length of 10 MB it never reaches).
std::vector<std::pair<std::string, Response>> Drips(const std::string& body,
                                                    std::chrono::milliseconds interval);

// A small HTTP/1.1 server on 127.0.0.1 with a port the system picks, serving a table of routes
// and recording every request. One thread per connection; routes and options may change while
// it runs.
class TestHttpServer {
  public:
    struct Options {
        std::chrono::milliseconds delay{0};  // before each answer
        bool ifModifiedSince = true;         // answer 304 when the route is not newer
        int port = 0;  // 0: the system picks one; else this one (a server started again)
    };

    using Handler = std::function<Response(const Request&)>;

    TestHttpServer();
    explicit TestHttpServer(Options options);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int port() const { return m_port; }
    std::string host() const;                        // "127.0.0.1:PORT"
    std::string url(const std::string& path) const;  // "http://127.0.0.1:PORT" + path

    // Routes match the request target exactly as sent, query included.
    void Serve(const std::string& target, Response response);
    void ServeWith(const std::string& target, Handler handler);
    void Remove(const std::string& target);
    // Answers every target without a route of its own (instead of 404).
    void ServeOthers(Handler handler);

    void SetDelay(std::chrono::milliseconds delay);
    void SetIfModifiedSince(bool enabled);

    std::vector<Request> Requests() const;
    std::vector<Request> RequestsFor(const std::string& target) const;
    void ClearRequests();
    // True once at least n requests are in the log.
    bool WaitForRequests(std::size_t n,
                         std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    int ConnectionCount() const;

    // Ends every connection, hostile or not, and the listener; also run by the destructor.
    void Stop();

  private:
    struct Connection {
        int fd = -1;
        bool done = false;
        std::thread thread;
    };

    void AcceptLoop();
    void ServeConnection(Connection* connection, int id);
    std::optional<Request> ReadRequest(int fd, std::string& buffer, int id);
    bool Answer(int fd, const Request& request);
    // True when the connection may serve another request afterwards.
    bool SendHostile(int fd, const Response& response, const std::string& head, bool noBody,
                     bool chunked);
    // Sleeps for d or until Stop(); false when stopped.
    bool Pause(std::chrono::milliseconds d);
    bool Stopping() const;
    void ReapFinished();

    Options m_options;
    int m_listenFd = -1;
    int m_wakePipe[2] = {-1, -1};
    int m_port = 0;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stopping = false;
    std::map<std::string, Handler> m_routes;
    Handler m_others;
    std::vector<Request> m_requests;
    std::list<Connection> m_connections;
    int m_connectionCount = 0;
    std::thread m_acceptThread;
};

}  // namespace testsupport
