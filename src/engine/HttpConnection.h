// SPDX-License-Identifier: MIT
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <string>

#include "engine/InternetConstants.h"
#include "engine/SocketStatus.h"
#include "engine/TransferLimits.h"

class InternetSession;
class HttpFile;

// A connection to one HTTP server: one libcurl easy handle with a connection cache of its
// own, kept across the requests opened on it, so consecutive requests share one TCP
// connection. Closing it closes that connection. At most one request is open at a time;
// opening the next closes the previous one.
class HttpConnection {
  public:
    ~HttpConnection();
    HttpConnection(const HttpConnection&) = delete;
    HttpConnection& operator=(const HttpConnection&) = delete;

    // A request for object (a path beginning with '/'). referrer, accept types (a list ending
    // in nullptr) and version ("HTTP/1.0"; default HTTP/1.1) are sent when given. The caller
    // owns the request.
    HttpFile* OpenRequest(const std::string& verb, const std::string& object,
                          const char* referrer = nullptr, std::uintptr_t context = 1,
                          const char* const* acceptTypes = nullptr, const char* version = nullptr,
                          std::uint32_t flags = kFlagExistingConnect);
    void Close();

    const std::string& GetServerName() const { return m_server; }
    // The session the connection was opened from; null once closed.
    const InternetSession* GetSession() const { return m_session; }
    const std::string& GetHost() const { return m_host; }
    int GetPort() const { return m_port; }
    bool IsSecure() const { return m_secure; }
    // The download gave a user name and password for this server.
    bool HasCredentials() const { return m_hasCredentials; }
    // Limits of the requests sent from now on; none until set.
    void SetTransferLimits(const TransferLimits& limits) { m_limits = limits; }
    const TransferLimits& GetTransferLimits() const { return m_limits; }

  private:
    friend class InternetSession;
    friend class HttpFile;
    HttpConnection(InternetSession& session, std::string server, std::string host, int port,
                   bool secure);
    std::string BaseUrl() const;
    // Sets the download's credentials for this server on the handle, or none.
    void ApplyCredentials();
    std::uintptr_t StatusContext() const;
    void Report(int status, const std::string& info = {}) noexcept;
    void Detach(HttpFile* file);
    auto Reporter() {
        return [this](int status, const std::string& info) { Report(status, info); };
    }

    static int OnResolverStart(void* resolverState, void* reserved, void* self);
    static curl_socket_t OnOpenSocket(void* self, curlsocktype purpose, curl_sockaddr* address);
    static int OnCloseSocket(void* self, curl_socket_t socket);
    static int OnPrerequest(void* self, char* primaryIp, char* localIp, int primaryPort,
                            int localPort);

    InternetSession* m_session;
    std::string m_server;
    std::string m_host;
    int m_port;
    bool m_secure;
    CURLM* m_multi = nullptr;
    CURL* m_easy = nullptr;
    HttpFile* m_file = nullptr;
    SocketStatus m_sockets;
    std::string m_resolvingHost;
    TransferLimits m_limits;
    bool m_hasCredentials = false;
};
