// SPDX-License-Identifier: MIT
#include "support/TestHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

#include "base/AsciiText.h"
#include "support/HttpDateText.h"

namespace testsupport {
namespace {

// Serves HTTP on a loopback port from routes the tests register, with one accepting thread and one
// thread per connection, and records the requests it reads. ServeConnection alternates ReadRequest
// and Answer until either ends the connection; Answer sends ordinary responses itself and leaves
// most deliberately broken ones to SendHostile. m_mutex guards the routes, options, requests and
// connection list, and m_changed wakes both WaitForRequests and Pause. Stop sets m_stopping, wakes
// whatever is blocked and joins the threads before closing the shared descriptors.
constexpr std::size_t kMaxHead = 4 << 20;

const char* Reason(int status) {
    switch (status) {
        case 100:
            return "Continue";
        case 102:
            return "Processing";
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 206:
            return "Partial Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 303:
            return "See Other";
        case 304:
            return "Not Modified";
        case 307:
            return "Temporary Redirect";
        case 308:
            return "Permanent Redirect";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 503:
            return "Service Unavailable";
        default:
            return "Status";
    }
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // Without MSG_NOSIGNAL, a peer that has hung up would raise SIGPIPE and by default end the
        // whole test process. send may also take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const std::string& text) {
    return SendAll(fd, text.data(), text.size());
}

}  // namespace

TestHttpServer::TestHttpServer() : TestHttpServer(Options{}) {}

TestHttpServer::TestHttpServer(Options options) : m_options(options) {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) throw std::runtime_error("socket failed");
    const int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(m_options.port));
    socklen_t length = sizeof address;
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listenFd, 128) != 0 ||
        ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(m_wakePipe, O_CLOEXEC) != 0) {
        ::close(m_listenFd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(address.sin_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    Stop();
}

std::string TestHttpServer::host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string TestHttpServer::url(const std::string& path) const {
    return "http://" + host() + path;
}

// The handler returns a fresh copy for each request, which Answer may then alter without touching
// the stored response.
void TestHttpServer::Serve(const std::string& target, Response response) {
    ServeWith(target, [response = std::move(response)](const Request&) { return response; });
}

// Targets match exactly as sent, query string included, and a second call for the same target
// replaces the first. Handlers run on connection threads, possibly several at once.
void TestHttpServer::ServeWith(const std::string& target, Handler handler) {
    std::lock_guard lock(m_mutex);
    m_routes[target] = std::move(handler);
}

void TestHttpServer::Remove(const std::string& target) {
    std::lock_guard lock(m_mutex);
    m_routes.erase(target);
}

void TestHttpServer::ServeOthers(Handler handler) {
    std::lock_guard lock(m_mutex);
    m_others = std::move(handler);
}

void TestHttpServer::SetDelay(std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    m_options.delay = delay;
}

// A response that sets its own ifModifiedSince overrides this default.
void TestHttpServer::SetIfModifiedSince(bool enabled) {
    std::lock_guard lock(m_mutex);
    m_options.ifModifiedSince = enabled;
}

// Returns a copy, since connection threads may append as soon as the lock is released.
std::vector<Request> TestHttpServer::Requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

std::vector<Request> TestHttpServer::RequestsFor(const std::string& target) const {
    std::lock_guard lock(m_mutex);
    std::vector<Request> found;
    for (const Request& request : m_requests) {
        if (request.target == target) found.push_back(request);
    }
    return found;
}

void TestHttpServer::ClearRequests() {
    std::lock_guard lock(m_mutex);
    m_requests.clear();
}

// n is the total held in m_requests, so it counts from the last ClearRequests(), not from this
// call.
bool TestHttpServer::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= n; });
}

int TestHttpServer::ConnectionCount() const {
    std::lock_guard lock(m_mutex);
    return m_connectionCount;
}

