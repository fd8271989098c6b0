// SPDX-License-Identifier: MIT
// The main window's toolbars: fitting them to the window's width, and keeping where they
// are docked across runs.
#include <QResizeEvent>
#include <QSettings>

#include "app/CMainFrame.h"
#include "bars/CAddressBar.h"
#include "bars/CToolBarEx.h"

namespace {

const char* const kBarStateKey = "Bars/State";
constexpr int kBarStateVersion = 1;
// What the bar area keeps around the bars of a row.
constexpr int kRowSlack = 8;

}  // namespace

void CMainFrame::SaveBarState() const {
    QSettings().setValue(QString::fromUtf8(kBarStateKey), saveState(kBarStateVersion));
}

void CMainFrame::LoadBarState() {
    const QByteArray state = QSettings().value(QString::fromUtf8(kBarStateKey)).toByteArray();
    if (!state.isEmpty()) restoreState(state, kBarStateVersion);
    m_addressBarWrapped = false;
    FitBars();
}

void CMainFrame::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    FitBars();
}

void CMainFrame::FitBars() {
    if (m_wndToolBar == nullptr || m_wndAddressBar == nullptr) return;
    // Only the bars' own arrangement is fitted: both docked at the top, the address bar
    // after the standard bar. Wherever the user put them, they stay.
    if (toolBarArea(m_wndToolBar) != Qt::TopToolBarArea ||
        toolBarArea(m_wndAddressBar) != Qt::TopToolBarArea || m_wndToolBar->isFloating() ||
        m_wndAddressBar->isFloating())
        return;
    if (!m_addressBarWrapped && m_wndAddressBar->y() != m_wndToolBar->y() &&
        m_wndAddressBar->isVisible() && m_wndToolBar->isVisible())
        return;  // a row of its own by the user's choice
    const int available = width() - kRowSlack;
    const int withoutBox = m_wndAddressBar->sizeHint().width() - m_wndAddressBar->AddressWidth();
    const int beside = m_wndToolBar->isVisible() ? m_wndToolBar->sizeHint().width() : 0;
    int box = available - beside - withoutBox;
    const bool wrap = box < CAddressBar::kMinAddressWidth;
    if (wrap) box = available - withoutBox;
    m_wndAddressBar->SetAddressWidth(box);
    if (wrap == m_addressBarWrapped) return;
    if (wrap)
        insertToolBarBreak(m_wndAddressBar);
    else
        removeToolBarBreak(m_wndAddressBar);
    m_addressBarWrapped = wrap;
}
