// SPDX-License-Identifier: MIT
// The main window's commands: the actions that menus, toolbars and keys share, the two menu
// bars, the recent files and open windows in the menus, and the command states.
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <string_view>
#include <vector>

#include "ads/PagePane.h"
#include "app/BrowsableExportJob.h"
#include "app/CMainFrame.h"
#include "app/CMultiDocTemplate.h"
#include "app/LogInWindow.h"
#include "app/MenuTables.h"
#include "app/Resource.h"
#include "bars/CToolBarEx.h"
#include "site/CVandorDoc.h"
#include "views/CChildFrame.h"
#include "views/CStatusBarEx.h"
#include "views/SiteDocument.h"

namespace {

// Gives each command one QAction, held in m_actions under its id, so that both menu bars and the
// keys share one text, enabled state and check mark. CreateActions has to run before BuildMenus,
// which looks the actions up while it turns the menu tables into QMenus. ShowMenu then puts one of
// the two sets on the bar, and UpdateCommandUi renews the states before a menu opens. Recent files
// and open windows are plain entries outside m_actions: a new recent list rebuilds both sets,
// while the window list is refilled at each opening.
constexpr int kFirstMdiChild = 0xFF00;  // the entries of the open windows in the Window menu

QIcon GreenDisc() {
    QPixmap pixmap(16, 15);
    // A new QPixmap starts with undefined pixels, so without this fill the corners around the disc
    // would show garbage.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 96, 0));
    p.setBrush(QColor(0, 200, 0));
    p.drawEllipse(QRectF(1.5, 1, 12, 12));
    return QIcon(pixmap);
}

// Commands that have nothing to act on in this program yet, shown disabled.
bool AlwaysDisabled(int id) {
    switch (id) {
        case res::ID_FILE_PRINT_SETUP:
        case res::ID_FILE_PRINT:
        case res::ID_FILE_PRINT_PREVIEW:
        case res::ID_FILE_SEND_MAIL:
        case res::ID_CONTEXT_HELP:  // Shift+F1: no window offers context help
            return true;
        default:
            return false;
    }
}

bool NeedsDocument(int id) {
    switch (id) {
        case res::ID_FILE_CLOSE:
        case res::ID_FILE_SAVE:
        case res::ID_FILE_SAVE_AS:
        case res::ID_FILE_EXPORT:
        case res::ID_SITE_DOWNLOAD:
        case res::ID_CONFIGURATION:
        case res::ID_WINDOW_NEW:
        case res::ID_WINDOW_CASCADE:
        case res::ID_WINDOW_TILE_HORZ:
        case res::ID_WINDOW_ARRANGE:
        case res::ID_NEXT_PANE:
        case res::ID_PREV_PANE:
        case res::ID_HELP_FINDER:  // the help page opens in the active window's page pane
            return true;
        default:
            return false;
    }
}

}  // namespace

// The new action replaces any earlier map entry for the id, but the earlier action would live on
// as a child of the window. Callers therefore make each id only once.
QAction* CMainFrame::MakeAction(int id, const QString& text) {
    auto* action = new QAction(text, this);
    action->setProperty("commandId", id);
    if (text.contains(u'\t')) {
        // The keys after the tab belong to the menu; a button's tip names only the command.
        QString tip = text.section(u'\t', 0, 0);
        // "&Open...\tCtrl+O" is first cut to "&Open..." and ends as the tip "Open".
        tip.remove(QStringLiteral("..."));
        tip.remove(u'&');
        action->setToolTip(tip);
    }
    const QString prompt = menus::CommandPrompt(id);
    if (!prompt.isEmpty()) action->setStatusTip(prompt);
    m_actions[id] = action;
    addAction(action);  // so that its keys work whichever menu is shown
    return action;
}

