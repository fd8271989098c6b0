// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <mutex>
#include <string>

#include "engine/DownloadEvents.h"
#include "engine/Globals.h"

// One worker's row as the thread progress view keeps it: the text last sent and a bar that
// behaves like the platform's progress control (range 0 to 100 until a first range, a step
// past the upper bound starts the bar over at 0).
struct WorkerRow {
    std::string text;
    int range = 100;
    int position = 0;
    bool waiting = false;  // on a slow server, until the next text or reset
};

struct ProgressSnapshot {
    std::array<WorkerRow, kMaxWorkers> rows;
    std::string status;  // the last session status text
};

// Receiver of the workers' events for the CLI's display. The events arrive on the workers'
// threads and only copy into the state under the mutex; the main thread takes a snapshot and
// draws it.
class ProgressState final : public DownloadEvents {
  public:
    ProgressState() = default;
    ProgressState(const ProgressState&) = delete;
    ProgressState& operator=(const ProgressState&) = delete;

    void SessionStatus(const std::string& text) override;
    void ThreadRange(int worker, int range) override;
    void ThreadReset(int worker) override;
    void ThreadStep(int worker) override;
    void ThreadText(int worker, const std::string& text) override;
    void ThreadWaiting(int worker, bool waiting) override;
    void DiskFull(const std::string& message) override;

    ProgressSnapshot Snapshot() const;
    // The first disk-full message of the run, "" while there is none.
    std::string DiskFullMessage() const;

  private:
    mutable std::mutex m_mutex;
    ProgressSnapshot m_state;
    std::string m_diskFull;
};
