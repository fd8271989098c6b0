// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/WorkSignal.h"
#include "support/WaitFor.h"

namespace {

using namespace std::chrono_literals;

// One notify per round, falling before, between or after the waiters' tests and sleeps: each
// waiter must return long before its timeout, whichever side wins. A lost wake-up leaves a
// waiter asleep for 30 seconds and fails the bounded wait below.
TEST(WorkSignalTest, NoWakeUpIsLostWhereverTheNotifyFalls) {
    for (int round = 0; round < 300; ++round) {
        // As a worker does, the generation is read before the waiters decide to wait.
        const std::uint64_t seen = WorkSignal::Generation();
        std::atomic<int> woke{0};
        std::thread waiters[3];
        for (auto& waiter : waiters) {
            waiter = std::thread([&] {
                WorkSignal::WaitAfter(seen, 30s);
                ++woke;
            });
        }
        for (int i = 0; i < round % 24; ++i) std::this_thread::yield();
        WorkSignal::Notify();
        const bool allWoke = testsupport::WaitFor([&] { return woke.load() == 3; });
        EXPECT_TRUE(allWoke) << "round " << round;
        for (auto& waiter : waiters) waiter.join();
        if (!allWoke) break;
    }
    EXPECT_NE(WorkSignal::Generation(), 0u);
}

}  // namespace
