// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

// The receive budget of a whole download ("MaxKBPerSecond"): one bucket that every worker's
// transfer draws its blocks from. A worker that takes more than is in the bucket waits until
// the rate has paid for it, so busy workers share the rate by the blocks they ask for. A
// transfer held here stops reading, and libcurl pauses the connection behind it.
class RateBudget {
  public:
    // bytesPerSecond 0: no cap.
    void Reset(std::uint64_t bytesPerSecond);
    // Accounts for bytes just received and waits, on the current clock, as long as the rate
    // asks (not at all without a cap); returns early once abandon holds.
    void Take(std::uint64_t bytes, const std::atomic<bool>* abandon);

  private:
    std::mutex m_mutex;
    std::atomic<std::uint64_t> m_rate{0};
    double m_tokens = 0;  // bytes that may still be taken; below 0 a debt
    std::chrono::milliseconds m_last{0};
};
