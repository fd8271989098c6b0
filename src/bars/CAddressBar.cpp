// SPDX-License-Identifier: MIT
#include "bars/CAddressBar.h"

#include <QAction>
#include <QLineEdit>

// Builds a toolbar around one fixed-width line edit. Load then fills it in resource order and tags
// each action with a command id, so the base class's lookups find the edit as well as the buttons.
CAddressBar::CAddressBar(QWidget* parent)
    : CToolBarEx(QStringLiteral("Address"), parent), m_wndAddress(new QLineEdit(this)) {
    m_wndAddress->setObjectName(QStringLiteral("1009"));
    m_wndAddress->setFixedWidth(kAddressWidth);
}

void CAddressBar::Load(QAction* download, int placeId, int downloadId, const int* blankIds,
                       int blankCount) {
    // Resource order: blank, the edit's place, the other blanks, "Site Download".
    auto blank = [this](int id) {
        auto* action = new QAction(this);
        action->setEnabled(false);  // no handler
        AddButton(action, id);
    };
    if (blankCount > 0) blank(blankIds[0]);
    QAction* place = addWidget(m_wndAddress);
    // addWidget bypasses AddButton, so the id is set here, under the same property name that
    // CToolBarEx reads.
    place->setProperty("commandId", placeId);
    for (int i = 1; i < blankCount; ++i) blank(blankIds[i]);
    AddButton(download, downloadId);
}
