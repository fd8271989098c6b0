// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "cli/ProgressState.h"
#include "site/StatsTicker.h"

// The figures of the statistics panes as the display shows them; before the first tick they
// are the status bar's initial texts.
struct StatsFigures {
    std::string known = "0000";
    std::string stored = "0000";
    std::string received = "0000 KB";
    std::string speed = "0000 B/S";
    std::string remaining = "--:--:--";
    int rendering = 0;  // pages in the renderer

    // Takes a tick's pane texts; the remaining time keeps its text when the tick has none.
    void Apply(const StatsTicker::Panes& panes);
};

// Rendering of the terminal display, as pure functions of what is shown.
namespace progress_render {

inline constexpr int kBarCells = 20;

// text made safe for a terminal and at most columns wide: control characters (C0, DEL, C1)
// and bytes that are no UTF-8 become '?', so no text from a server can move the cursor.
std::string TerminalText(const std::string& text, int columns);

// "[#####...............]": the position's share of the range, empty for a range of 0.
std::string Bar(const WorkerRow& row, int cells = kBarCells);

// " 3 [bar] text" for worker index 2, at most columns wide; a worker waiting on a slow server
// has kSlowServerNote after its text.
std::string WorkerLine(int index, const WorkerRow& row, int columns);
std::string StatsLine(const StatsFigures& figures, int columns);
std::string StatusLine(const std::string& status, int columns);

// One line per worker of the run (as many as fit in rows, keeping the last two lines and one
// spare for the statistics and the status), then the statistics and the status line.
// rows 0: no limit.
std::vector<std::string> RenderLines(const ProgressSnapshot& snapshot, int workers,
                                     const StatsFigures& figures, int columns, int rows);

// The bytes that replace the previousLines lines drawn last by lines, in place: cursor up,
// each line rewritten and cleared to its end, and whatever is left below cleared.
std::string Redraw(const std::vector<std::string>& lines, int previousLines);

}  // namespace progress_render
