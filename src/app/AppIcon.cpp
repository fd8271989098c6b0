// SPDX-License-Identifier: MIT
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>

// Draws the same picture at 16, 32 and 48 pixels and puts the three pixmaps into one icon, so Qt
// can pick a fitting size.
QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Coordinates are on a 16-unit grid: at 48 pixels s is 3, so the page is 30 by 42 pixels.
        const qreal s = size / 16.0;
        p.setPen(QPen(Qt::black, s * 0.6));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(2 * s, 1 * s, 10 * s, 14 * s));
        p.setPen(QPen(QColor(0, 96, 0), s * 0.6));
        p.setBrush(QColor(0, 200, 0));
        p.drawEllipse(QRectF(7 * s, 7 * s, 8 * s, 8 * s));
        icon.addPixmap(pixmap);
    }
    return icon;
}
