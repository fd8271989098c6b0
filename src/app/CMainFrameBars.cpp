// SPDX-License-Identifier: MIT
// Where the main window's toolbars are docked, kept across runs with the recent files.
#include <QSettings>

#include "app/CMainFrame.h"
#include "bars/CToolDockBar.h"

namespace {
const char* const kBarStateKey = "Bars/Docking";
}

void CMainFrame::SaveBarState() const {
    QSettings().setValue(QString::fromUtf8(kBarStateKey), SaveToolDockState(this));
}

void CMainFrame::LoadBarState() {
    const QString state = QSettings().value(QString::fromUtf8(kBarStateKey)).toString();
    if (!state.isEmpty()) LoadToolDockState(this, state);
}
