// SPDX-License-Identifier: MIT
#include "views/PagePlaceholder.h"

// Shows the requested target as centred, selectable text on white, and records the last request
// and the number of requests.
PagePlaceholder::PagePlaceholder(QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFrameShape(QFrame::Box);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void PagePlaceholder::NavigateTo(const std::string& target, bool localMode) {
    m_target = target;
    m_localMode = localMode;
    // Counts a repeat of the same target too.
    ++m_count;
    setText(QString::fromStdString(target));
}
