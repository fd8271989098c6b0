// SPDX-License-Identifier: MIT
#include "bars/CAddressBar.h"

#include <QAction>
#include <QLineEdit>
#include <algorithm>

// Builds a toolbar around one fixed-width line edit. Load then fills it in resource order and tags
// each action with a command id, so the base class's lookups find the edit as well as the buttons.
CAddressBar::CAddressBar(QWidget* parent)
    : CToolBarEx(QStringLiteral("Address"), parent), m_wndAddress(new QLineEdit(this)) {
    m_wndAddress->setObjectName(QStringLiteral("1009"));
    m_wndAddress->setFixedWidth(kAddressWidth);
}

QSize CAddressBar::CalcDynamicLayout(int length, Qt::Orientation orientation) {
    if (orientation != this->orientation()) setOrientation(orientation);
    if (orientation == Qt::Vertical) {
        SetAddressWidth(kMinAddressWidth);
        return sizeHint();
    }
    SetAddressWidth(kAddressWidth);
    const QSize natural = sizeHint();
    if (length < 0 || natural.width() <= length) return natural;
    SetAddressWidth(kAddressWidth - (natural.width() - length));
    return sizeHint();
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
    m_place = AddSeparator(kAddressWidth, placeId);
    m_wndAddress->setParent(m_place);
    m_wndAddress->show();
    for (int i = 1; i < blankCount; ++i) blank(blankIds[i]);
    AddButton(download, downloadId);
    PlaceEdit();
}

void CAddressBar::SetAddressWidth(int width) {
    width = std::clamp(width, kMinAddressWidth, kAddressWidth);
    if (m_place == nullptr || width == m_place->width()) return;
    m_place->setFixedWidth(width);
    m_wndAddress->setFixedWidth(width);
    PlaceEdit();
}

int CAddressBar::AddressWidth() const {
    return m_wndAddress->width();
}

void CAddressBar::resizeEvent(QResizeEvent* event) {
    CToolBarEx::resizeEvent(event);
    PlaceEdit();
}

void CAddressBar::PlaceEdit() {
    if (m_place == nullptr) return;
    const int height = m_wndAddress->sizeHint().height();
    m_place->setMinimumHeight(height);
    m_wndAddress->move(0, std::max(0, (m_place->height() - height) / 2));
    m_wndAddress->setFixedHeight(height);
}
