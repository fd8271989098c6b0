// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

// What one transfer may take beyond the connect rules of its session: a total time from the
// request to the last byte (redirects included), and a number of body bytes after which the
// answer is cut. 0 leaves either unlimited. A transfer over either limit fails as a broken one
// does, after the bytes within the limit have been read. A transfer that moves fewer than
// minBytesPerSecond bytes a second (0 counts as one) on average over the session's low-speed
// time fails as well.
struct TransferLimits {
    long totalTimeoutMs = 0;
    std::uint64_t maxBodyBytes = 0;
    std::uint32_t minBytesPerSecond = 0;
    // Ask for compressed answers (Accept-Encoding). An answer compressed unasked is decoded
    // all the same.
    bool askCompressed = false;

    long LowSpeedLimit() const { return minBytesPerSecond > 0 ? minBytesPerSecond : 1L; }
};
