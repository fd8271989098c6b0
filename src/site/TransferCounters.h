// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>

// The three statistics counters of the main window. Workers increase them from their own
// threads through pointers; the statistics tick reads each once per use.
struct TransferCounters {
    std::atomic<int> m_nFound{0};           // elements known
    std::atomic<int> m_nFetched{0};         // elements stored
    std::atomic<std::int64_t> m_nBytes{0};  // bytes received
    std::atomic<int> m_nRenderFound{0};     // elements only the renderer found

    void Reset() {
        m_nFound = 0;
        m_nFetched = 0;
        m_nBytes = 0;
        m_nRenderFound = 0;
    }
};
