// SPDX-License-Identifier: MIT
#include "cli/CliDownload.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "cli/CliFrame.h"
#include "cli/ProgressState.h"
#include "cli/StopSignal.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "site/StatsTicker.h"

namespace {

constexpr auto kTickInterval = std::chrono::seconds(1);
constexpr auto kDrawInterval = std::chrono::milliseconds(250);
// How soon the end of a drained download is noticed; a look costs a few microseconds.
constexpr auto kPollInterval = std::chrono::milliseconds(5);

struct TerminalSize {
    int columns = 80;
    int rows = 0;
};

TerminalSize SizeOf(std::FILE* out) {
    TerminalSize size;
    winsize ws = {};
    if (::ioctl(fileno(out), TIOCGWINSZ, &ws) == 0) {
        if (ws.ws_col > 0) size.columns = ws.ws_col;
        size.rows = ws.ws_row;
    }
    return size;
}

}  // namespace

CliDownload::CliDownload(CVandorDoc& doc, CliFrame& frame, const ProgressState& progress,
                         std::FILE* out, std::FILE* err, bool display)
    : m_doc(doc),
      m_frame(frame),
      m_progress(progress),
      m_out(out),
      m_err(err),
      m_display(display) {}

CliDownload::End CliDownload::Run() {
    if (StopSignal::Count() > 0) return End::Interrupted;
    // The workers wait their turns on their own threads; a small site drained before the last
    // of them is due ends at once, and the workers still waiting never begin.
    m_doc.OnSiteDownload();
    m_nextTick = std::chrono::steady_clock::now() + kTickInterval;
    m_nextDraw = std::chrono::steady_clock::now();

    End end = End::Drained;
    for (;;) {
        if (StopSignal::Count() > 0) {
            end = End::Interrupted;
            break;
        }
        if (!m_progress.DiskFullMessage().empty()) {
            end = End::DiskFull;
            break;
        }
        if (std::string cap = m_doc.CapReached(); !cap.empty()) {
            m_capReason = std::move(cap);
            end = End::Capped;
            break;
        }
        if (m_doc.IsDrained()) break;
        // Without a worker (none could be started) no element will ever be taken: the
        // download has gone as far as it can.
        if (m_doc.LiveWorkers() == 0) break;
        Pace();
    }
    if (m_doc.IsRunning()) m_doc.OnSiteDownload();
    if (end == End::Interrupted) {
        // Said at once and whatever the display: the workers may take a while over their
        // elements, and a second signal is the only way not to wait for them.
        std::fprintf(m_err,
                     "Stopping: waiting for %d workers to finish their elements (Ctrl+C again to "
                     "abandon them)\n",
                     m_doc.WorkersInElement());
        std::fflush(m_err);
        // The display goes on below the notice instead of drawing over it.
        m_drawnLines = 0;
    }

    // The workers finish the element they are on; a further signal gives up waiting for them.
    const int signalsAtStop = StopSignal::Count();
    while (m_doc.LiveWorkers() > 0) {
        if (StopSignal::Count() > signalsAtStop) return End::Abandoned;
        Pace();
    }
    m_doc.WaitForWorkers();
    if (m_display) {
        // The last tick may be up to a second old: the counts are final now.
        const TransferCounters& counters = m_frame.Counters();
        m_figures.known = StatsTicker::FormatCount(counters.m_nFound.load());
        m_figures.stored = StatsTicker::FormatCount(counters.m_nFetched.load());
        m_figures.received = StatsTicker::FormatReceived(counters.m_nBytes.load());
        Draw();
    }
    return end;
}

void CliDownload::Pace() {
    const auto now = std::chrono::steady_clock::now();
    if (now >= m_nextTick) {
        Tick();
        m_nextTick += kTickInterval;
        if (m_nextTick <= now) m_nextTick = now + kTickInterval;
    }
    if (m_display && now >= m_nextDraw) {
        Draw();
        m_nextDraw = now + kDrawInterval;
    }
    auto due = std::min(m_nextTick, now + kPollInterval);
    if (m_display) due = std::min(due, m_nextDraw);
    StopSignal::Wait(std::chrono::duration_cast<std::chrono::milliseconds>(due - now));
}

void CliDownload::Tick() {
    m_figures.rendering = m_doc.RenderingPages();
    if (const std::string message = m_doc.TakeRenderMessage(); !message.empty())
        m_frame.ShowMessage(message);
    // The end of the download is the drained list here; the one-minute idle rule of the
    // desktop program has nothing to do.
    const auto result = StatsTicker::Tick(m_frame.Counters());
    if (result.panes) m_figures.Apply(*result.panes);
}

void CliDownload::Draw() {
    const TerminalSize size = SizeOf(m_out);
    const auto lines = progress_render::RenderLines(m_progress.Snapshot(), WorkerCount.load(),
                                                    m_figures, size.columns - 1, size.rows);
    const std::string frame = progress_render::Redraw(lines, m_drawnLines);
    std::fwrite(frame.data(), 1, frame.size(), m_out);
    std::fflush(m_out);
    m_drawnLines = static_cast<int>(lines.size());
}
