// SPDX-License-Identifier: MIT
// The FTP operations of InternetSession.
#include <algorithm>
#include <memory>

#include "base/AsciiText.h"
#include "engine/FtpConnection.h"
#include "engine/FtpFile.h"
#include "engine/FtpHandle.h"
#include "engine/InternetSession.h"
#include "engine/PercentEscape.h"
#include "engine/SplitServer.h"
#include "engine/StatusText.h"

namespace {

// Opens FTP connections and single FTP files for a session, and tells the FTP handles when the
// session closes. GetFtpConnection splits a server name and logs in before it returns; OpenURL
// takes a whole address apart and opens the file on a handle that the file owns. Both refuse a
// closed session first, and both hold the new object in a unique_ptr until the network step has
// succeeded, so an exception on the way frees it.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags) {
    char* text = nullptr;
    std::string value;
    // A part the address lacks gives an empty string, the same as an empty part.
    if (curl_url_get(url, part, &text, flags) == CURLUE_OK && text) value = text;
    // The text was allocated by libcurl and must go back through curl_free, which accepts null.
    curl_free(text);
    return value;
}

// Bytes that may not stand in an address are escaped; everything else stays as written.
bool EscapedInAddress(unsigned char c) {
    // '%' lies in the range kept, so an escape already written, such as "%20", is not escaped a
    // second time.
    return c <= ' ' || c >= 0x7f;
}

}  // namespace

FtpConnection* InternetSession::GetFtpConnection(const std::string& server, const char* user,
                                                 const char* password, int port, bool passive) {
    if (m_closed) throw InternetException(kErrorInternetIncorrectHandleState, "session closed");
    std::string host;
    int written = 0;
    if (!SplitServer(server, host, written, ServerBrackets::Drop)) {
        throw InternetException(kErrorInternetInvalidUrl, server);
    }
    // "host:2121" with port 0 gives 2121; an explicit port above 0 overrides it.
    if (port <= 0) port = written;
    if (port <= 0) port = kDefaultFtpPort;
    if (port > 65535) throw InternetException(kErrorInternetInvalidUrl, server);

    std::unique_ptr<FtpConnection> connection(new FtpConnection(
        *this, server, host, port, passive, user ? user : "", password ? password : ""));
    connection->m_handle->Report(kStatusHandleCreated);
    std::string nothing;
    connection->m_handle->Start(FtpHandle::Operation::Login, "/", m_context);
    // Runs the login to its end; what lands in the string is not used.
    while (connection->m_handle->Next(nothing)) {
    }
    return connection.release();
}

FtpFile* InternetSession::OpenURL(const std::string& url, std::uintptr_t context,
                                  std::uint32_t flags, const char*, std::size_t) {
    if (m_closed) throw InternetException(kErrorInternetIncorrectHandleState, "session closed");
    CURLU* parts = curl_url();
    if (!parts) throw InternetException(kErrorInternetInternal, "out of memory");
    const std::string escaped = PercentEscape(url, EscapedInAddress);
    if (curl_url_set(parts, CURLUPART_URL, escaped.c_str(), 0) != CURLUE_OK) {
        curl_url_cleanup(parts);
        throw InternetException(kErrorInternetInvalidUrl, url);
    }
    const std::string scheme = ascii::Lower(UrlPart(parts, CURLUPART_SCHEME, 0));
    std::string host = UrlPart(parts, CURLUPART_HOST, 0);
    const std::string portText = UrlPart(parts, CURLUPART_PORT, 0);
    std::string path = UrlPart(parts, CURLUPART_PATH, CURLU_URLDECODE);
    const std::string user = UrlPart(parts, CURLUPART_USER, CURLU_URLDECODE);
    const std::string password = UrlPart(parts, CURLUPART_PASSWORD, CURLU_URLDECODE);
    curl_url_cleanup(parts);
    if (scheme != "ftp") throw InternetException(kErrorInternetUnrecognizedScheme, url);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    if (host.empty()) throw InternetException(kErrorInternetInvalidUrl, url);
    const int port = portText.empty() ? kDefaultFtpPort : std::atoi(portText.c_str());
    if (path.empty()) path = "/";
    const bool listing = path.back() == '/';

    // Passive: the one way that also works from behind a NAT.
    auto handle = std::make_unique<FtpHandle>(*this, host, port, true, user, password);
    FtpHandle& used = *handle;
    used.Report(kStatusHandleCreated);
    std::unique_ptr<FtpFile> file(new FtpFile(used, std::move(handle), nullptr, path, listing,
                                              (flags & kFlagTransferBinary) == 0, context));
    file->Open();
    return file.release();
}

void InternetSession::ForgetFtp(FtpHandle* handle) {
    m_ftpHandles.erase(std::remove(m_ftpHandles.begin(), m_ftpHandles.end(), handle),
                       m_ftpHandles.end());
}

void InternetSession::CloseFtpHandles() {
    // The list is copied and emptied first, so a ForgetFtp call during the loop cannot disturb it.
    const std::vector<FtpHandle*> handles = m_ftpHandles;
    m_ftpHandles.clear();
    for (FtpHandle* handle : handles) handle->SessionClosed();
}
