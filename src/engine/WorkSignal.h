// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>

// Wakes idle workers as soon as there may be work: an element appended to a list, or the
// download stopped. An idle worker reads Generation() while it holds ElementLock for its walk,
// then waits; any append after its walk has changed the generation, so no wake-up is lost.
namespace WorkSignal {

std::uint64_t Generation();
void Notify();
// Returns when the generation differs from seen, or after timeout.
void WaitAfter(std::uint64_t seen, std::chrono::milliseconds timeout);

}  // namespace WorkSignal
