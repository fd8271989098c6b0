// SPDX-License-Identifier: MIT
#include "engine/MySession.h"

#include "engine/DownloadEvents.h"
#include "engine/StatusText.h"

// Turns each status report of a session into one line of text, keeps the latest in m_StatusText
// and passes it on when a receiver is set.
MySession::MySession(std::string agent, std::uintptr_t context, int accessType, const char* proxy,
                     const char* proxyBypass, std::uint32_t flags)
    : InternetSession(std::move(agent), context, accessType, proxy, proxyBypass, flags) {}

MySession::~MySession() {
    // Closed here, not in the base, so that the closing reports still reach this override.
    Close();
}

void MySession::OnStatusCallback(std::uintptr_t context, int status, const void* info,
                                 std::size_t length) {
    const std::string_view infoText = info && length
                                          ? std::string_view(static_cast<const char*>(info), length)
                                          : std::string_view();
    std::string text = StatusText(status, infoText, m_Address, m_Object);
    if (text.size() > kMaxStatusText) text.resize(kMaxStatusText);
    m_StatusText = std::move(text);
    if (m_pStatus) m_pStatus->SessionStatus(m_StatusText);
    // The context of a worker's requests is its index.
    if (m_pProgress && (status == kStatusWaitingOnServer || status == kStatusServerAnswering)) {
        m_pProgress->ThreadWaiting(static_cast<int>(context), status == kStatusWaitingOnServer);
    }
}
