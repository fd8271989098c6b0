// SPDX-License-Identifier: MIT
// The main window's part in the downloads of its documents: the checks before a start, the
// statistics tick of every running document, and the end of each download, by drain or by
// the minute without progress.
#include <QMessageBox>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CMultiDocTemplate.h"
#include "site/CVandorDoc.h"
#include "site/DownloadOutcome.h"
#include "site/StartChecks.h"
#include "site/StatsTicker.h"
#include "views/CStatusBarEx.h"
#include "views/DocumentFrame.h"
#include "views/SiteDocument.h"

void CMainFrame::OnSiteDownloadCommand() {
    SiteDocument* doc = ActiveDocument();
    if (doc == nullptr) return;
    CVandorDoc& site = doc->Doc();
    if (!site.IsRunning() && !CheckStart(*doc)) {
        UpdateCommandUi();
        return;
    }
    doc->OnSiteDownload();
    if (StatusBar() != nullptr)
        StatusBar()->SetActivitySource(&site.Activity(), site.StartedWorkers());
    UpdateCommandUi();
}

bool CMainFrame::CheckStart(SiteDocument& doc) {
    CVandorDoc& site = doc.Doc();
    if (site.NothingLeftToDo()) {
        // Elements done in a run are not taken again in it: only an update brings them back.
        const auto answer = QMessageBox::question(
            isVisible() ? this : nullptr, QStringLiteral("Trawlix"),
            QStringLiteral("Every element of this site has been processed: nothing is left to do."
                           "\nBring the copy up to date?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
        if (answer != QMessageBox::Yes) return false;
        site.ReopenForUpdate();
    }
    // With fewer than two elements the start address is what worker 0 fetches.
    if (site.m_ElemList.size() < 2) {
        const std::string address = doc.Services().AddressText();
        if (const std::string problem = StartAddressProblem(address); !problem.empty()) {
            ShowMessage("The address is not valid: " + problem + ".");
            return false;
        }
    }
    if (const std::string problem = DownloadFolderProblem(CVandorDoc::ReadDownloadFolder());
        !problem.empty()) {
        ShowMessage("The folder cannot be written: " + problem + ".");
        return false;
    }
    return true;
}

bool CMainFrame::AnyDocumentRunning() const {
    if (m_template == nullptr) return false;
    for (const auto& doc : m_template->Documents())
        if (doc->Doc().IsRunning()) return true;
    return false;
}

void CMainFrame::OnTimer() {
    if (StatsTicker::TimerId() == 0 || m_template == nullptr) return;
    StopCappedDocuments();
    ShowRendering();
    SiteDocument* active = ActiveDocument();
    std::vector<SiteDocument*> ended;
    for (const auto& doc : m_template->Documents()) {
        CVandorDoc& site = doc->Doc();
        if (!site.IsRunning()) continue;
        const StatsTicker::Result result =
            site.Stats().Step(doc->Services().Counters(), site.Activity(), site.StartedWorkers());
        if (result.endOfDownload) ended.push_back(doc.get());
        if (doc.get() != active || !result.panes || m_wndStatusBar == nullptr) continue;
        const StatsTicker::Panes& panes = *result.panes;
        m_wndStatusBar->SetPaneText(2, QString::fromStdString(panes.stored));
        m_wndStatusBar->SetPaneText(1, QString::fromStdString(panes.known));
        m_wndStatusBar->SetPaneText(3, QString::fromStdString(panes.received));
        if (panes.remaining)
            m_wndStatusBar->SetPaneText(5, QString::fromStdString(*panes.remaining));
        m_wndStatusBar->SetPaneText(4, QString::fromStdString(panes.speed));
    }
    for (SiteDocument* doc : ended) EndDocument(*doc);
}

void CMainFrame::EndDrainedDownloads() {
    if (m_template == nullptr) return;
    std::vector<SiteDocument*> drained;
    for (const auto& doc : m_template->Documents())
        // A start without workers drains nothing: it ends by the minute without progress.
        if (doc->Doc().IsRunning() && doc->Doc().StartedWorkers() > 0 && doc->Doc().IsDrained())
            drained.push_back(doc.get());
    for (SiteDocument* doc : drained) EndDocument(*doc);
}

void CMainFrame::FinishDocument(SiteDocument& doc) {
    CVandorDoc& site = doc.Doc();
    if (site.IsRunning()) doc.OnSiteDownload();
    const DownloadOutcome outcome = site.CountOutcome();
    std::string message = DescribeOutcome(outcome);
    if (site.RenderMode() > 0) {
        message +=
            ", " + StatsTicker::RenderFoundText(doc.Services().Counters().m_nRenderFound.load());
        // The end message replaces whatever the pane said: a stop of rendering, told moments
        // before or not at all, is told again here.
        if (const std::string stopped = site.RenderStopMessage(); !stopped.empty())
            message += ". " + stopped;
    }
    doc.Services().SetMessage(message);
    ShowChanges(doc);
    if (&doc == ActiveDocument()) ShowCounters(&doc);
}

void CMainFrame::EndDocument(SiteDocument& doc) {
    FinishDocument(doc);
    CVandorDoc& site = doc.Doc();
    std::string failure;
    if (site.CountOutcome().stored == 0) {
        failure = site.StartFailure();
        // A start address that gave nothing leaves no empty folders behind.
        site.RemoveEmptyFolders();
    }
    const bool last = !AnyDocumentRunning();
    if (last) StopStatsTimer();
    UpdateCommandUi();
    if (!failure.empty()) ShowMessage(failure);
    if (last && m_endActions) m_endActions();
}

void CMainFrame::EndOfDownload() {
    if (m_template != nullptr) {
        // Copied: stopping a document changes nothing in the list, but be safe against it.
        std::vector<SiteDocument*> running;
        for (const auto& doc : m_template->Documents())
            if (doc->Doc().IsRunning()) running.push_back(doc.get());
        for (SiteDocument* doc : running) FinishDocument(*doc);
    }
    StopStatsTimer();
    UpdateCommandUi();
    if (m_endActions) m_endActions();
}