void TestHttpServer::Stop() {
    {
        std::lock_guard lock(m_mutex);
        // A later call finds the accept thread already joined and has nothing left to do.
        if (m_stopping && !m_acceptThread.joinable()) return;
        // Set under the same lock AcceptLoop uses to register a connection: a new one is either in
        // the list already and shut down below, or sees the flag and is closed there.
        m_stopping = true;
        // Shut down rather than close: the connection threads own their descriptors, and a
        // shut-down socket wakes a thread blocked in recv, send or poll on it.
        for (Connection& connection : m_connections) {
            if (connection.fd >= 0) ::shutdown(connection.fd, SHUT_RDWR);
        }
    }
    // Ends the waits in Pause early, so a long delay or trickle does not hold up the joins.
    m_changed.notify_all();
    // AcceptLoop polls without a timeout; this byte is what gets it out.
    if (m_wakePipe[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] ssize_t ignored = ::write(m_wakePipe[1], &byte, 1);
    }
    if (m_acceptThread.joinable()) m_acceptThread.join();
    // No thread adds connections any more, so the list can be walked without the lock.
    for (Connection& connection : m_connections) {
        // Joining under the lock would deadlock, because ServeConnection takes m_mutex on its way
        // out.
        if (connection.thread.joinable()) connection.thread.join();
    }
    m_connections.clear();
    for (int* fd : {&m_listenFd, &m_wakePipe[0], &m_wakePipe[1]}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

bool TestHttpServer::Stopping() const {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

// True when the full time has passed, false when Stop() cut it short, in which case callers give
// up the connection.
bool TestHttpServer::Pause(std::chrono::milliseconds d) {
    std::unique_lock lock(m_mutex);
    return !m_changed.wait_for(lock, d, [&] { return m_stopping; });
}

// Must be called without m_mutex held. Joins the threads that have set done, so a long-lived
// server does not pile up finished ones.
void TestHttpServer::ReapFinished() {
    std::list<Connection> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            // Taken before the splice, after which it belongs to the other list. Splicing moves
            // the node itself, so the pointer its thread was given stays valid.
            auto next = std::next(it);
            if (it->done) finished.splice(finished.end(), m_connections, it);
            it = next;
        }
    }
    // done is set at the very end of ServeConnection, so these joins are short.
    for (Connection& connection : finished) connection.thread.join();
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        // An interrupted poll leaves revents at 0 and comes through here to poll again.
        if (!(fds[0].revents & POLLIN)) continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        // An answer that ends in a short segment, or comes in several sends, would otherwise
        // wait for the peer's delayed acknowledgement: tens of milliseconds per answer.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ReapFinished();
        std::lock_guard lock(m_mutex);
        // Stop() may already have walked the list; a connection added now would never be shut
        // down, and the join could wait on it forever.
        if (m_stopping) {
            ::close(fd);
            return;
        }
        // List elements keep their address as others come and go, so the thread can hold a pointer
        // to its own.
        Connection& connection = m_connections.emplace_back();
        connection.fd = fd;
        const int id = ++m_connectionCount;
        connection.thread =
            std::thread([this, &connection, id] { ServeConnection(&connection, id); });
    }
}

void TestHttpServer::ServeConnection(Connection* connection, int id) {
    const int fd = connection->fd;
    std::string buffer;
    for (;;) {
        std::optional<Request> request = ReadRequest(fd, buffer, id);
        if (!request) break;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(*request);
        }
        m_changed.notify_all();
        if (!Answer(fd, *request)) break;
    }
    std::lock_guard lock(m_mutex);
    // A connection set to be reset must not end with a FIN first.
    linger lingering = {};
    socklen_t size = sizeof lingering;
    const bool reset = ::getsockopt(fd, SOL_SOCKET, SO_LINGER, &lingering, &size) == 0 &&
                       lingering.l_onoff != 0 && lingering.l_linger == 0;
    if (!reset) ::shutdown(fd, SHUT_WR);
    ::close(fd);
    connection->fd = -1;
    connection->done = true;
}

// Returns nothing when the peer closes, the head cannot be parsed or a size limit is passed; the
// caller then drops the connection without an answer.
std::optional<Request> TestHttpServer::ReadRequest(int fd, std::string& buffer, int id) {
    auto receive = [&]() {
        char chunk[16384];
        for (;;) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffer.append(chunk, static_cast<std::size_t>(n));
            return true;
        }
    };
    std::size_t headEnd;
    std::size_t separator = 4;
    for (;;) {
        // Tolerate blank lines between requests.
        while (buffer.starts_with("\r\n")) buffer.erase(0, 2);
        headEnd = buffer.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            // Bare LF line ends are accepted too, but only while the buffer holds no CRLF blank
            // line. separator records how many bytes to drop after the head.
            headEnd = buffer.find("\n\n");
            separator = 2;
        } else {
            separator = 4;
        }
        if (headEnd != std::string::npos) break;
        // The limit is 4 << 20, or 4194304 bytes, tested before each read, so the buffer can
        // exceed it by at most one chunk of 16384.
        if (buffer.size() > kMaxHead || !receive()) return std::nullopt;
    }
    const std::string head = buffer.substr(0, headEnd);
    buffer.erase(0, headEnd + separator);

    std::optional<Request> parsed = ParseRequestHead(head, id);
    if (!parsed) return std::nullopt;
    Request& request = *parsed;

    const std::string lengthText = request.Header("Content-Length");
    // A request without Content-Length is taken to have no body.
    if (!lengthText.empty()) {
        char* end = nullptr;
        const unsigned long long length = std::strtoull(lengthText.c_str(), &end, 10);
        // Text after the digits, as in "12x", leaves end short of the terminator and is refused.
        if (*end != '\0' || length > kMaxHead) return std::nullopt;
        while (buffer.size() < length) {
            if (!receive()) return std::nullopt;
        }
        request.body = buffer.substr(0, length);
        buffer.erase(0, length);
    }
    return parsed;
}

