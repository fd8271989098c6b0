// SPDX-License-Identifier: MIT
#include "engine/Clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace {

// Supplies time and sleeping through one process-wide, replaceable clock. The pointer is atomic,
// so threads can fetch it during a swap, but a replacement is not owned and must outlive its use.
class RealClock final : public Clock {
  public:
    std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    void SleepFor(std::chrono::milliseconds duration) override {
        std::this_thread::sleep_for(duration);
    }
};

RealClock g_realClock;
std::atomic<Clock*> g_clock{&g_realClock};

}  // namespace

std::chrono::milliseconds Clock::Monotonic() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

Clock& CurrentClock() {
    return *g_clock.load();
}

void SetClock(Clock* clock) {
    g_clock.store(clock ? clock : &g_realClock);
}
