// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "engine/Clock.h"

namespace testsupport {

// A clock standing at 0 whose sleeps return at once and are noted. Installed for the life of
// the object.
class SleepRecorder : public Clock {
  public:
    SleepRecorder() { SetClock(this); }
    ~SleepRecorder() override { SetClock(nullptr); }
    std::int64_t Now() override { return 0; }
    void SleepFor(std::chrono::milliseconds duration) override { sleeps.push_back(duration); }
    std::vector<std::chrono::milliseconds> sleeps;
};

}  // namespace testsupport
