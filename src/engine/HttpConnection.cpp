// SPDX-License-Identifier: MIT
#include "engine/HttpConnection.h"

#include "engine/DownloadSession.h"
#include "engine/HttpFile.h"
#include "engine/InternetErrors.h"
#include "engine/InternetSession.h"
#include "engine/SocketStatus.h"
#include "engine/StatusText.h"
#include "engine/TransferHandles.h"

namespace {

// The host of the address libcurl is working on, which a redirect may have changed.
std::string HostOf(CURL* easy, const std::string& fallback) {
    char* url = nullptr;
    // The URL string belongs to the easy handle and is not freed here, unlike the host part below,
    // which is copied before curl_free.
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || !url) return fallback;
    std::string host = fallback;
    if (CURLU* parts = curl_url()) {
        char* found = nullptr;
        if (curl_url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
            curl_url_get(parts, CURLUPART_HOST, &found, 0) == CURLUE_OK && found) {
            host = found;
        }
        curl_free(found);
        curl_url_cleanup(parts);
    }
    return host;
}

}  // namespace

HttpConnection::HttpConnection(InternetSession& session, std::string server, std::string host,
                               int port, bool secure)
    : m_session(&session),
      m_server(std::move(server)),
      m_host(std::move(host)),
      m_port(port),
      m_secure(secure) {
    CreateTransferHandles(m_multi, m_easy);
    curl_easy_setopt(m_easy, CURLOPT_USERAGENT, m_session->GetUserAgent().c_str());
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(m_easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(m_easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(m_easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https,ftp");
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(m_easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    m_session->ApplyProxy(m_easy);
    m_session->WatchAbandon(m_easy);
    if (const DownloadSession* shared = m_session->GetDownloadSession()) {
        shared->Cookies().Attach(m_easy);
    }

    SetSocketHooks(m_easy, this,
                   {&HttpConnection::OnResolverStart, &HttpConnection::OnOpenSocket,
                    &HttpConnection::OnCloseSocket, &HttpConnection::OnPrerequest});
}

HttpConnection::~HttpConnection() {
    Close();
}

// Closes the open request first, while the handles it uses still exist, and without draining,
// since the connection ends anyway. A second call stops at the null m_easy.
void HttpConnection::Close() {
    if (m_file) m_file->Close(false);
    if (!m_easy) return;
    Report(kStatusHandleClosing);
    // The cached TCP connection is closed here, with this object still able to report it.
    curl_easy_cleanup(m_easy);
    curl_multi_cleanup(m_multi);
    m_easy = nullptr;
    m_multi = nullptr;
    if (m_session) m_session->Forget(this);
    m_session = nullptr;
}

// Only checks and stores the request; nothing goes out until HttpFile::SendRequest. It throws
// after Close, when the handles are gone.
HttpFile* HttpConnection::OpenRequest(const std::string& verb, const std::string& object,
                                      const char* referrer, std::uintptr_t context,
                                      const char* const* acceptTypes, const char* version,
                                      std::uint32_t) {
    if (!m_easy) throw InternetException(kErrorInternetIncorrectHandleState, "connection closed");
    // The object is appended directly to BaseUrl, so without its leading '/' it would run into the
    // host or port.
    if (verb.empty() || object.empty() || object.front() != '/') {
        throw InternetException(kErrorInternetInvalidUrl, object);
    }
    if (m_file) m_file->Close();
    std::string accept;
    // Joins the types with commas: "text/html" and "image/gif" become "text/html, image/gif". A
    // null list leaves the text empty, and Configure then sends no Accept line.
    for (const char* const* type = acceptTypes; type && *type; ++type) {
        if (!accept.empty()) accept += ", ";
        accept += *type;
    }
    const bool http10 = version && std::string_view(version) == "HTTP/1.0";
    auto* file =
        new HttpFile(*this, verb, object, context, referrer ? referrer : "", accept, http10);
    // Set before the report, so that the status already carries the context of the new request.
    m_file = file;
    Report(kStatusHandleCreated);
    return file;
}

std::string HttpConnection::BaseUrl() const {
    std::string url = m_secure ? "https://" : "http://";
    url += m_host;
    // The port is written only when it differs from the scheme's default.
    if (m_port != (m_secure ? kDefaultHttpsPort : kDefaultHttpPort)) {
        url += ':' + std::to_string(m_port);
    }
    return url;
}

// Status belongs to the open request if there is one, otherwise to the session; after Close it is
// 0.
std::uintptr_t HttpConnection::StatusContext() const {
    return m_file ? m_file->m_context : (m_session ? m_session->GetContext() : 0);
}

void HttpConnection::Report(int status, const std::string& info) noexcept {
    if (m_session) m_session->ReportStatus(StatusContext(), status, info);
}

void HttpConnection::Detach(HttpFile* file) {
    // A request that is no longer the current one must not clear the pointer to its successor.
    if (m_file == file) m_file = nullptr;
}

void HttpConnection::ApplyCredentials() {
    const DownloadSession* shared = m_session ? m_session->GetDownloadSession() : nullptr;
    // Asked afresh for every request: a front end may give them while the download runs.
    const auto credentials =
        shared ? shared->CredentialsFor(m_host, m_port) : std::optional<ServerCredentials>();
    m_hasCredentials = credentials.has_value();
    if (!credentials) {
        curl_easy_setopt(m_easy, CURLOPT_USERNAME, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_PASSWORD, nullptr);
        curl_easy_setopt(m_easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        return;
    }
    curl_easy_setopt(m_easy, CURLOPT_USERNAME, credentials->user.c_str());
    curl_easy_setopt(m_easy, CURLOPT_PASSWORD, credentials->password.c_str());
    // Sent only after the server asked, and only in the form it asked for.
    curl_easy_setopt(m_easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
}

int HttpConnection::OnResolverStart(void*, void*, void* self) {
    auto* connection = static_cast<HttpConnection*>(self);
    connection->m_sockets.ResolverStarted(
        connection->Reporter(), [connection]() -> const std::string& {
            // Kept in a member because the callback returns a reference, which a local string
            // would not outlive.
            connection->m_resolvingHost = HostOf(connection->m_easy, connection->m_host);
            return connection->m_resolvingHost;
        });
    // Any other value would make libcurl give up the transfer.
    return 0;
}

curl_socket_t HttpConnection::OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto* connection = static_cast<HttpConnection*>(self);
    return connection->m_sockets.OpenSocket(connection->Reporter(), address);
}

int HttpConnection::OnCloseSocket(void* self, curl_socket_t socket) {
    return SocketStatus::CloseSocket(static_cast<HttpConnection*>(self)->Reporter(), socket);
}

int HttpConnection::OnPrerequest(void* self, char*, char*, int, int) {
    auto* connection = static_cast<HttpConnection*>(self);
    connection->m_sockets.BeforeRequest(connection->Reporter());
    if (connection->m_file) connection->m_file->RequestGoingOut();
    return CURL_PREREQFUNC_OK;
}
