// SPDX-License-Identifier: MIT
// Where the main window's toolbars are docked and where the window is, kept across runs with the
// recent files.
#include <QSettings>

#include "app/CMainFrame.h"
#include "bars/CToolDockBar.h"

namespace {
const char* const kBarStateKey = "Bars/Docking";
const char* const kPlacementKey = "MainWindow/Geometry";
}  // namespace

void CMainFrame::SaveBarState() const {
    QSettings().setValue(QString::fromUtf8(kBarStateKey), SaveToolDockState(this));
}

void CMainFrame::LoadBarState() {
    const QString state = QSettings().value(QString::fromUtf8(kBarStateKey)).toString();
    if (!state.isEmpty()) LoadToolDockState(this, state);
}

void CMainFrame::SavePlacement() const {
    QSettings().setValue(QString::fromUtf8(kPlacementKey), saveGeometry());
}

void CMainFrame::ShowAtStart() {
    const QByteArray placement = QSettings().value(QString::fromUtf8(kPlacementKey)).toByteArray();
    if (!placement.isEmpty() && restoreGeometry(placement))
        show();
    else
        showMaximized();
}
