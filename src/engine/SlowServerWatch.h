// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

// Tells when a transfer is waiting on a slow server: for a few whole seconds in a row it
// brought fewer bytes (headers or body) than the slowest rate a transfer is kept going at, so
// a user can see why the worker takes long before the low-speed rule gives it up. Fed by the
// libcurl callbacks and asked by the loop that drives the transfer, on one thread.
class SlowServerWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // lowSpeedSeconds is the time after which the low-speed rule gives a transfer up; the
    // waiting shows after half of it, at most three seconds.
    void Start(std::uint32_t minBytesPerSecond, long lowSpeedSeconds, Clock::time_point now);
    void Count(std::size_t bytes) { m_bytes += bytes; }
    // The status to report: kStatusWaitingOnServer when the transfer has just become slow,
    // kStatusServerAnswering when bytes flow again after that, else 0.
    int Check(Clock::time_point now);
    bool Waiting() const { return m_waiting; }

  private:
    std::uint64_t m_minBytes = 1;
    Clock::time_point m_secondStart{};
    std::uint64_t m_bytes = 0;
    long m_noticeSeconds = 3;
    long m_slowSeconds = 0;
    bool m_waiting = false;
};
