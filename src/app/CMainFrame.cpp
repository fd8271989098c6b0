// SPDX-License-Identifier: MIT
#include "app/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTimerEvent>

#include "ads/CAdvertBar.h"
#include "app/CMultiDocTemplate.h"
#include "app/ChangeReportDialog.h"
#include "app/Resource.h"
#include "bars/CAddressBar.h"
#include "bars/CToolBarEx.h"
#include "bars/CToolDockBar.h"
#include "site/CVandorDoc.h"
#include "site/DownloadOutcome.h"
#include "site/StatsTicker.h"
#include "views/CChildFrame.h"
#include "views/CStatusBarEx.h"
#include "views/DocumentFrame.h"
#include "views/SiteDocument.h"

namespace {

// Builds the main window and connects its bars to the documents and the running download. Two
// timers drive it: one refreshes command states every 250 ms, the other passes the transfer
// counters to StatsTicker once a second and shows the result in the status bar. StatsTicker can
// call back into EndOfDownload, which stops the running documents. OnCreate must succeed before
// the bars are usable, so the methods that touch them test for null.
const QString kAppTitle = QStringLiteral("Trawlix");
constexpr int kUiUpdateMs = 250;

}  // namespace

CMainFrame::CMainFrame() : m_mdiArea(new QMdiArea(this)) {
    setWindowTitle(kAppTitle);
    setCentralWidget(m_mdiArea);
    // The handler ignores the window passed by the signal and asks the MDI area for the current
    // one.
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { OnActiveWindowChanged(); });
}

TransferCounters& CMainFrame::Counters() {
    SiteDocument* doc = ActiveDocument();
    return doc != nullptr ? doc->Services().Counters() : m_counters;
}

// StopStatsTimer also clears the id kept in StatsTicker, which would otherwise outlive this window
// and keep a later StartStatsTimer from starting a timer.
CMainFrame::~CMainFrame() {
    StopStatsTimer();
    if (m_uiTimer != 0) killTimer(m_uiTimer);
}

bool CMainFrame::OnCreate() {
    CreateActions();
    if (!CreateAdvertBar()) return false;
    CreateToolBars();
    if (!CreateStatusBar()) return false;
    BuildMenus();
    m_uiTimer = startTimer(kUiUpdateMs);
    OnActiveWindowChanged();
    return true;
}

bool CMainFrame::CreateAdvertBar() {
    // First among the bars, so that it spans the top above the toolbars. It is a bar of its
    // own, not the status bar: View > Status Bar acts on the status bar only.
    m_wndAdvertBar = new CAdvertBar();
    if (!m_wndAdvertBar->Create(this, 468, 62, 264, 1, 2)) {
        delete m_wndAdvertBar;
        m_wndAdvertBar = nullptr;
        return false;
    }
    return true;
}

void CMainFrame::CreateToolBars() {
    m_wndToolBar = new CToolBarEx(QStringLiteral("Standard"), this);
    m_wndToolBar->setObjectName(QStringLiteral("toolbar%1").arg(res::IDR_MAINTOOLBAR));
    m_wndToolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_wndToolBar->AddButton(Action(res::ID_FILE_NEW), res::ID_FILE_NEW);
    m_wndToolBar->AddButton(Action(res::ID_FILE_OPEN), res::ID_FILE_OPEN);
    m_wndToolBar->AddButton(Action(res::ID_FILE_SAVE), res::ID_FILE_SAVE);
    m_wndToolBar->SetButtonText(res::ID_FILE_NEW, QStringLiteral("New"));
    m_wndToolBar->SetButtonText(res::ID_FILE_OPEN, QStringLiteral("&Open"));
    m_wndToolBar->SetButtonText(res::ID_FILE_SAVE, QStringLiteral("Save"));
    m_wndToolBar->SetSizes(QSize(42, 40), QSize(16, 15));

    m_wndAddressBar = new CAddressBar(this);
    m_wndAddressBar->setObjectName(QStringLiteral("toolbar%1").arg(res::IDR_ADDRESSBAR));
    m_wndAddressBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const int blanks[] = {res::ID_BLANK_2, res::ID_BLANK_3, res::ID_BLANK_1, res::ID_BLANK_4};
    m_wndAddressBar->Load(Action(res::ID_SITE_DOWNLOAD), res::ID_ADDRESS_PLACE,
                          res::ID_SITE_DOWNLOAD, blanks, 4);
    m_wndAddressBar->SetSizes(QSize(42, 40), QSize(16, 17));
    // What the edit shows belongs to the active document; Enter starts its download.
    connect(AddressEdit(), &QLineEdit::textChanged, this, [this](const QString& text) {
        if (SiteDocument* doc = ActiveDocument(); doc != nullptr && doc == m_shownDoc)
            doc->Services().KeepAddressText(text.toStdString());
    });
    connect(AddressEdit(), &QLineEdit::returnPressed, this, [this] {
        SiteDocument* doc = ActiveDocument();
        QAction* download = Action(res::ID_SITE_DOWNLOAD);
        if (doc != nullptr && !doc->Doc().IsRunning() && download->isEnabled()) download->trigger();
    });
    // Both bars dock on every side; the address bar starts beside the main toolbar, in the
    // same row.
    EnableToolDocking(this, Qt::AllToolBarAreas);
    CToolDockBar* top = ToolDockBarOf(this, Qt::TopToolBarArea);
    top->DockControlBar(m_wndToolBar, 0);
    top->DockControlBar(m_wndAddressBar, 0);
}

