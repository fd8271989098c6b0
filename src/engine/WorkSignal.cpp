// SPDX-License-Identifier: MIT
#include "engine/WorkSignal.h"

#include <condition_variable>
#include <mutex>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
std::uint64_t g_generation = 0;

}  // namespace

namespace WorkSignal {

std::uint64_t Generation() {
    std::lock_guard lock(g_mutex);
    return g_generation;
}

void Notify() {
    {
        std::lock_guard lock(g_mutex);
        ++g_generation;
    }
    g_changed.notify_all();
}

void WaitAfter(std::uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(g_mutex);
    g_changed.wait_for(lock, timeout, [seen] { return g_generation != seen; });
}

}  // namespace WorkSignal
