// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/Globals.h"

struct TransferCounters;

// The once-a-second statistics tick of the main window: the texts of status panes 1 to 5 and
// the detection of the end of a download after more than 60 ticks without progress.
//
// The static functions keep one process-wide state, the CLI's single download's: the snapshot
// of the byte count, the idle tick count, the seconds counted since the download started, the
// re-entry guard and the identifier of the running timer. A document of the desktop program
// keeps a state of its own and ticks it with Step. Every call is made on the user-interface
// thread; the counters and the activity tables are written by the workers and read here
// without a lock.
class StatsTicker {
  public:
    // Texts of panes 1 to 5. remaining is empty when the pane keeps its text (nothing
    // stored yet).
    struct Panes {
        std::string known;                     // pane 1
        std::string stored;                    // pane 2
        std::string received;                  // pane 3
        std::string speed;                     // pane 4
        std::optional<std::string> remaining;  // pane 5
    };
    struct Result {
        std::optional<Panes> panes;  // empty: set no pane (timer not running, or re-entered)
        bool endOfDownload = false;  // the idle rule fired during this tick
    };
    struct State {
        std::int64_t snapshot = 0;
        int idleTicks = 0;
        int seconds = 0;
        bool inTimer = false;
        int timerId = 0;
    };

    // StatsTimerId: the identifier of the running statistics timer, 0 when none runs.
    static int TimerId();
    static void SetTimerId(int id);

    // One tick. endOfDownload runs inside the tick when the idle rule fires; it is expected
    // to stop the timer (SetTimerId(0)), in which case no pane text is produced.
    static Result Tick(const TransferCounters& counters,
                       const std::function<void()>& endOfDownload = {});

    // A download starts: its seconds count from 0, so its speed and remaining time are its own.
    static void StartDownload();

    // One tick of a document's own state, with its own activity table and worker count. The
    // caller ends the download when endOfDownload is set; the panes are always produced.
    Result Step(const TransferCounters& counters, const ActivityTable& activity, int workers);
    void Restart() { m_state = State{}; }
    const State& Current() const { return m_state; }

    static State CurrentState();
    // Back to the state at program start. Tests only.
    static void ResetState();

    static constexpr int kIdleTicksLimit = 60;

    // The pane formats: element counts in 32 bits, byte counts in 64.
    static std::string FormatCount(int count);                        // "%04d"
    static std::string FormatReceived(std::int64_t bytes);            // "%04d KB" / "%04d MB"
    static std::string FormatSpeed(std::int64_t bytes, int seconds);  // "%05d B/S" / "%05dKB/S"
    static std::string RenderingText(int pages);                      // "Rendering 3 pages"
    static std::string RenderFoundText(int count);  // "312 addresses found by running scripts"
    // "%02d:%02d:%02d "; a time below zero (more stored than known) shows as 00:00:00.
    static std::string FormatRemaining(int found, int fetched, int seconds);

  private:
    static bool IdleThisTick(const State& state, std::int64_t bytes, const ActivityTable& activity,
                             int workers);
    static Result TickState(State& state, const TransferCounters& counters,
                            const ActivityTable& activity, int workers,
                            const std::function<void()>& endOfDownload);

    State m_state;
};