bool TestHttpServer::Answer(int fd, const Request& request) {
    Handler handler;
    Options options;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_routes.find(request.target);
        handler = it != m_routes.end() ? it->second : m_others;
        options = m_options;
    }
    Response response;
    if (handler) {
        response = handler(request);
    } else {
        response.status = 404;
        response.body = "<html><body><h1>404 Not Found</h1></body></html>\n";
    }
    if (options.delay.count() > 0 && !Pause(options.delay)) return false;

    const bool isHead = request.method == "HEAD";
    if (response.lastModified && response.status == 200 &&
        response.ifModifiedSince.value_or(options.ifModifiedSince) &&
        response.hostile == Hostile::None) {
        const std::optional<std::int64_t> since =
            ParseHttpDate(request.Header("If-Modified-Since"));
        if (since && *response.lastModified <= *since) {
            response.status = 304;
            response.body.clear();
            response.omitContentLength = true;
            response.contentType.clear();
        }
    }
    const bool bodiless =
        isHead || response.status == 304 || response.status == 204 || response.status / 100 == 1;

    const std::string connectionHeader = request.Header("Connection");
    bool keepAlive = request.version == "HTTP/1.1" ? !HasToken(connectionHeader, "close")
                                                   : HasToken(connectionHeader, "keep-alive");
    for (const auto& [key, value] : response.headers) {
        if (ascii::EqualsNoCase(key, "Connection") && HasToken(value, "close")) keepAlive = false;
    }
    if (response.omitContentLength && !response.chunked && !bodiless) keepAlive = false;
    if (response.hostile != Hostile::None && response.hostile != Hostile::Trickle &&
        response.hostile != Hostile::HugeHeader && response.hostile != Hostile::TrickleHead) {
        keepAlive = false;
    }

    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + Reason(response.status) + "\r\n";
    auto add = [&](const std::string& name, const std::string& value) {
        if (!HasHeader(response.headers, name)) head += name + ": " + value + "\r\n";
    };
    add("Date", FormatHttpDate(std::time(nullptr)));
    if (response.lastModified) add("Last-Modified", FormatHttpDate(*response.lastModified));
    if (!response.contentType.empty()) add("Content-Type", response.contentType);
    const bool chunked =
        response.chunked && !bodiless &&
        (response.hostile == Hostile::None || response.hostile == Hostile::Trickle);
    if (chunked) {
        add("Transfer-Encoding", "chunked");
    } else if (!response.omitContentLength && response.hostile != Hostile::Endless &&
               response.hostile != Hostile::ResetMidBody) {
        std::size_t length = response.body.size();
        if (response.hostile == Hostile::LongContentLength) length += response.extraLength;
        add("Content-Length", std::to_string(length));
    }
    if (!HasHeader(response.headers, "Connection")) {
        if (!keepAlive) {
            head += "Connection: close\r\n";
        } else if (request.version != "HTTP/1.1") {
            head += "Connection: keep-alive\r\n";
        }
    }
    if (response.hostile == Hostile::HugeHeader) {
        head += "X-Filler: " + std::string(response.hugeHeaderSize, 'a') + "\r\n";
    }
    for (const auto& [key, value] : response.headers) head += key + ": " + value + "\r\n";
    head += "\r\n";

    if (response.hostile != Hostile::None && response.hostile != Hostile::HugeHeader) {
        return SendHostile(fd, response, head, bodiless, chunked) && keepAlive;
    }
    if (chunked) {
        for (std::size_t at = 0; at < response.body.size(); at += 1000) {
            const std::string piece = response.body.substr(at, 1000);
            char size[32];
            std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
            head += size + piece + "\r\n";
        }
        head += "0\r\n\r\n";
    } else if (!bodiless) {
        head += response.body;
    }
    return SendAll(fd, head) && keepAlive;
}