bool CMainFrame::CreateStatusBar() {
    m_wndStatusBar = new CStatusBarEx(this);
    const auto& ids = CStatusBarEx::kStatusIndicators;
    if (!m_wndStatusBar->CreateBar(this, ids.data(), static_cast<int>(ids.size()),
                                   CStatusBarEx::SBPS_STRETCH)) {
        // Resetting the pointer matters as much as the delete, because the other methods take null
        // to mean that there is no status bar.
        delete m_wndStatusBar;
        m_wndStatusBar = nullptr;
        return false;
    }
    // Panes 1 to 5 hold the statistics and pane 6 the worker cells; pane 0, with the session text,
    // keeps the flags CreateBar gave it.
    for (int i = 1; i <= 5; ++i) {
        m_wndStatusBar->GetPane(i)->SetFlags(CStatusBarEx::kCentredText);
        m_wndStatusBar->update();
    }
    m_wndStatusBar->GetPane(6)->SetFlags(CStatusBarEx::kWorkerCells);
    m_wndStatusBar->update();
    setStatusBar(m_wndStatusBar);
    return true;
}

QLineEdit* CMainFrame::AddressEdit() const {
    return m_wndAddressBar != nullptr ? m_wndAddressBar->m_wndAddress : nullptr;
}

CChildFrame* CMainFrame::ActiveChild() const {
    // The current window stays current while the main window itself is inactive.
    auto* child = dynamic_cast<CChildFrame*>(m_mdiArea->currentSubWindow());
    // A child window without a document counts as no active child, so callers can use Document()
    // on the result without another test.
    return child != nullptr && child->Document() != nullptr ? child : nullptr;
}

SiteDocument* CMainFrame::ActiveDocument() const {
    CChildFrame* child = ActiveChild();
    return child != nullptr ? child->Document() : nullptr;
}

void CMainFrame::OnActiveWindowChanged() {
    if (!m_actions.empty()) ShowMenu(ActiveChild() != nullptr);
    ShowDocumentPanes(ActiveDocument());
    UpdateFrameTitle();
    UpdateCommandUi();
}

void CMainFrame::ShowDocumentPanes(SiteDocument* doc) {
    const bool switched = doc != m_shownDoc;
    m_shownDoc = doc;
    if (doc == nullptr) {
        if (switched && m_wndStatusBar != nullptr) m_wndStatusBar->SetActivitySource(nullptr, 0);
        return;
    }
    ShowAddress(*doc);
    if (m_wndStatusBar == nullptr || !switched) return;
    m_wndStatusBar->SetActivitySource(&doc->Doc().Activity(), doc->Doc().StartedWorkers());
    m_wndStatusBar->SetPaneText(0, QString::fromStdString(doc->Services().Message()));
    ShowCounters(doc);
}

void CMainFrame::ShowAddress(SiteDocument& doc) {
    QLineEdit* edit = AddressEdit();
    if (edit == nullptr) return;
    const QString address = QString::fromStdString(doc.Services().AddressText());
    if (edit->text() != address) edit->setText(address);
}

void CMainFrame::ShowCounters(SiteDocument* doc) {
    if (m_wndStatusBar == nullptr || doc == nullptr) return;
    const TransferCounters& counters = doc->Services().Counters();
    m_wndStatusBar->SetPaneText(
        1, QString::fromStdString(StatsTicker::FormatCount(counters.m_nFound)));
    m_wndStatusBar->SetPaneText(
        2, QString::fromStdString(StatsTicker::FormatCount(counters.m_nFetched)));
    m_wndStatusBar->SetPaneText(
        3, QString::fromStdString(StatsTicker::FormatReceived(counters.m_nBytes)));
}

void CMainFrame::OnDocumentChanged(SiteDocument* doc) {
    if (doc != ActiveDocument()) return;
    ShowAddress(*doc);
    if (m_wndStatusBar != nullptr)
        m_wndStatusBar->SetPaneText(0, QString::fromStdString(doc->Services().Message()));
}

void CMainFrame::UpdateFrameTitle() {
    CChildFrame* child = ActiveChild();
    // A maximised document window adds " - [its title]" to the main window's title itself.
    if (child == nullptr || child->isMaximized())
        setWindowTitle(kAppTitle);
    else
        setWindowTitle(kAppTitle + QStringLiteral(" - ") + child->Document()->Title());
}