void CMainFrame::CreateActions() {
    for (const auto* table : {&menus::DocumentMenu(), &menus::NoDocumentMenu()}) {
        for (const menus::Menu& menu : *table) {
            for (const menus::Item& item : menu.items) {
                if (item.id > 0 && m_actions.count(item.id) == 0)
                    MakeAction(item.id, QString::fromUtf8(item.text));
            }
        }
    }
    MakeAction(res::ID_EDIT_PASTE, QStringLiteral("&Paste"));
    MakeAction(res::ID_NEXT_PANE, QStringLiteral("Next Pane"));
    MakeAction(res::ID_PREV_PANE, QStringLiteral("Previous Pane"));
    MakeAction(res::ID_CONTEXT_HELP, QStringLiteral("What's This?"));

    std::map<int, QList<QKeySequence>> keys;
    for (const menus::Accelerator& accel : menus::AcceleratorTable())
        keys[accel.id].push_back(accel.key);
    for (auto& [id, list] : keys) {
        // Undo, cut and copy act in the widget that has the focus, as the edit does itself.
        if (QAction* action = Action(id)) action->setShortcuts(list);
    }

    Action(res::ID_FILE_NEW)->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    Action(res::ID_FILE_OPEN)->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    Action(res::ID_FILE_SAVE)->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    QAction* download = Action(res::ID_SITE_DOWNLOAD);
    download->setIcon(GreenDisc());
    download->setCheckable(true);
    Action(res::ID_VIEW_TOOLBAR)->setCheckable(true);
    Action(res::ID_VIEW_STATUS_BAR)->setCheckable(true);
    for (auto& [id, action] : m_actions)
        if (AlwaysDisabled(id)) action->setEnabled(false);

    connect(download, &QAction::triggered, this, [this] { OnSiteDownloadCommand(); });
    connect(Action(res::ID_LOG_IN), &QAction::triggered, this, [this] {
        CChildFrame* child = ActiveChild();
        if (!child || !child->Document()) return;
        LogInWindow::Open(child->Page(), child->Document()->Doc(),
                          QString::fromStdString(AddressText()), child);
    });
    connect(Action(res::ID_FILE_EXPORT), &QAction::triggered, this, [this] {
        if (SiteDocument* doc = ActiveDocument()) OnExportBrowsableCopy(this, doc->Doc());
    });
    connect(Action(res::ID_VIEW_TOOLBAR), &QAction::triggered, this,
            [this](bool on) { m_wndToolBar->setVisible(on); });
    connect(Action(res::ID_VIEW_STATUS_BAR), &QAction::triggered, this,
            [this](bool on) { m_wndStatusBar->setVisible(on); });
    connect(Action(res::ID_APP_EXIT), &QAction::triggered, this, [this] { close(); });
    connect(Action(res::ID_WINDOW_NEW), &QAction::triggered, this, [this] {
        if (SiteDocument* doc = ActiveDocument(); doc != nullptr && m_template != nullptr)
            m_template->CreateNewFrame(doc);
    });
    connect(Action(res::ID_WINDOW_CASCADE), &QAction::triggered, m_mdiArea,
            &QMdiArea::cascadeSubWindows);
    connect(Action(res::ID_WINDOW_TILE_HORZ), &QAction::triggered, this,
            [this] { OnTileHorizontal(); });
    connect(Action(res::ID_WINDOW_ARRANGE), &QAction::triggered, this,
            [this] { OnArrangeIcons(); });
    connect(Action(res::ID_EDIT_PASTE), &QAction::triggered, this, [this] { OnEditPaste(); });
    connect(Action(res::ID_HELP_FINDER), &QAction::triggered, this, [this] {
        if (CChildFrame* child = ActiveChild()) child->Page()->OnHelpFinder();
    });
    connect(Action(res::ID_NEXT_PANE), &QAction::triggered, this, [this] {
        if (CChildFrame* child = ActiveChild()) child->ActivateNextPane(false);
    });
    connect(Action(res::ID_PREV_PANE), &QAction::triggered, this, [this] {
        if (CChildFrame* child = ActiveChild()) child->ActivateNextPane(true);
    });

    // The site window's own Close, on the key desktop users know from multi-document programs;
    // it closes as the window's close button does, without asking to save.
    auto* closeWindow = new QAction(QStringLiteral("&Close"), this);
    closeWindow->setObjectName(QStringLiteral("closeSiteWindow"));
    closeWindow->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    closeWindow->setShortcutContext(Qt::WindowShortcut);
    addAction(closeWindow);
    connect(closeWindow, &QAction::triggered, m_mdiArea, &QMdiArea::closeActiveSubWindow);
}

