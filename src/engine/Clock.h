// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

// Waits and "now" that rules depend on (worker start spacing, the idle poll, element times) go
// through this clock so tests can drive them. The default is the real clock.
class Clock {
  public:
    virtual ~Clock() = default;
    // Seconds since 1 January 1970, UTC.
    virtual std::int64_t Now() = 0;
    virtual void SleepFor(std::chrono::milliseconds duration) = 0;
    // A steady count for spacing and back-off; the default is the steady clock's.
    virtual std::chrono::milliseconds Monotonic();
};

Clock& CurrentClock();
// Replaces the clock for the whole process; nullptr restores the real one. Tests only.
void SetClock(Clock* clock);
