// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

// SIGINT and SIGTERM for the CLI's main loop. The handler only counts the signal, keeps its
// number and writes a byte to a pipe, so a wait of the main loop wakes at once.
class StopSignal {
  public:
    // Installs the handlers (and ignores SIGPIPE, so a closed output is an error, not an end).
    static bool Install();
    // Signals received since Install.
    static int Count();
    // The number of the last signal received, 0 when none.
    static int LastSignal();
    // Waits until a signal arrives or timeout passes.
    static void Wait(std::chrono::milliseconds timeout);
};
