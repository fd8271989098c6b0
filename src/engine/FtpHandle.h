// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "engine/SlowServerWatch.h"
#include "engine/SocketStatus.h"

class InternetSession;

// One FTP control connection: a libcurl easy handle in a multi handle of its own, kept across
// the operations run on it, so that they share one login. One operation runs at a time; its
// data are handed out block by block and never held whole (the transfer pauses while a block
// waits). The handle belongs to its owner but is known to its session, which closes it when
// the session closes. Used on one thread only; status reports go to the session.
class FtpHandle {
  public:
    enum class Operation {
        Login,     // connect and log in, nothing else
        Probe,     // size and time of a file (SIZE, MDTM), no data
        List,      // LIST of a directory, its text as data
        Retrieve,  // RETR of a file, its bytes as data
    };

    // passive: data connections are opened by the client (EPSV, PASV) rather than by the
    // server (EPRT, PORT to the control connection's own address). An empty user logs in
    // anonymously.
    FtpHandle(InternetSession& session, std::string host, int port, bool passive,
              std::string user = {}, std::string password = {});
    ~FtpHandle();
    FtpHandle(const FtpHandle&) = delete;
    FtpHandle& operator=(const FtpHandle&) = delete;

    // Starts an operation on an absolute server path (bytes as the server names them; for
    // List a directory, with or without its closing '/'). A running one is stopped first.
    // ascii asks for a text-mode transfer. Throws InternetException on a closed handle.
    void Start(Operation operation, const std::string& path, std::uintptr_t context,
               bool ascii = false);
    // The next data of the running operation into block: true with data, false at its end.
    // Throws InternetException when the operation fails, once the data before it are out.
    bool Next(std::string& block);
    // Ends the running operation. Data not read are dropped, and with them the control
    // connection, which the next operation opens again.
    void Stop();
    // Closes the control connection for good.
    void Close();
    bool IsOpen() const { return m_easy != nullptr && m_session != nullptr; }

    // What the last Probe learnt: -1 when the server did not say.
    std::int64_t FileTime() const { return m_fileTime; }
    std::int64_t Length() const { return m_length; }

    const std::string& Host() const { return m_host; }
    int Port() const { return m_port; }
    // "host" or "host:port" when the port is not 21.
    std::string ServerName() const;
    void Report(int status, const std::string& info = {}) noexcept;

  private:
    friend class InternetSession;
    void SessionClosed();
    std::string UrlOf(const std::string& path, bool directory) const;
    void Drive();
    void CollectResult();
    bool RetryConnect();
    void Finish();
    void WatchServer();
    auto Reporter() {
        return [this](int status, const std::string& info) { Report(status, info); };
    }

    static std::size_t OnWrite(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
    static int OnResolverStart(void* resolverState, void* reserved, void* self);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* self, curl_socket_t socket);
    static int OnPrerequest(void* self, char* primaryIp, char* localIp, int primaryPort,
                            int localPort);

    InternetSession* m_session;
    std::string m_host;
    int m_port;
    bool m_passive;
    std::string m_user;
    std::string m_password;
    CURLM* m_multi = nullptr;
    CURL* m_easy = nullptr;
    std::uintptr_t m_context = 0;

    bool m_added = false;  // the easy handle is in the multi handle: an operation runs
    bool m_done = false;
    CURLcode m_result = CURLE_OK;
    int m_attempt = 0;
    bool m_gotData = false;
    std::string m_block;  // received data not yet handed out
    bool m_paused = false;
    std::uint64_t m_bodyBytes = 0;  // data of the running operation taken so far
    std::uint64_t m_maxBodyBytes = 0;
    std::int64_t m_fileTime = -1;
    std::int64_t m_length = -1;

    curl_socket_t m_controlSocket = CURL_SOCKET_BAD;
    SocketStatus m_sockets;
    bool m_awaitingReply = false;
    bool m_answered = false;
    std::string m_target;  // server and path of the running operation, for status reports
    SlowServerWatch m_watch;
};
