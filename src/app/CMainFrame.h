// SPDX-License-Identifier: MIT
#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <map>
#include <string>

#include "app/ChangeReportDialog.h"
#include "site/FrameServices.h"
#include "site/TransferCounters.h"

class CAddressBar;
class CAdvertBar;
class CChildFrame;
class CMultiDocTemplate;
class CStatusBarEx;
class CToolBarEx;
class QAction;
class QLineEdit;
class QMdiArea;
class QMenu;
class SiteDocument;

// The main window: the document windows in an MDI area, the advert bar across the top, the
// main toolbar, the address toolbar with the start address, and the status bar with the
// transfer statistics, kept by the once-a-second statistics timer. Download control reaches
// it as FrameServices. User-interface thread only; the workers increase the counters from
// their own threads.
class CMainFrame : public QMainWindow, public FrameServices {
  public:
    CMainFrame();
    ~CMainFrame() override;

    // Builds bars, menus and accelerators; false when a bar could not be made.
    bool OnCreate();
    void SetTemplate(CMultiDocTemplate* docTemplate) { m_template = docTemplate; }

    // FrameServices.
    std::string AddressText() override;
    void SetAddressText(const std::string& text) override;
    // The active document's counters (a spare set while there is none).
    TransferCounters& Counters() override;
    void SavePane(int pane) override;
    void RestorePane(int pane) override;
    void StartStatsTimer() override;
    void StopStatsTimer() override;
    void ShowMessage(const std::string& text) override;

    // "Site Download" on the active document: a start is checked first (nothing left to do,
    // the address, the folder) and refused with a message.
    void OnSiteDownloadCommand();
    // One statistics tick of every running document: the active one's panes 1 to 5, and the
    // end of a download after a minute idle.
    void OnTimer();
    // Ends the running documents whose list is drained and whose workers are idle.
    void EndDrainedDownloads();
    // Stops every running document, then runs the end-of-download actions.
    void EndOfDownload();
    // Stops, as Stop does, every running document whose size or time cap is reached.
    void StopCappedDocuments();
    // "Rendering N pages" of the running documents in the message pane, or why rendering stopped.
    void ShowRendering();
    // The dialog of what the last update found, while it is open.
    ChangeReportDialog* ChangeReport() const { return m_changeReport; }
    // Stops doc's download and says in its message pane how it went; a start that stored
    // nothing is explained in a message box. The end-of-download actions run once no
    // document runs any more.
    void EndDocument(SiteDocument& doc);
    // The address or the message of doc changed: shown when doc is the active document.
    void OnDocumentChanged(SiteDocument* doc);
    // The hang-up and shutdown steps after a download ended; none until they are set.
    void SetEndOfDownloadActions(std::function<void()> actions);
    // WM_SESSION_STATUS: the text into pane 0.
    void OnSessionStatus(const std::string& text);
    // A worker of doc found the download folder full: the site is stopped and the message
    // shown, once for every worker that reports it while the site still runs.
    void OnDiskFull(SiteDocument& doc, const std::string& message);
    // Ctrl+V and Shift+Insert: pastes into the address edit only while it has the focus.
    void OnEditPaste();

    // The command of id (menus, toolbars and accelerators share it), or nullptr.
    QAction* Action(int id) const;
    // Menu 128 or 129, whichever is shown now, as the menu bar holds them.
    QList<QMenu*> Menus() const;
    // The entries of the recent-file list, most recent first, and what opening one does.
    void SetRecentFiles(const QStringList& files);
    void SetOnRecentFile(std::function<void(int)> handler);

    CChildFrame* ActiveChild() const;
    SiteDocument* ActiveDocument() const;
    // Title, menu and command states after the active window changed.
    void OnActiveWindowChanged();
    // Enabled and checked states of the commands ("Site Download" pressed while running).
    void UpdateCommandUi();
    void UpdateFrameTitle();

    QMdiArea* MdiArea() const { return m_mdiArea; }
    CAdvertBar* AdvertBar() const { return m_wndAdvertBar; }
    CStatusBarEx* StatusBar() const { return m_wndStatusBar; }
    CToolBarEx* ToolBar() const { return m_wndToolBar; }
    // Where the bars are docked, kept across runs with the recent files.
    void SaveBarState() const;
    void LoadBarState();
    // The window's size and place, kept across runs; maximised when none was kept.
    void SavePlacement() const;
    void ShowAtStart();

    CAddressBar* AddressBar() const { return m_wndAddressBar; }
    QLineEdit* AddressEdit() const;
    bool StatsTimerRunning() const { return m_statsTimer != 0; }

  protected:
    void timerEvent(QTimerEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    // After an update has ended: its counts in status pane 0 and the dialog of its changes.
    void ShowChanges(SiteDocument& doc);
    void CreateActions();
    QAction* MakeAction(int id, const QString& text);
    void BuildMenus();
    void ShowMenu(bool document);
    void FillRecentFiles(QMenu* menu);
    // The open document windows, listed at the end of the Window menu when it opens.
    void FillWindowList(QMenu* menu);
    void OnArrangeIcons();
    void OnTileHorizontal();
    bool CreateAdvertBar();
    void CreateToolBars();
    bool CreateStatusBar();
    bool AnyDocumentRunning() const;
    bool CheckStart(SiteDocument& doc);
    void FinishDocument(SiteDocument& doc);
    void ShowDocumentPanes(SiteDocument* doc);
    // doc's address in the address edit, unless it shows it already.
    void ShowAddress(SiteDocument& doc);
    // Panes 1 to 3 from doc's counters.
    void ShowCounters(SiteDocument* doc);

    TransferCounters m_counters;
    CMultiDocTemplate* m_template = nullptr;
    QMdiArea* m_mdiArea;
    CAdvertBar* m_wndAdvertBar = nullptr;
    CAddressBar* m_wndAddressBar = nullptr;
    CStatusBarEx* m_wndStatusBar = nullptr;
    CToolBarEx* m_wndToolBar = nullptr;
    std::map<int, QAction*> m_actions;
    QList<QMenu*> m_noDocMenus;
    QList<QMenu*> m_docMenus;
    QList<QMenu*> m_fileMenus;
    QList<QMenu*> m_shown;
    QStringList m_recent;
    std::function<void(int)> m_onRecentFile;
    std::function<void()> m_endActions;
    QPointer<ChangeReportDialog> m_changeReport;
    int m_statsTimer = 0;
    int m_uiTimer = 0;
    SiteDocument* m_shownDoc = nullptr;  // whose address and texts the bars show
};
