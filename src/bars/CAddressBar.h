// SPDX-License-Identifier: MIT
#pragma once

#include "bars/CToolBarEx.h"

class QLineEdit;

// The address toolbar: four blank buttons, the 400-pixel address edit in place of button
// 32775, and the "Site Download" button last.
class CAddressBar : public CToolBarEx {
  public:
    static constexpr int kAddressWidth = 400;

    explicit CAddressBar(QWidget* parent = nullptr);

    // Lays the bar out: the blank buttons, the edit where placeId stands, the command last.
    // download is the main window's "Site Download" action.
    void Load(QAction* download, int placeId, int downloadId, const int* blankIds, int blankCount);

    QLineEdit* m_wndAddress;
};
