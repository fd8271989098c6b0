// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FtpConnection.h"
#include "engine/HttpConnection.h"
#include "engine/HttpFile.h"
#include "engine/InternetConstants.h"
#include "engine/InternetErrors.h"
#include "engine/TransferLimits.h"

class DownloadSession;
class FtpFile;
class FtpHandle;

// An internet session over libcurl: the agent, the connect behaviour and the status reports
// shared by every connection it opens. Used on one thread only: the status callback runs on
// the thread that makes the reported call. Failures throw InternetException.
class InternetSession {
  public:
    InternetSession(std::string agent, std::uintptr_t context = 1,
                    int accessType = kOpenTypePreconfig, const char* proxy = nullptr,
                    const char* proxyBypass = nullptr, std::uint32_t flags = 0);
    virtual ~InternetSession();
    InternetSession(const InternetSession&) = delete;
    InternetSession& operator=(const InternetSession&) = delete;

    // kOptionConnectTimeout, kOptionConnectRetries, kOptionConnectBackoff; false for others.
    bool SetOption(int option, std::uint32_t value);
    void EnableStatusCallback(bool enable = true) { m_statusEnabled = enable; }
    // Called for every status report once enabled. info is the report's text (the name
    // being resolved, the address found), length its length; both may be empty.
    virtual void OnStatusCallback(std::uintptr_t context, int status, const void* info,
                                  std::size_t length);
    // Closes every connection of the session; their objects stay with their owners.
    void Close();

    // server is "host", "host:port" or "https://host[:port]" (TLS, certificates checked).
    // port 0 takes the port written in server, else 80 (443 for https). Nothing is sent
    // until a request is; the caller owns the connection.
    HttpConnection* GetHttpConnection(const std::string& server, int port = 0);
    // server is "host" or "host:port"; port 0 takes the port written in server, else 21.
    // Connects and logs in before it returns (anonymously without a user). The caller owns
    // the connection.
    FtpConnection* GetFtpConnection(const std::string& server, const char* user = nullptr,
                                    const char* password = nullptr, int port = 0,
                                    bool passive = false);
    // Opens an ftp: address whole, on a passive connection of its own: a file is read as it
    // is, a directory (a path ending in '/', or none) as its listing made an HTML page. Other
    // schemes throw. The caller owns the file.
    FtpFile* OpenURL(const std::string& url, std::uintptr_t context = 1,
                     std::uint32_t flags = kFlagTransferBinary, const char* headers = nullptr,
                     std::size_t headersLength = 0);

    const std::string& GetUserAgent() const { return m_agent; }
    std::uintptr_t GetContext() const { return m_context; }

    // What a transfer of this session is held to. A transfer that moves less than its least
    // rate (TransferLimits) over lowSpeedSeconds (the connect time-out rounded up to whole
    // seconds, at least one) fails with a time-out, and so does an HTTP answer whose headers
    // are not in within lowSpeedSeconds of sending the request. A connect time-out of 0 means 30
    // seconds, and at least one attempt is made whatever the retry count says.
    struct ConnectRules {
        long connectTimeoutMs;
        long lowSpeedSeconds;
        int attempts;
        int delayMs;
    };
    ConnectRules GetConnectRules() const;

    // The limits every FTP transfer of this session is held to; HTTP connections carry their
    // own (HttpConnection::SetTransferLimits).
    void SetTransferLimits(const TransferLimits& limits) { m_limits = limits; }
    const TransferLimits& GetTransferLimits() const { return m_limits; }

    // The flag by which the owner of the work abandons it: once it holds, every transfer of
    // the session gives up at libcurl's next progress report and none is tried again. It must
    // outlive the session and every connection made from it.
    void SetAbandonFlag(const std::atomic<bool>* flag) { m_abandon = flag; }
    bool Abandoned() const noexcept { return m_abandon != nullptr && m_abandon->load(); }
    // Makes easy's transfers end with CURLE_ABORTED_BY_CALLBACK once the flag holds.
    void WatchAbandon(void* easy) const;
    // Sleeps on the current clock; with a flag, in short slices, returning as soon as it holds.
    static void SleepUnlessAbandoned(const std::atomic<bool>* flag,
                                     std::chrono::milliseconds duration);
    void SleepUnlessAbandoned(std::chrono::milliseconds duration) const {
        SleepUnlessAbandoned(m_abandon, duration);
    }

    // The cookies, credentials and extra header lines of the download this session works
    // for; every HTTP connection opened from now on uses them. The download session must
    // outlive the session. Null: none.
    void SetDownloadSession(const DownloadSession* shared) { m_download = shared; }
    const DownloadSession* GetDownloadSession() const { return m_download; }

    // Raises a status report when the callback is enabled. Never throws: it runs inside
    // libcurl's callbacks.
    void ReportStatus(std::uintptr_t context, int status, std::string_view info = {}) noexcept;

  private:
    friend class HttpConnection;
    friend class FtpHandle;
    void ApplyProxy(void* easy) const;
    void Forget(HttpConnection* connection);
    void ForgetFtp(FtpHandle* handle);
    void CloseFtpHandles();

    std::string m_agent;
    TransferLimits m_limits;
    std::uintptr_t m_context;
    int m_accessType;
    std::string m_proxy;
    std::string m_proxyBypass;
    const std::atomic<bool>* m_abandon = nullptr;
    const DownloadSession* m_download = nullptr;
    bool m_statusEnabled = false;
    bool m_closed = false;
    std::uint32_t m_connectTimeoutMs = 0;
    std::uint32_t m_connectRetries = 0;
    std::uint32_t m_connectBackoffMs = 0;
    std::vector<HttpConnection*> m_connections;
    std::vector<FtpHandle*> m_ftpHandles;
};
