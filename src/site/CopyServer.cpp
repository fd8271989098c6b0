// SPDX-License-Identifier: MIT
#include "site/CopyServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "base/AsciiText.h"
#include "site/CopyRequest.h"

namespace {

constexpr int kSliceMs = 100;  // how often a waiting thread looks whether the server stops
constexpr auto kIdleLimit = std::chrono::seconds(30);
constexpr std::size_t kMaxHead = 16 * 1024;
constexpr std::size_t kBlock = 64 * 1024;

struct RequestHead {
    std::string method, target, version;
    std::string host;
    bool hasHost = false;
    bool close = false;    // the client asked to close, or speaks HTTP/1.0 without keep-alive
    bool hasBody = false;  // a body follows that this server does not read
};

std::optional<RequestHead> ParseHead(const std::string& head) {
    RequestHead request;
    std::size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const std::size_t first = line.find(' ');
    const std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
    if (second == std::string::npos) return std::nullopt;
    request.method = line.substr(0, first);
    request.target = line.substr(first + 1, second - first - 1);
    request.version = line.substr(second + 1);
    if (!request.version.starts_with("HTTP/1.")) return std::nullopt;
    bool keepAlive = false;
    while (lineEnd != std::string::npos && lineEnd + 2 < head.size()) {
        const std::size_t start = lineEnd + 2;
        lineEnd = head.find("\r\n", start);
        const std::string header = head.substr(start, lineEnd - start);
        const std::size_t colon = header.find(':');
        if (colon == std::string::npos) return std::nullopt;
        const std::string name = ascii::Lower(header.substr(0, colon));
        const std::string value(ascii::Trim(std::string_view(header).substr(colon + 1)));
        if (name == "host") {
            if (request.hasHost) return std::nullopt;
            request.hasHost = true;
            request.host = ascii::Lower(value);
        } else if (name == "connection") {
            const std::string tokens = ascii::Lower(value);
            if (tokens.find("close") != std::string::npos) request.close = true;
            if (tokens.find("keep-alive") != std::string::npos) keepAlive = true;
        } else if (name == "content-length") {
            if (value != "0") request.hasBody = true;
        } else if (name == "transfer-encoding") {
            request.hasBody = true;
        }
    }
    if (request.version == "HTTP/1.0" && !keepAlive) request.close = true;
    return request;
}

}  // namespace

std::unique_ptr<CopyServer> CopyServer::Start(const std::string& folder, int port,
                                              std::string& error) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr),
                                                     &std::free);
    struct stat info = {};
    if (!real || ::stat(real.get(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        error = "cannot serve " + folder + ": no such folder";
        return nullptr;
    }
    std::string root = real.get();
    if (!root.ends_with('/')) root += '/';

    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        return nullptr;
    }
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(listener);
        return nullptr;
    }
    return std::unique_ptr<CopyServer>(
        new CopyServer(std::move(root), listener, ntohs(address.sin_port)));
}

CopyServer::CopyServer(std::string root, int listener, int port)
    : m_root(std::move(root)), m_listener(listener), m_port(port) {
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

CopyServer::~CopyServer() {
    Stop();
}

std::string CopyServer::Address() const {
    return "http://127.0.0.1:" + std::to_string(m_port) + "/";
}

void CopyServer::Stop() {
    if (m_stopping.exchange(true)) return;
    m_acceptor.join();
    ::close(m_listener);
    std::lock_guard<std::mutex> hold(m_lock);
    for (Connection& connection : m_connections) {
        // Wakes a thread that sends or waits at once.
        ::shutdown(connection.socket, SHUT_RDWR);
        connection.thread.join();
        ::close(connection.socket);
    }
    m_connections.clear();
}

void CopyServer::ReapFinished() {
    std::lock_guard<std::mutex> hold(m_lock);
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        if (!it->finished.load()) {
            ++it;
            continue;
        }
        it->thread.join();
        ::close(it->socket);
        it = m_connections.erase(it);
    }
}

