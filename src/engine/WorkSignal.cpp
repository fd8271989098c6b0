// SPDX-License-Identifier: MIT
#include "engine/WorkSignal.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::atomic<std::uint64_t> g_generation{0};
// Waiters between their count and their return. Every append notifies, almost always with
// nobody waiting, so Notify takes the mutex only when someone may be.
std::atomic<int> g_waiters{0};

}  // namespace

namespace WorkSignal {

std::uint64_t Generation() {
    return g_generation.load();
}

// All four steps are sequentially consistent. When Notify reads no waiter, its increment
// comes before the waiter's count, so the waiter's test sees the new generation and does not
// sleep. When it reads one, the waiter held the mutex from its count until it slept, so the
// empty lock below is taken only once it sleeps (or has returned), and the notify reaches it.
void Notify() {
    g_generation.fetch_add(1);
    if (g_waiters.load() == 0) return;
    { std::lock_guard lock(g_mutex); }
    g_changed.notify_all();
}

void WaitAfter(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_mutex);
    g_waiters.fetch_add(1);
    g_changed.wait_for(lock, timeout, [seen] { return g_generation.load() != seen; });
    g_waiters.fetch_sub(1);
}

}  // namespace WorkSignal
