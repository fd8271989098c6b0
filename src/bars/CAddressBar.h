// SPDX-License-Identifier: MIT
#pragma once

#include "bars/CToolBarEx.h"

class QLineEdit;

// The address toolbar: four blank buttons, the address edit over a 400-pixel separator in
// place of button 32775, and the "Site Download" button last. In a narrow window the edit
// gives up width, down to kMinAddressWidth, before the bar has to leave its row.
class CAddressBar : public CToolBarEx {
  public:
    static constexpr int kAddressWidth = 400;
    static constexpr int kMinAddressWidth = 160;

    explicit CAddressBar(QWidget* parent = nullptr);

    // Lays the bar out: the blank buttons, the edit where placeId stands, the command last.
    // download is the main window's "Site Download" action.
    void Load(QAction* download, int placeId, int downloadId, const int* blankIds, int blankCount);
    // The width of the edit and of the separator under it, kept within its bounds.
    void SetAddressWidth(int width);
    int AddressWidth() const;
    // Along a row the box gives up width, down to its smallest, to fit into length; upright
    // the box has its smallest width.
    QSize CalcDynamicLayout(int length, Qt::Orientation orientation) override;

    QLineEdit* m_wndAddress;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void PlaceEdit();

    QWidget* m_place = nullptr;
};