std::string CMainFrame::AddressText() {
    return AddressEdit() != nullptr ? AddressEdit()->text().toStdString() : std::string();
}

void CMainFrame::SetAddressText(const std::string& text) {
    // The edit hands what it shows to the active document.
    if (AddressEdit() != nullptr) AddressEdit()->setText(QString::fromStdString(text));
}

void CMainFrame::SavePane(int pane) {
    if (m_wndStatusBar != nullptr) m_wndStatusBar->SavePane(pane);
}

void CMainFrame::RestorePane(int pane) {
    if (m_wndStatusBar != nullptr) m_wndStatusBar->RestorePane(pane);
}

void CMainFrame::StartStatsTimer() {
    // The id in StatsTicker, not the member, decides whether the timer runs, so a second call
    // while it is set starts no second timer.
    if (StatsTicker::TimerId() != 0) return;
    m_statsTimer = startTimer(1000);
    StatsTicker::SetTimerId(m_statsTimer);
}

void CMainFrame::StopStatsTimer() {
    // The tick serves every running document: it stops with the last of them.
    if (StatsTicker::TimerId() == 0 || AnyDocumentRunning()) return;
    if (m_statsTimer != 0) killTimer(m_statsTimer);
    m_statsTimer = 0;
    StatsTicker::SetTimerId(0);
}

void CMainFrame::ShowMessage(const std::string& text) {
    // While the main window is hidden the box gets no parent and stands as a window of its own.
    QMessageBox box(QMessageBox::Warning, kAppTitle, QString::fromStdString(text), QMessageBox::Ok,
                    isVisible() ? this : nullptr);
    box.exec();
}

void CMainFrame::ShowRendering() {
    if (m_template == nullptr) return;
    for (const auto& doc : m_template->Documents()) {
        const int pages = doc->Doc().RenderingPages();
        // Why rendering stopped outweighs the count: the copy goes on, and the user should
        // know.
        if (std::string message = doc->Doc().TakeRenderMessage(); !message.empty())
            doc->Services().SetMessage(message);
        else if (pages > 0)
            doc->Services().SetMessage(StatsTicker::RenderingText(pages));
    }
}

void CMainFrame::StopCappedDocuments() {
    if (m_template == nullptr) return;
    std::vector<std::pair<SiteDocument*, std::string>> capped;
    for (const auto& doc : m_template->Documents()) {
        if (!doc->Doc().IsRunning()) continue;
        if (std::string cap = doc->Doc().CapReached(); !cap.empty())
            capped.emplace_back(doc.get(), std::move(cap));
    }
    for (auto& [doc, cap] : capped) {
        doc->OnSiteDownload();
        // After the stop, which puts the message back as it was before the start.
        doc->Services().SetMessage("Download stopped: " + cap);
    }
    if (!capped.empty()) UpdateCommandUi();
}

void CMainFrame::ShowChanges(SiteDocument& doc) {
    const std::string line = ChangeReportDialog::UpdateLine(doc.Doc().m_ElemList);
    if (line.empty()) return;
    // An update's line says more than the counts: it takes the document's message pane.
    doc.Services().SetMessage(line);
    // The dialog keeps only texts and may outlive the document: a page is shown only while
    // the document is still open.
    SiteDocument* target = &doc;
    auto* dialog = new ChangeReportDialog(
        doc.Doc().m_ElemList,
        [this, target](const std::string& path) {
            if (m_template == nullptr) return;
            for (const auto& open : m_template->Documents())
                if (open.get() == target) open->Doc().ShowPage(path);
        },
        this);
    m_changeReport = dialog;
    dialog->show();
}

void CMainFrame::SetEndOfDownloadActions(std::function<void()> actions) {
    m_endActions = std::move(actions);
}

void CMainFrame::OnSessionStatus(const std::string& text) {
    if (m_wndStatusBar != nullptr) m_wndStatusBar->SetPaneText(0, QString::fromStdString(text));
}

void CMainFrame::OnDiskFull(SiteDocument& doc, const std::string& message) {
    if (!doc.Doc().IsRunning()) return;
    doc.OnSiteDownload();
    UpdateCommandUi();
    ShowMessage(message);
}

void CMainFrame::OnEditPaste() {
    QLineEdit* edit = AddressEdit();
    // The shortcut arrives whichever widget has the focus, so the test keeps a paste from changing
    // the start address while the user is elsewhere.
    if (edit != nullptr && QApplication::focusWidget() == edit) edit->paste();
}

void CMainFrame::timerEvent(QTimerEvent* event) {
    if (event->timerId() == m_statsTimer && m_statsTimer != 0)
        OnTimer();
    else if (event->timerId() == m_uiTimer) {
        EndDrainedDownloads();
        UpdateCommandUi();
    } else
        QMainWindow::timerEvent(event);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_template != nullptr && !m_template->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (m_template != nullptr) m_template->CloseAllDocuments();
    StopStatsTimer();
    event->accept();
}
