// SPDX-License-Identifier: MIT
#include "site/StatsTicker.h"

#include <cinttypes>
#include <cstdio>

#include "engine/Globals.h"
#include "site/TransferCounters.h"

namespace {

StatsTicker::State s_shared;  // the CLI's download: StatsTimerId, s_nSnapshot, s_nIdleTicks ...
bool s_bTicked = false;       // the first tick ever has taken its snapshot

template <typename... Args>
std::string Format(const char* format, Args... args) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

}  // namespace

int StatsTicker::TimerId() {
    return s_shared.timerId;
}

void StatsTicker::SetTimerId(int id) {
    s_shared.timerId = id;
}

void StatsTicker::StartDownload() {
    s_shared.seconds = 0;
}

StatsTicker::State StatsTicker::CurrentState() {
    return s_shared;
}

void StatsTicker::ResetState() {
    s_shared = State{};
    s_bTicked = false;
}

bool StatsTicker::IdleThisTick(const State& state, std::int64_t bytes,
                               const ActivityTable& activity, int workers) {
    if (bytes != state.snapshot) return false;
    int sum = 0;
    for (int i = 0; i < workers && i < kMaxWorkers; ++i) sum += activity[i].load();
    return sum == 0;
}

StatsTicker::Result StatsTicker::Tick(const TransferCounters& counters,
                                      const std::function<void()>& endOfDownload) {
    if (s_shared.timerId == 0) return {};
    if (!s_bTicked) {
        s_bTicked = true;
        s_shared.snapshot = counters.m_nBytes.load();
    }
    return TickState(s_shared, counters, ThreadActivity, WorkerCount.load(), endOfDownload);
}

StatsTicker::Result StatsTicker::Step(const TransferCounters& counters,
                                      const ActivityTable& activity, int workers) {
    // The snapshot starts from the bytes a document already had (read from its file).
    if (m_state.timerId == 0) {
        m_state.timerId = 1;
        m_state.snapshot = counters.m_nBytes.load();
    }
    return TickState(m_state, counters, activity, workers, {});
}

StatsTicker::Result StatsTicker::TickState(State& state, const TransferCounters& counters,
                                           const ActivityTable& activity, int workers,
                                           const std::function<void()>& endOfDownload) {
    Result result;
    if (state.seconds % 4 == 0) state.snapshot = counters.m_nBytes.load();
    if (state.inTimer) return result;
    state.inTimer = true;

    if (!IdleThisTick(state, counters.m_nBytes.load(), activity, workers)) {
        state.idleTicks = 0;
    } else if (++state.idleTicks > kIdleTicksLimit) {
        result.endOfDownload = true;
        if (endOfDownload) endOfDownload();
        state.idleTicks = 0;
    }

    if (state.timerId != 0) {
        Panes panes;
        const int fetched = counters.m_nFetched.load();
        panes.stored = FormatCount(fetched);
        panes.known = FormatCount(counters.m_nFound.load());
        panes.received = FormatReceived(counters.m_nBytes.load());
        ++state.seconds;
        if (fetched != 0)
            panes.remaining = FormatRemaining(counters.m_nFound.load(), fetched, state.seconds);
        panes.speed = FormatSpeed(counters.m_nBytes.load(), state.seconds);
        result.panes = std::move(panes);
    }
    state.inTimer = false;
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