std::vector<std::pair<std::string, Response>> Drips(const std::string& body,
                                                    std::chrono::milliseconds interval) {
    Response drip;
    drip.body = body;
    drip.hostile = Hostile::Trickle;
    drip.trickleInterval = interval;
    Response noLength = drip, chunked = drip, huge = drip;
    noLength.omitContentLength = true;
    chunked.chunked = true;
    huge.headers = {{"Content-Length", "10485760"}};
    return {{"length", drip}, {"no-length", noLength}, {"chunked", chunked}, {"10mb", huge}};
}

bool TestHttpServer::SendHostile(int fd, const Response& response, const std::string& head,
                                 bool noBody, bool chunked) {
    const std::string& body = response.body;
    const auto trickle = [&](const std::string& bytes) {
        for (char byte : bytes) {
            if (!Pause(response.trickleInterval) || !SendAll(fd, &byte, 1)) return false;
        }
        return true;
    };
    if (response.hostile == Hostile::Raw) {
        SendAll(fd, body);
        return false;
    }
    if (response.hostile == Hostile::TrickleHead) {
        return trickle(head) && (noBody || SendAll(fd, body));
    }
    if (response.hostile == Hostile::EndlessStatusLine) {
        if (!SendAll(fd, "HTTP/1.1 200 OK")) return false;
        while (trickle("x")) {
        }
        return false;
    }
    if (response.hostile == Hostile::Interim) {
        const std::string interim = "HTTP/1.1 " + std::to_string(response.interimStatus) + " " +
                                    Reason(response.interimStatus) + "\r\n\r\n";
        while (!Stopping()) {
            if (response.trickleInterval.count() > 0 && !Pause(response.trickleInterval)) break;
            if (!SendAll(fd, interim)) break;
        }
        return false;
    }
    if (response.hostile == Hostile::EndlessHeaders) {
        const std::string lines = [] {
            std::string line = "X-Filler: " + std::string(90, 'f') + "\r\n", block;
            for (int i = 0; i < 100; ++i) block += line;
            return block;
        }();
        if (!SendAll(fd, head.substr(0, head.size() - 2))) return false;
        while (!Stopping()) {
            if (!SendAll(fd, lines)) return false;
        }
        return false;
    }
    if (response.hostile != Hostile::Silent && !SendAll(fd, head)) return false;
    switch (response.hostile) {
        case Hostile::Silent:
        case Hostile::Stall: {
            // Until the peer hangs up, or Stop() shuts the socket down.
            pollfd p{fd, POLLRDHUP, 0};
            while (!Stopping()) {
                if (::poll(&p, 1, -1) < 0 && errno == EINTR) continue;
                break;
            }
            return false;
        }
        case Hostile::Trickle:
            if (noBody) return true;
            if (!chunked) return trickle(body);
            for (char byte : body) {
                if (!Pause(response.trickleInterval) ||
                    !SendAll(fd, std::string("1\r\n") + byte + "\r\n")) {
                    return false;
                }
            }
            return SendAll(fd, "0\r\n\r\n");
        case Hostile::Endless: {
            if (noBody) return false;
            const std::string block = body.empty() ? std::string(4096, 'x') : body;
            while (!Stopping()) {
                if (!SendAll(fd, block)) return false;
            }
            return false;
        }
        case Hostile::CloseMidBody:
            if (noBody) return false;
            SendAll(fd, body.substr(0, response.cutAt ? response.cutAt : body.size() / 2));
            return false;
        case Hostile::LongContentLength:
            if (!noBody) SendAll(fd, body);
            return false;
        case Hostile::ResetMidBody: {
            if (noBody) return false;
            SendAll(fd, body.substr(0, response.cutAt ? response.cutAt : body.size() / 2));
            // Closing with a zero linger time resets the connection instead of ending it.
            const linger reset = {1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            return false;
        }
        case Hostile::None:
        case Hostile::HugeHeader:
        case Hostile::Raw:
        case Hostile::EndlessHeaders:
        case Hostile::TrickleHead:
        case Hostile::EndlessStatusLine:
        case Hostile::Interim:
            break;
    }
    return false;
}

}  // namespace testsupport
