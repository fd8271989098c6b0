// SPDX-License-Identifier: MIT
#include "engine/ServerPacing.h"

#include <algorithm>

#include "base/AsciiText.h"
#include "engine/Clock.h"
#include "engine/HttpDate.h"

void ServerPacing::Reset(int maxPerServer) {
    std::lock_guard lock(m_mutex);
    m_servers.clear();
    m_maxPerServer = std::max(0, maxPerServer);
}

ServerPacing::Server& ServerPacing::Of(const std::string& server) {
    return m_servers[server];
}

bool ServerPacing::MayTake(const std::string& server, const std::string& held) {
    std::lock_guard lock(m_mutex);
    const auto it = m_servers.find(server);
    if (it == m_servers.end()) return true;
    if (it->second.until > CurrentClock().Monotonic()) return false;
    return m_maxPerServer == 0 || server == held || it->second.busy < m_maxPerServer;
}

void ServerPacing::Enter(const std::string& server) {
    std::lock_guard lock(m_mutex);
    ++Of(server).busy;
}

void ServerPacing::Leave(const std::string& server) {
    std::lock_guard lock(m_mutex);
    Server& entry = Of(server);
    if (entry.busy > 0) --entry.busy;
}

int ServerPacing::Busy(const std::string& server) {
    std::lock_guard lock(m_mutex);
    return Of(server).busy;
}

void ServerPacing::BackOff(const std::string& server, Millis wait) {
    std::lock_guard lock(m_mutex);
    Server& entry = Of(server);
    entry.until = std::max(entry.until, CurrentClock().Monotonic() + wait);
}

void ServerPacing::SetSpacing(const std::string& server, Millis spacing) {
    std::lock_guard lock(m_mutex);
    Of(server).spacing = spacing;
}

void ServerPacing::WaitTurn(const std::string& server, const std::atomic<bool>* abandon) {
    constexpr Millis kSlice(50);
    for (;;) {
        Millis wait{0};
        {
            std::lock_guard lock(m_mutex);
            Server& entry = Of(server);
            const Millis now = CurrentClock().Monotonic();
            const Millis due = std::max(entry.until, entry.nextStart);
            if (due <= now) {
                // Booked under the lock: two workers waiting on one server take turns.
                entry.nextStart = now + entry.spacing;
                return;
            }
            wait = due - now;
        }
        if (abandon && abandon->load()) return;
        CurrentClock().SleepFor(abandon ? std::min(wait, kSlice) : wait);
    }
}

std::string ServerKey(std::string_view address) {
    const std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || !address.substr(colon).starts_with("://")) return {};
    const std::string_view rest = address.substr(colon + 3);
    const std::string_view host = rest.substr(0, rest.find_first_of("/?#"));
    if (host.empty()) return {};
    return ascii::Lower(address.substr(0, colon)) + "://" + ascii::Lower(host);
}

long long RetryAfterSeconds(std::string_view value, long long now) {
    value = ascii::Trim(value);
    if (value.empty()) return -1;
    if (std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long long seconds = 0;
        for (char c : value) {
            seconds = seconds * 10 + (c - '0');
            if (seconds > 1'000'000'000) return seconds;
        }
        return seconds;
    }
    std::int64_t date = 0;
    if (!ParseHttpDate(value, date)) return -1;
    return std::max<long long>(0, date - now);
}
