// SPDX-License-Identifier: MIT
#include "bars/CFlatButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "bars/CToolBarEx.h"

CFlatButton::CFlatButton(CToolBarEx* bar, QAction* command) : QToolButton(bar), m_bar(bar) {
    setDefaultAction(command);
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
}

void CFlatButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_bar->PaintButton(painter, m_bar->IndexOf(this));
}

void CFlatButton::mousePressEvent(QMouseEvent* event) {
    m_ignoredPress = (event->modifiers() & Qt::ShiftModifier) != 0;
    if (m_ignoredPress) {
        event->accept();
        return;
    }
    QToolButton::mousePressEvent(event);
}

void CFlatButton::mouseReleaseEvent(QMouseEvent* event) {
    if (m_ignoredPress) {
        m_ignoredPress = false;
        event->accept();
        return;
    }
    QToolButton::mouseReleaseEvent(event);
}

CFlatSeparator::CFlatSeparator(CToolBarEx* bar, int width)
    : QWidget(bar), m_bar(bar), m_extent(width) {
    setFixedWidth(width);
}

void CFlatSeparator::SetOrientation(Qt::Orientation orientation) {
    if (m_extent > CToolBarEx::kWidestDrawnSeparator) return;
    if (orientation == Qt::Horizontal) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(m_extent);
    } else {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(m_extent);
    }
}

void CFlatSeparator::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    m_bar->DrawSeparator(painter, rect());
}