void CMainFrame::BuildMenus() {
    for (QMenu* menu : m_noDocMenus + m_docMenus) menu->deleteLater();
    m_noDocMenus.clear();
    m_docMenus.clear();
    m_fileMenus.clear();
    auto build = [this](const std::vector<menus::Menu>& table, QList<QMenu*>& into) {
        for (const menus::Menu& def : table) {
            auto* menu = new QMenu(QString::fromUtf8(def.title), this);
            for (const menus::Item& item : def.items) {
                if (item.id == menus::kSeparator)
                    menu->addSeparator();
                else if (item.id == menus::kRecentFiles)
                    FillRecentFiles(menu);
                else
                    menu->addAction(Action(item.id));
            }
            connect(menu, &QMenu::aboutToShow, this, [this] { UpdateCommandUi(); });
            // Log In... says there why it is disabled in the simple view.
            if (def.title == std::string_view("DownLoad")) menu->setToolTipsVisible(true);
            if (def.title == std::string_view("&Window"))
                connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
            into.push_back(menu);
        }
    };
    build(menus::NoDocumentMenu(), m_noDocMenus);
    build(menus::DocumentMenu(), m_docMenus);
    m_shown.clear();
    ShowMenu(ActiveChild() != nullptr);
}

void CMainFrame::FillRecentFiles(QMenu* menu) {
    if (m_recent.isEmpty()) {
        QAction* none = menu->addAction(QStringLiteral("Recent File"));
        none->setProperty("commandId", res::ID_FILE_MRU_FILE1);
        none->setEnabled(false);
        return;
    }
    for (int i = 0; i < m_recent.size(); ++i) {
        // The path is put in last, so a "%1" within a file name is not taken for a placeholder.
        QAction* entry = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(m_recent[i]));
        entry->setProperty("commandId", res::ID_FILE_MRU_FILE1 + i);
        // The position is captured by value and stays right because every change of the list
        // rebuilds the menus. The handler is looked up at the click, so it may be set after the
        // menus were built.
        connect(entry, &QAction::triggered, this, [this, i] {
            if (m_onRecentFile) m_onRecentFile(i);
        });
    }
}

// Runs at each opening of the menu. Entries of the previous opening are known by their windowEntry
// mark, which keeps the fixed commands from being deleted; actions() returns a copy, so deleting
// within the loop does not disturb it.
void CMainFrame::FillWindowList(QMenu* menu) {
    for (QAction* action : menu->actions())
        if (action->property("windowEntry").toBool()) delete action;
    const auto windows = m_mdiArea->subWindowList();
    if (windows.isEmpty()) return;
    menu->addSeparator()->setProperty("windowEntry", true);
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow* window = windows[i];
        QAction* entry =
            menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
        entry->setProperty("windowEntry", true);
        // The third window gets the text "&3" with its title and the id 0xFF02.
        entry->setProperty("commandId", kFirstMdiChild + i);
        entry->setCheckable(true);
        entry->setChecked(window == m_mdiArea->currentSubWindow());
        connect(entry, &QAction::triggered, this,
                [this, window] { m_mdiArea->setActiveSubWindow(window); });
    }
}

// Clearing the bar takes the menus off without deleting them, since the main window is their
// parent, so the two sets can be swapped back and forth. Nothing is done when the wanted set is
// already up.
void CMainFrame::ShowMenu(bool document) {
    const QList<QMenu*>& wanted = document ? m_docMenus : m_noDocMenus;
    if (m_shown == wanted) return;
    menuBar()->clear();
    for (QMenu* menu : wanted) menuBar()->addMenu(menu);
    m_shown = wanted;
}

