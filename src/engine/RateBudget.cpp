// SPDX-License-Identifier: MIT
#include "engine/RateBudget.h"

#include <algorithm>

#include "engine/Clock.h"

void RateBudget::Reset(std::uint64_t bytesPerSecond) {
    std::lock_guard lock(m_mutex);
    m_rate = bytesPerSecond;
    m_tokens = 0;
    m_last = CurrentClock().Monotonic();
}

void RateBudget::Take(std::uint64_t bytes, const std::atomic<bool>* abandon) {
    const std::uint64_t rate = m_rate.load();
    if (rate == 0) return;
    std::chrono::milliseconds wait{0};
    {
        std::lock_guard lock(m_mutex);
        const auto now = CurrentClock().Monotonic();
        const double perMs = static_cast<double>(rate) / 1000.0;
        // A quarter of a second saved up at most: an idle spell does not buy a burst.
        m_tokens = std::min(m_tokens + perMs * static_cast<double>((now - m_last).count()),
                            static_cast<double>(rate) / 4);
        m_last = now;
        m_tokens -= static_cast<double>(bytes);
        if (m_tokens < 0) wait = std::chrono::milliseconds(static_cast<long>(-m_tokens / perMs));
    }
    constexpr std::chrono::milliseconds kSlice(50);
    while (wait.count() > 0) {
        if (abandon && abandon->load()) return;
        const auto step = std::min(wait, kSlice);
        CurrentClock().SleepFor(step);
        wait -= step;
    }
}
