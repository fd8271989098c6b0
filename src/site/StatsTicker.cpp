// SPDX-License-Identifier: MIT
#include "site/StatsTicker.h"

#include <cinttypes>
#include <cstdio>

#include "engine/Globals.h"
#include "site/TransferCounters.h"

namespace {

int StatsTimerId = 0;
std::int64_t s_nSnapshot = 0;
int s_nIdleTicks = 0;
int s_nSeconds = 0;
bool s_bInTimer = false;
bool s_bTicked = false;  // the first tick ever has taken its snapshot

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

int StatsTicker::TimerId() {
    return StatsTimerId;
}

void StatsTicker::SetTimerId(int id) {
    StatsTimerId = id;
}

void StatsTicker::StartDownload() {
    s_nSeconds = 0;
}

StatsTicker::State StatsTicker::CurrentState() {
    return {s_nSnapshot, s_nIdleTicks, s_nSeconds, s_bInTimer, StatsTimerId};
}

void StatsTicker::ResetState() {
    StatsTimerId = 0;
    s_nSnapshot = 0;
    s_nIdleTicks = 0;
    s_nSeconds = 0;
    s_bInTimer = false;
    s_bTicked = false;
}

bool StatsTicker::IdleThisTick(std::int64_t bytes) {
    if (bytes != s_nSnapshot) return false;
    int activity = 0;
    const int workers = WorkerCount.load();
    for (int i = 0; i < workers && i < kMaxWorkers; ++i) activity += ThreadActivity[i].load();
    return activity == 0;
}

StatsTicker::Result StatsTicker::Tick(const TransferCounters& counters,
                                      const std::function<void()>& endOfDownload) {
    Result result;
    if (StatsTimerId == 0) return result;
    if (!s_bTicked) {
        s_bTicked = true;
        s_nSnapshot = counters.m_nBytes.load();
    }
    if (s_nSeconds % 4 == 0) s_nSnapshot = counters.m_nBytes.load();
    if (s_bInTimer) return result;
    s_bInTimer = true;

    if (!IdleThisTick(counters.m_nBytes.load())) {
        s_nIdleTicks = 0;
    } else if (++s_nIdleTicks > kIdleTicksLimit) {
        result.endOfDownload = true;
        if (endOfDownload) endOfDownload();
        s_nIdleTicks = 0;
    }

    if (StatsTimerId != 0) {
        Panes panes;
        const int fetched = counters.m_nFetched.load();
        panes.stored = FormatCount(fetched);
        panes.known = FormatCount(counters.m_nFound.load());
        panes.received = FormatReceived(counters.m_nBytes.load());
        ++s_nSeconds;
        if (fetched != 0)
            panes.remaining = FormatRemaining(counters.m_nFound.load(), fetched, s_nSeconds);
        panes.speed = FormatSpeed(counters.m_nBytes.load(), s_nSeconds);
        result.panes = std::move(panes);
    }
    s_bInTimer = false;
    return result;
}

std::string StatsTicker::FormatCount(int count) {
    return Format("%04d", count);
}

std::string StatsTicker::FormatReceived(std::int64_t bytes) {
    const std::int64_t k = bytes / 1024;
    if (k > 9999) return Format("%04" PRId64 " MB", k / 1024);
    return Format("%04" PRId64 " KB", k);
}

std::string StatsTicker::FormatSpeed(std::int64_t bytes, int seconds) {
    if (seconds <= 0) seconds = 1;
    const std::int64_t v = bytes / seconds;
    if (v > 99999) return Format("%05" PRId64 "KB/S", bytes / 1024 / seconds);
    return Format("%05" PRId64 " B/S", v);
}

std::string StatsTicker::FormatRemaining(int found, int fetched, int seconds) {
    if (fetched == 0) return {};
    // Widened: elements left times seconds passes 32 bits on a long download of a big site.
    std::int64_t r =
        (static_cast<std::int64_t>(found) - fetched) * seconds / static_cast<std::int64_t>(fetched);
    if (r < 0) r = 0;
    return Format("%02" PRId64 ":%02" PRId64 ":%02" PRId64 " ", r / 3600, (r / 60) % 60, r % 60);
}

std::string StatsTicker::RenderingText(int pages) {
    return "Rendering " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

std::string StatsTicker::RenderFoundText(int count) {
    return std::to_string(count) + (count == 1 ? " address" : " addresses") +
           " found by running scripts";
}
