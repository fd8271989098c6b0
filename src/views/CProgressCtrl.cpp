// SPDX-License-Identifier: MIT
#include "views/CProgressCtrl.h"

#include <algorithm>

CProgressCtrl::CProgressCtrl(QWidget* parent) : QProgressBar(parent) {
    setTextVisible(false);
    Show();
}

void CProgressCtrl::SetRange32(int lower, int upper) {
    m_lower = lower;
    m_upper = upper;
    m_pos = std::clamp(m_pos, m_lower, std::max(m_lower, m_upper));
    Show();
}

int CProgressCtrl::SetPos(int pos) {
    const int previous = m_pos;
    m_pos = std::clamp(pos, m_lower, std::max(m_lower, m_upper));
    Show();
    return previous;
}

int CProgressCtrl::SetStep(int step) {
    const int previous = m_step;
    m_step = step;
    return previous;
}

int CProgressCtrl::StepIt() {
    const int previous = m_pos;
    // Widened so that a huge step cannot overflow before the wrap test.
    const long long next = static_cast<long long>(m_pos) + m_step;
    m_pos = next > m_upper ? m_lower : static_cast<int>(std::max<long long>(next, m_lower));
    Show();
    return previous;
}

void CProgressCtrl::Hold(bool held) {
    m_held = held;
    if (!held && m_changed) Show();
}

void CProgressCtrl::Show() {
    m_changed = m_held;
    if (m_held) return;
    if (m_upper > m_lower) {
        setRange(m_lower, m_upper);
        setValue(m_pos);
    } else {
        // QProgressBar shows a busy animation for an empty range; ours stays empty.
        setRange(0, 1);
        setValue(0);
    }
}
