// SPDX-License-Identifier: MIT
#include "views/DocumentFrame.h"

void DocumentFrame::SetAddressText(const std::string& text) {
    m_address = text;
    Changed();
}

void DocumentFrame::SavePane(int pane) {
    if (pane == 0) m_savedMessage = m_message;
}

void DocumentFrame::RestorePane(int pane) {
    if (pane == 0) SetMessage(m_savedMessage);
}

void DocumentFrame::SetMessage(const std::string& text) {
    m_message = text;
    Changed();
}

void DocumentFrame::Changed() {
    if (m_onChange) m_onChange();
}