void CopyServer::AcceptLoop() {
    while (!m_stopping.load()) {
        pollfd fd = {m_listener, POLLIN, 0};
        if (::poll(&fd, 1, kSliceMs) > 0) {
            const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (socket >= 0) {
                std::lock_guard<std::mutex> hold(m_lock);
                Connection& connection = m_connections.emplace_back();
                connection.socket = socket;
                connection.thread = std::thread([this, &connection] {
                    Serve(connection);
                    connection.finished.store(true);
                });
            }
        }
        ReapFinished();
    }
}

bool CopyServer::HostAllowed(const std::string& host) const {
    const std::string port = ":" + std::to_string(m_port);
    for (const char* name : {"127.0.0.1", "localhost"})
        if (host == name || host == name + port) return true;
    return false;
}

void CopyServer::Serve(Connection& connection) {
    const int socket = connection.socket;
    // False when the peer is gone or the server stops.
    auto sendAll = [&](const char* data, std::size_t size) {
        while (size > 0) {
            if (m_stopping.load()) return false;
            const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
            if (sent < 0 && errno == EINTR) continue;
            if (sent <= 0) return false;
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    };

    std::string buffer;
    auto idleSince = std::chrono::steady_clock::now();
    while (!m_stopping.load()) {
        const std::size_t headEnd = buffer.find("\r\n\r\n");
        if (headEnd == std::string::npos) {
            if (buffer.size() > kMaxHead) break;
            pollfd fd = {socket, POLLIN, 0};
            const int ready = ::poll(&fd, 1, kSliceMs);
            if (ready == 0) {
                if (std::chrono::steady_clock::now() - idleSince > kIdleLimit) break;
                continue;
            }
            char block[4096];
            const ssize_t got = ready > 0 ? ::recv(socket, block, sizeof block, 0) : -1;
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            buffer.append(block, static_cast<std::size_t>(got));
            continue;
        }
        const std::optional<RequestHead> head = ParseHead(buffer.substr(0, headEnd + 2));
        buffer.erase(0, headEnd + 4);

        CopyReply reply;
        bool close = true;
        if (!head) {
            reply = CopyErrorReply(400, "Bad Request");
        } else if (head->hasHost ? !HostAllowed(head->host) : head->version != "HTTP/1.0") {
            reply = CopyErrorReply(421, "Misdirected Request");
        } else {
            reply = AnswerCopyRequest(m_root, head->method, head->target);
            close = head->close || head->hasBody;
        }
        const bool headOnly = head && head->method == "HEAD";

        int file = -1;
        std::uint64_t length = reply.body.size();
        if (!reply.file.empty()) {
            file = ::open(reply.file.c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0) {
                reply = CopyErrorReply(404, "Not Found");
                close = true;
                length = reply.body.size();
            } else {
                length = reply.fileSize;
            }
        }
        std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + reply.reason + "\r\n";
        for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
        text += "Content-Length: " + std::to_string(length) + "\r\n";
        text += "Cache-Control: no-cache\r\nX-Content-Type-Options: nosniff\r\n";
        text += close ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        bool ok = sendAll(text.data(), text.size());
        if (ok && !headOnly) {
            if (file < 0) {
                ok = sendAll(reply.body.data(), reply.body.size());
            } else {
                // The length was announced: a file that shrank meanwhile ends the connection.
                std::string block(kBlock, '\0');
                std::uint64_t left = length;
                while (ok && left > 0) {
                    const ssize_t got =
                        ::read(file, block.data(), std::min<std::uint64_t>(left, kBlock));
                    if (got <= 0) {
                        ok = false;
                        break;
                    }
                    ok = sendAll(block.data(), static_cast<std::size_t>(got));
                    left -= static_cast<std::uint64_t>(got);
                }
            }
        }
        if (file >= 0) ::close(file);
        if (!ok || close) break;
        idleSince = std::chrono::steady_clock::now();
    }
    ::shutdown(socket, SHUT_WR);
}
