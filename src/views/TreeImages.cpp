// SPDX-License-Identifier: MIT
#include "views/TreeImages.h"

#include <QPainter>
#include <QPainterPath>

namespace TreeImages {
namespace {

// Draws the tree's pictures in code, so no image files are needed. Image picks the drawing for an
// index, Pixmap converts it for use in an icon and Strip puts the kCount pictures side by side.
// The coordinates are fixed pixels and do not scale with kSize.
const QColor kOutline(96, 64, 0);
const QColor kYellow(255, 220, 64);
const QColor kDarkYellow(224, 176, 32);

void DrawClosedFolder(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(kDarkYellow);
    p.drawRect(1, 3, 6, 2);  // tab
    p.setBrush(kYellow);
    // With a pen, drawRect reaches one pixel further than its size: this one spans columns 1 to 14
    // and rows 4 to 13. Drawn after the tab, it covers the tab's lower part.
    p.drawRect(1, 4, 13, 9);
}

void DrawOpenFolder(QPainter& p) {
    p.setPen(kOutline);
    p.setBrush(kDarkYellow);
    p.drawRect(1, 3, 6, 2);
    p.drawRect(1, 4, 12, 9);  // back of the folder
    p.setBrush(kYellow);
    QPolygon front;
    front << QPoint(1, 13) << QPoint(4, 7) << QPoint(15, 7) << QPoint(12, 13);
    p.drawPolygon(front);
}

void DrawPage(QPainter& p) {
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    QPolygon sheet;
    sheet << QPoint(3, 1) << QPoint(10, 1) << QPoint(13, 4) << QPoint(13, 14) << QPoint(3, 14);
    p.drawPolygon(sheet);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
    p.setPen(QColor(64, 64, 160));
    for (int y = 6; y <= 12; y += 2) p.drawLine(5, y, 11, y);
}

void DrawStopSign(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 0, 0));
    p.setBrush(QColor(255, 0, 0));
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 0));
    // Without a pen the bar fills exactly 10 by 3 pixels, columns 3 to 12 and rows 7 to 9.
    p.drawRect(3, 7, 10, 3);
}

}  // namespace

QImage Image(int index) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    // A new QImage has undefined content, and an unknown index leaves this fill as the whole
    // result.
    image.fill(Qt::transparent);
    QPainter p(&image);
    switch (index) {
        case kOpenFolder:
            DrawOpenFolder(p);
            break;
        case kClosedFolder:
            DrawClosedFolder(p);
            break;
        case kStoredPage:
            DrawPage(p);
            break;
        case kNotStored:
            DrawStopSign(p);
            break;
        default:
            break;
    }
    return image;
}

QPixmap Pixmap(int index) {
    return QPixmap::fromImage(Image(index));
}

QImage Strip() {
    QImage strip(kSize * kCount, kSize, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kCount; ++i) p.drawImage(i * kSize, 0, Image(i));
    return strip;
}

}  // namespace TreeImages