QList<QMenu*> CMainFrame::Menus() const {
    return m_shown;
}

// Before the actions exist the list is only stored, and the first BuildMenus picks it up. Building
// earlier would add null actions to the menus.
void CMainFrame::SetRecentFiles(const QStringList& files) {
    m_recent = files;
    if (!m_actions.empty()) BuildMenus();
}

void CMainFrame::SetOnRecentFile(std::function<void(int)> handler) {
    m_onRecentFile = std::move(handler);
}

// Gives null for an id without an action, which includes the recent-file and window entries.
QAction* CMainFrame::Action(int id) const {
    auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CMainFrame::UpdateCommandUi() {
    if (m_actions.empty()) return;
    SiteDocument* doc = ActiveDocument();
    for (auto& [id, action] : m_actions)
        if (NeedsDocument(id)) action->setEnabled(doc != nullptr);
    Action(res::ID_SITE_DOWNLOAD)->setChecked(doc != nullptr && doc->Doc().IsRunning());
    // Disabled, not hidden, in the simple view: the tip says why.
    CChildFrame* child = ActiveChild();
    const QString unavailable = LogInWindow::Unavailable(child ? child->Page() : nullptr);
    QAction* logIn = Action(res::ID_LOG_IN);
    logIn->setEnabled(doc != nullptr && unavailable.isEmpty());
    logIn->setToolTip(doc != nullptr && !unavailable.isEmpty() ? unavailable
                                                               : QStringLiteral("Log In"));
    Action(res::ID_VIEW_TOOLBAR)->setChecked(!m_wndToolBar->isHidden());
    Action(res::ID_VIEW_STATUS_BAR)->setChecked(!m_wndStatusBar->isHidden());
}

void CMainFrame::OnArrangeIcons() {
    int x = 0;
    const int bottom = m_mdiArea->viewport()->height();
    for (QMdiSubWindow* window : m_mdiArea->subWindowList()) {
        if (!window->isMinimized()) continue;
        // In a viewport 600 high, icons 30 high and 160 wide go to (0, 570), (160, 570) and so on.
        window->move(x, bottom - window->height());
        x += window->width();
    }
}

void CMainFrame::OnTileHorizontal() {
    // Windows are stacked one above the other, each the full width, the active one on top;
    // from four windows on they fill floor(sqrt(n)) such columns, the last one taking the
    // windows left over. Minimised windows keep a row of their own at the bottom.
    std::vector<QMdiSubWindow*> windows;
    int iconHeight = 0;
    const auto history = m_mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The activation history ends with the active window, so walking it backwards puts that window
    // first, at the top of the first column.
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        QMdiSubWindow* window = *it;
        if (window->isHidden()) continue;
        if (window->isMinimized())
            iconHeight = std::max(iconHeight, window->height());
        else
            windows.push_back(window);
    }
    const int n = static_cast<int>(windows.size());
    // Also guards the division below: without windows the single column would have zero rows.
    if (n == 0) return;
    const QRect area = m_mdiArea->viewport()->rect().adjusted(0, 0, 0, -iconHeight);
    int columns = 1;
    while ((columns + 1) * (columns + 1) <= n) ++columns;
    const int width = area.width() / columns;
    int next = 0;
    for (int c = 0; c < columns; ++c) {
        // Since columns squared is at most n, n / columns is at least 1 and no column is empty.
        // Ten windows give three columns of 3, 3 and 4 rows; seven give two, of 3 and 4.
        const int rows = c == columns - 1 ? n - next : n / columns;
        const int height = area.height() / rows;
        for (int r = 0; r < rows; ++r, ++next) {
            QMdiSubWindow* window = windows[next];
            // A maximised window is restored first so that it leaves that state and takes its
            // tile.
            if (window->isMaximized()) window->showNormal();
            window->setGeometry(area.x() + c * width, area.y() + r * height, width, height);
        }
    }
    // The tiles end above a band as high as the tallest icon, and the icons are now moved into it.
    if (iconHeight > 0) OnArrangeIcons();
}
