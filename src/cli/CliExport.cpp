// SPDX-License-Identifier: MIT
#include "cli/CliExport.h"

#include <chrono>

#include "cli/CliApp.h"
#include "cli/StopSignal.h"
#include "site/BrowsableExport.h"
#include "site/CVandorDoc.h"

namespace {

class TerminalProgress : public ExportProgress {
  public:
    TerminalProgress(std::FILE* out, bool display) : m_out(out), m_display(display) {}
    ~TerminalProgress() override {
        if (m_drawn) std::fputs("\n", m_out);
    }

    void ExportStep(std::size_t done, std::size_t total) override {
        if (!m_display) return;
        const auto now = std::chrono::steady_clock::now();
        // A few redraws a second are enough; the last one shows the whole count.
        if (done != total && m_drawn && now - m_last < std::chrono::milliseconds(100)) return;
        m_last = now;
        m_drawn = true;
        std::fprintf(m_out, "\rExporting: %zu of %zu files", done, total);
        std::fflush(m_out);
    }

    bool ExportCancelled() override { return StopSignal::Count() > 0; }

  private:
    std::FILE* m_out;
    bool m_display;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_last{};
};

}  // namespace

int RunExport(const CVandorDoc& doc, const std::string& folder, std::FILE* out, std::FILE* err,
              bool display) {
    const ExportSource source =
        SnapshotForExport(doc.m_ElemList, doc.m_StartAddress, doc.m_DownloadFolder);
    ExportSummary summary;
    {
        TerminalProgress progress(out, display);
        summary = ExportBrowsableCopy(source, folder, &progress);
    }
    if (summary.cancelled) {
        std::fprintf(err, "trawlix-cli: export stopped; %s was left as it was\n", folder.c_str());
        return kExitSignalBase + StopSignal::LastSignal();
    }
    if (!summary.error.empty()) {
        std::fprintf(err, "trawlix-cli: cannot export: %s\n", summary.error.c_str());
        return kExitDocument;
    }
    std::fprintf(out, "Trawlix: %s, into %s\n", ExportSummaryText(summary).c_str(), folder.c_str());
    return kExitDone;
}
