// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <atomic>
#include <mutex>

// Process-wide download state; each integer is written in single indivisible steps. Each
// document keeps its own run flag and activity table (CVandorDoc); the process-wide ones here
// serve workers that run without a document, and the totals over all documents.

// The one lock: every walk or change of an element list, directory creation, and the closing
// of a worker's connections. Never held during a transfer or a parse.
extern std::mutex ElementLock;

inline constexpr int kMaxWorkers = 16;

// 1 while any document's download runs; workers without a run flag of their own loop on it.
extern std::atomic<int> DownloadRunning;
extern std::atomic<int> LiveWorkerCount;  // workers inside their loop, of every document
extern std::atomic<int> WorkerCount;      // workers of the last start; 16 before the first
// What a worker does, as its cell of the status bar shows it.
enum class WorkerActivity : int { Idle = 0, Requesting = 1, Receiving = 2, Parsing = 3 };
// Each worker's WorkerActivity as its number; each worker writes only its own.
using ActivityTable = std::array<std::atomic<int>, kMaxWorkers>;
extern ActivityTable ThreadActivity;
extern std::atomic<int> IndexPageCounter;  // number of the next generated index name

// Copies of "TimeOut" (units of 30 ms), "Delay" (ms) and "RetryNumder" read at download start
// and used by every worker's session; 0 until the first download starts.
extern std::atomic<int> SessionTimeOut;
extern std::atomic<int> SessionDelay;
extern std::atomic<int> SessionRetries;
// The other limits of a download travel with its workers (DownloadLimits), not here.

inline void SetActivity(ActivityTable* table, int worker, WorkerActivity activity) {
    if (table != nullptr && worker >= 0 && worker < kMaxWorkers)
        (*table)[worker].store(static_cast<int>(activity));
}
