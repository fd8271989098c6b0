// SPDX-License-Identifier: MIT
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/CookieStore.h"

// A user name and password for one server, kept in memory only.
struct ServerCredentials {
    std::string host;  // as an address writes it, compared without regard to case
    int port = 0;      // the port the connection uses
    std::string user;
    std::string password;
};

// What every worker of one download shares with the servers beyond the element list: the
// cookie store, the credentials for the start server and the extra request header lines.
// Owned by the document; it outlives every worker of the download. The credentials may be
// changed while the download runs (a front end that asked for them); the header lines only
// before it starts.
class DownloadSession {
  public:
    DownloadSession() = default;
    DownloadSession(const DownloadSession&) = delete;
    DownloadSession& operator=(const DownloadSession&) = delete;

    CookieStore& Cookies() { return m_cookies; }
    const CookieStore& Cookies() const { return m_cookies; }

    void SetCredentials(std::optional<ServerCredentials> credentials);
    // The credentials for a connection to host on port; none when they are for another server.
    std::optional<ServerCredentials> CredentialsFor(const std::string& host, int port) const;
    bool HasCredentials() const;

    void SetExtraHeaders(std::vector<std::string> lines) { m_extraHeaders = std::move(lines); }
    const std::vector<std::string>& ExtraHeaders() const { return m_extraHeaders; }

  private:
    CookieStore m_cookies;
    mutable std::mutex m_mutex;
    std::optional<ServerCredentials> m_credentials;
    std::vector<std::string> m_extraHeaders;
};
