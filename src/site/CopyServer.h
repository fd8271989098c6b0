// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// A read-only HTTP server for a copy on disk (an export or a mirror), listening on 127.0.0.1
// only. Each connection is served on a thread of its own, so a browser's parallel requests
// and its idle spare connections do not hold up one another. Requests are answered by
// AnswerCopyRequest; one whose Host is not this machine's loopback name is refused, so a page
// of another site that has its name point at 127.0.0.1 cannot read the copy.
class CopyServer {
  public:
    // Serves folder on port (0: one the system picks). Nothing, with error set, when the folder
    // is no folder or the port cannot be had.
    static std::unique_ptr<CopyServer> Start(const std::string& folder, int port,
                                             std::string& error);
    ~CopyServer();
    CopyServer(const CopyServer&) = delete;
    CopyServer& operator=(const CopyServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT/"
    std::string Address() const;
    // Stops listening, ends every connection and waits for their threads.
    void Stop();

  private:
    struct Connection {
        int socket = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    CopyServer(std::string root, int listener, int port);
    void AcceptLoop();
    void Serve(Connection& connection);
    bool HostAllowed(const std::string& host) const;
    void ReapFinished();

    const std::string m_root;  // real path, ending in '/'
    const int m_listener;
    const int m_port;
    std::atomic<bool> m_stopping{false};
    std::mutex m_lock;  // guards m_connections
    std::list<Connection> m_connections;
    std::thread m_acceptor;  // last: it uses everything above
};
