// SPDX-License-Identifier: MIT
#include "bars/CMiniDockFrame.h"

#include <QEvent>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>

#include "bars/CToolBarEx.h"
#include "bars/CToolDockBar.h"

CMiniDockFrame::CMiniDockFrame(QMainWindow* frame, CToolBarEx* bar)
    : QWidget(frame, Qt::Tool | Qt::FramelessWindowHint), m_frame(frame), m_bar(bar) {
    setObjectName(QStringLiteral("float") + bar->objectName());
    setWindowTitle(bar->windowTitle());
    bar->setParent(this);
    bar->m_bFloatingBar = true;
    bar->m_frame = frame;
    bar->setOrientation(Qt::Horizontal);
    bar->move(0, kCaptionHeight);
    bar->show();
    bar->installEventFilter(this);
    FitBar();
}

CMiniDockFrame* CMiniDockFrame::Holding(const CToolBarEx* bar) {
    return dynamic_cast<CMiniDockFrame*>(bar->parentWidget());
}

void CMiniDockFrame::FitBar() {
    const QSize size = m_bar->CalcDynamicLayout(-1, Qt::Horizontal);
    m_bar->setGeometry(0, kCaptionHeight, size.width(), size.height());
    setFixedSize(size.width(), size.height() + kCaptionHeight);
}

bool CMiniDockFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_bar && event->type() == QEvent::LayoutRequest) FitBar();
    return QWidget::eventFilter(watched, event);
}

void CMiniDockFrame::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    const QRect caption(0, 0, width(), kCaptionHeight);
    painter.fillRect(caption, colours.color(QPalette::Highlight));
    painter.setPen(colours.color(QPalette::HighlightedText));
    QFont font = painter.font();
    font.setPixelSize(kCaptionHeight - 4);
    painter.setFont(font);
    painter.drawText(caption.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     windowTitle());
}

void CMiniDockFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    m_dragging = true;
    m_grab = event->globalPosition().toPoint() - pos();
}

void CMiniDockFrame::mouseMoveEvent(QMouseEvent* event) {
    if (m_dragging) move(event->globalPosition().toPoint() - m_grab);
}

void CMiniDockFrame::mouseReleaseEvent(QMouseEvent* event) {
    if (!m_dragging) return;
    m_dragging = false;
    // Over a side of the frame the bar docks there; elsewhere it floats on where it was left.
    DropControlBar(m_frame, m_bar, event->globalPosition().toPoint());
}

void CMiniDockFrame::mouseDoubleClickEvent(QMouseEvent*) {
    m_dragging = false;
    if (CToolDockBar* top = ToolDockBarOf(m_frame, Qt::TopToolBarArea)) top->DockControlBar(m_bar);
}
