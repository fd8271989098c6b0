// SPDX-License-Identifier: MIT
#include "views/CStatusPane.h"

// Gives a pane its default look and turns its format bits into a Qt alignment. Reset overwrites
// each field, so a pane used before keeps nothing; halving the background channels gives a
// background of grey 240 a disabled text of grey 120.
void CStatusPane::Reset(const QPalette& palette, const QFont& font) {
    m_crBackEnabled = palette.color(QPalette::Active, QPalette::Window);
    m_crBackDisabled = m_crBackEnabled;
    m_crTextEnabled = palette.color(QPalette::Active, QPalette::WindowText);
    m_crTextDisabled = QColor(m_crBackEnabled.red() >> 1, m_crBackEnabled.green() >> 1,
                              m_crBackEnabled.blue() >> 1);
    m_strTextDisabled.clear();
    m_strTextEnabled.clear();
    m_font = font;
    m_dwFlags = kDefaultFlags;
    m_nReserved1 = 0;
    m_nReserved2 = 0;
}

Qt::Alignment CStatusPane::Alignment() const {
    const std::uint32_t format = TextFormat();
    Qt::Alignment align = (format & DT_CENTER)  ? Qt::AlignHCenter
                          : (format & DT_RIGHT) ? Qt::AlignRight
                                                : Qt::AlignLeft;
    // Vertical bits count only with DT_SINGLELINE: 0x25 centres both ways, while 0x5 centres
    // across and stays at the top.
    if ((format & DT_SINGLELINE) != 0 && (format & DT_VCENTER) != 0)
        align |= Qt::AlignVCenter;
    else if ((format & DT_SINGLELINE) != 0 && (format & DT_BOTTOM) != 0)
        align |= Qt::AlignBottom;
    else
        align |= Qt::AlignTop;
    return align;
}
