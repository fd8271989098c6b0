// SPDX-License-Identifier: MIT
#include "views/ElidedLabel.h"

#include <QPainter>

void ElidedLabel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);  // the frame alone
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin() + 1, 0, -margin() - 1, 0);
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideLeft, area.width());
    painter.setPen(palette().color(foregroundRole()));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
