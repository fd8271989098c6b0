// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/ProgressRender.h"

class CVandorDoc;
class CliFrame;
class ProgressState;

// The CLI's main loop for one download: starts the document's download, ticks the statistics
// once a second while the statistics timer runs, draws the display a few times a second, and
// ends the download when the document is drained or a stop signal arrives. Everything here
// runs on the main thread.
class CliDownload {
  public:
    enum class End {
        Drained,      // ran to its end
        Interrupted,  // stopped by a signal; the workers finished their elements
        DiskFull,     // stopped because the download folder is full
        Abandoned,    // a further signal while the workers were still finishing
        Capped,       // stopped at "MaxSiteMB" or "MaxMinutes"; CapReason() says which
    };

    // display: draw the progress display into out (a terminal). err gets the notice of a stop.
    CliDownload(CVandorDoc& doc, CliFrame& frame, const ProgressState& progress, std::FILE* out,
                std::FILE* err, bool display);
    CliDownload(const CliDownload&) = delete;
    // After Run ended with Capped: "500 MB reached" or "30 minutes reached".
    const std::string& CapReason() const { return m_capReason; }
    CliDownload& operator=(const CliDownload&) = delete;

    End Run();

  private:
    std::string m_capReason;
    void Tick();
    void Draw();
    // Runs the tick and the drawing that are due, then waits until the next is due or a
    // signal arrives.
    void Pace();

    CVandorDoc& m_doc;
    CliFrame& m_frame;
    const ProgressState& m_progress;
    std::FILE* m_out;
    std::FILE* m_err;
    bool m_display;
    StatsFigures m_figures;
    int m_drawnLines = 0;
    std::chrono::steady_clock::time_point m_nextTick;
    std::chrono::steady_clock::time_point m_nextDraw;
};
