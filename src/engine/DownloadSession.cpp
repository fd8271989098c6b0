// SPDX-License-Identifier: MIT
#include "engine/DownloadSession.h"

#include "base/AsciiText.h"

void DownloadSession::SetCredentials(std::optional<ServerCredentials> credentials) {
    std::lock_guard lock(m_mutex);
    m_credentials = std::move(credentials);
}

std::optional<ServerCredentials> DownloadSession::CredentialsFor(const std::string& host,
                                                                 int port) const {
    std::lock_guard lock(m_mutex);
    // Only the server they were given for: a page elsewhere must not learn them.
    if (!m_credentials || m_credentials->port != port ||
        !ascii::EqualsNoCase(m_credentials->host, host))
        return std::nullopt;
    return m_credentials;
}

bool DownloadSession::HasCredentials() const {
    std::lock_guard lock(m_mutex);
    return m_credentials.has_value();
}
