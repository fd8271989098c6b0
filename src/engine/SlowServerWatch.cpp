// SPDX-License-Identifier: MIT
#include "engine/SlowServerWatch.h"

#include <algorithm>

#include "engine/StatusText.h"

void SlowServerWatch::Start(std::uint32_t minBytesPerSecond, long lowSpeedSeconds,
                            Clock::time_point now) {
    m_minBytes = minBytesPerSecond > 0 ? minBytesPerSecond : 1;
    m_noticeSeconds = std::clamp(lowSpeedSeconds / 2, 1L, 3L);
    m_secondStart = now;
    m_bytes = 0;
    m_slowSeconds = 0;
    m_waiting = false;
}

int SlowServerWatch::Check(Clock::time_point now) {
    const auto elapsed = now - m_secondStart;
    if (elapsed < std::chrono::seconds(1)) return 0;
    const bool slow = m_bytes < m_minBytes;
    m_secondStart = now;
    m_bytes = 0;
    // A longer gap means nobody drove the transfer: the reader held it paused with a block of
    // data in hand, which says nothing against the server.
    if (elapsed >= std::chrono::seconds(2)) return 0;
    if (!slow) {
        m_slowSeconds = 0;
        if (!m_waiting) return 0;
        m_waiting = false;
        return kStatusServerAnswering;
    }
    ++m_slowSeconds;
    if (m_waiting || m_slowSeconds < m_noticeSeconds) return 0;
    m_waiting = true;
    return kStatusWaitingOnServer;
}
