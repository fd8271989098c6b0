// SPDX-License-Identifier: MIT
#include "engine/InternetSession.h"

#include <algorithm>
#include <mutex>

#include "base/AsciiText.h"
#include "engine/Clock.h"
#include "engine/SplitServer.h"
#include "engine/StatusText.h"

namespace {

// Keeps the settings that HTTP connections share, opens those connections and closes them
// together. Options are stored as given and brought into range only when GetConnectRules hands
// them out. The session lists its open connections by plain pointer and never deletes them; Forget
// takes one off the list. Close ends connections and FTP handles and marks the session closed,
// after which GetHttpConnection throws.
constexpr std::uint32_t kDefaultConnectTimeoutMs = 30000;

// libcurl wants its global set-up done once, before any handle exists.
void InitCurlOnce() {
    // Sessions made at the same moment on several threads wait here until the first has finished
    // the set-up.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl's progress report, called on the thread that drives the transfer.
int AbandonCheck(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

}  // namespace

// A null proxy or bypass list is stored as an empty string, since a std::string cannot be built
// from a null pointer; ApplyProxy reads empty as not given. The last parameter is ignored.
InternetSession::InternetSession(std::string agent, std::uintptr_t context, int accessType,
                                 const char* proxy, const char* proxyBypass, std::uint32_t)
    : m_agent(std::move(agent)),
      m_context(context),
      m_accessType(accessType),
      m_proxy(proxy ? proxy : ""),
      m_proxyBypass(proxyBypass ? proxyBypass : "") {
    InitCurlOnce();
}

// By now a derived class is already destroyed, so a closing report raised here reaches this
// class's empty OnStatusCallback. Call Close earlier if an override has to see it.
InternetSession::~InternetSession() {
    Close();
}

void InternetSession::WatchAbandon(void* easy) const {
    if (m_abandon == nullptr) return;
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &AbandonCheck);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(m_abandon));
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

void InternetSession::SleepUnlessAbandoned(const std::atomic<bool>* flag,
                                           std::chrono::milliseconds duration) {
    if (flag == nullptr) {
        CurrentClock().SleepFor(duration);
        return;
    }
    constexpr std::chrono::milliseconds kSlice(50);
    for (std::chrono::milliseconds slept(0); slept < duration && !flag->load(); slept += kSlice)
        CurrentClock().SleepFor(std::min(kSlice, duration - slept));
}

bool InternetSession::SetOption(int option, std::uint32_t value) {
    switch (option) {
        case kOptionConnectTimeout:
            m_connectTimeoutMs = value;
            return true;
        case kOptionConnectRetries:
            m_connectRetries = value;
            return true;
        case kOptionConnectBackoff:
            m_connectBackoffMs = value;
            return true;
        default:
            return false;
    }
}

void InternetSession::OnStatusCallback(std::uintptr_t, int, const void*, std::size_t) {}

void InternetSession::ReportStatus(std::uintptr_t context, int status,
                                   std::string_view info) noexcept {
    if (!m_statusEnabled) return;
    try {
        // The text is not necessarily zero-terminated, so an override must go by the length.
        OnStatusCallback(context, status, info.data(), info.size());
    } catch (...) {
        // A report that cannot be shown must not break the transfer it reports on.
    }
}

void InternetSession::Close() {
    // Closing a connection makes it forget this session, which edits the list.
    const std::vector<HttpConnection*> connections = m_connections;
    for (HttpConnection* connection : connections) connection->Close();
    m_connections.clear();
    CloseFtpHandles();
    // The flag is set before the report, so the closing is reported once even if the callback, or
    // later the destructor, calls Close again.
    if (!m_closed) {
        m_closed = true;
        ReportStatus(m_context, kStatusHandleClosing);
    }
}

HttpConnection* InternetSession::GetHttpConnection(const std::string& server, int port) {
    if (m_closed) throw InternetException(kErrorInternetIncorrectHandleState, "session closed");
    std::string_view rest = server;
    bool secure = false;
    if (ascii::StartsWithNoCase(rest, "https://")) {
        secure = true;
        rest.remove_prefix(8);
    } else if (ascii::StartsWithNoCase(rest, "http://")) {
        rest.remove_prefix(7);
    }
    std::string host;
    int written = 0;
    if (!SplitServer(rest, host, written, ServerBrackets::Keep))
        throw InternetException(kErrorInternetInvalidUrl, server);
    if (port <= 0) port = written;
    if (port <= 0) port = secure ? kDefaultHttpsPort : kDefaultHttpPort;
    if (port > 65535) throw InternetException(kErrorInternetInvalidUrl, server);

    auto* connection = new HttpConnection(*this, server, host, port, secure);
    m_connections.push_back(connection);
    ReportStatus(m_context, kStatusHandleCreated);
    return connection;
}

InternetSession::ConnectRules InternetSession::GetConnectRules() const {
    ConnectRules rules{};
    const std::uint32_t timeout =
        m_connectTimeoutMs ? m_connectTimeoutMs : kDefaultConnectTimeoutMs;
    rules.connectTimeoutMs = static_cast<long>(timeout);
    // 1500 ms gives 2499 / 1000 = 2 seconds.
    rules.lowSpeedSeconds = std::max<long>(1, static_cast<long>((timeout + 999) / 1000));
    // A count of 0 gives 1 attempt and 250 gives 100; the pause between attempts is capped at ten
    // minutes.
    rules.attempts = static_cast<int>(std::clamp<std::uint32_t>(m_connectRetries, 1, 100));
    rules.delayMs = static_cast<int>(std::min<std::uint32_t>(m_connectBackoffMs, 600000));
    return rules;
}

void InternetSession::ApplyProxy(void* handle) const {
    CURL* easy = static_cast<CURL*>(handle);
    if (m_accessType == kOpenTypeDirect) {
        // An empty proxy string makes libcurl ignore the proxy variables of the environment. When
        // the option is left unset, as for kOpenTypePreconfig or an empty proxy name, libcurl
        // reads them.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    } else if (m_accessType == kOpenTypeProxy && !m_proxy.empty()) {
        curl_easy_setopt(easy, CURLOPT_PROXY, m_proxy.c_str());
        if (!m_proxyBypass.empty()) curl_easy_setopt(easy, CURLOPT_NOPROXY, m_proxyBypass.c_str());
    }
}

void InternetSession::Forget(HttpConnection* connection) {
    // A pointer that is not in the list changes nothing.
    m_connections.erase(std::remove(m_connections.begin(), m_connections.end(), connection),
                        m_connections.end());
}
