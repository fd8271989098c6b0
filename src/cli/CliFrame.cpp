// SPDX-License-Identifier: MIT
#include "cli/CliFrame.h"

#include "site/StatsTicker.h"

// Stands in for the window's timer with an id kept in StatsTicker, where 0 means stopped; the
// destructor resets it so that no timer seems to run after the frame is gone.
CliFrame::~CliFrame() {
    StopStatsTimer();
}

void CliFrame::StartStatsTimer() {
    if (StatsTicker::TimerId() == 0) StatsTicker::SetTimerId(kStatsTimerId);
}

void CliFrame::StopStatsTimer() {
    StatsTicker::SetTimerId(0);
}

bool CliFrame::StatsTimerRunning() const {
    return StatsTicker::TimerId() != 0;
}

void CliFrame::ShowMessage(const std::string& text) {
    std::fprintf(m_messages, "trawlix-cli: %s\n", text.c_str());
    std::fflush(m_messages);
}
