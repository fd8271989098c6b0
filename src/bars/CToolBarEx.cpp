// SPDX-License-Identifier: MIT
#include "bars/CToolBarEx.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "bars/CFlatButton.h"
#include "bars/CToolDockBar.h"

namespace {

const char* const kIdProperty = "commandId";

// Top row and left column in topLeft, right column and bottom row in bottomRight; the corners
// at the top right and bottom left belong to the bottom-right colour.
void Draw3dRect(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
    p.fillRect(x, y, cx - 1, 1, topLeft);
    p.fillRect(x, y, 1, cy - 1, topLeft);
    p.fillRect(x + cx - 1, y, 1, cy, bottomRight);
    p.fillRect(x, y + cy - 1, cx, 1, bottomRight);
}

}  // namespace

CToolBarEx::CToolBarEx(const QString& title, QWidget* parent)
    : QToolBar(title, parent), m_cursorPos([] { return QCursor::pos(); }) {
    setMovable(true);
    setFloatable(true);
    setAllowedAreas(Qt::AllToolBarAreas);
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    ReadColours();
    // The platform's small label font: the general font at a small pixel size, readable on
    // this platform's screens under a 16-pixel picture in a 40-pixel button.
    m_fontLabel = QApplication::font(this);
    m_fontLabel.setPixelSize(9);
    ComputeImageOffsets(m_sizeButton.isValid() ? m_sizeButton.width() : 0);
    UpdateMargins();
    connect(this, &QToolBar::orientationChanged, this, [this] { UpdateMargins(); });
}

CToolBarEx::~CToolBarEx() = default;

void CToolBarEx::UpdateMargins() {
    // Room for the gripper before the first button: a blank item of the bar's own.
    if (m_gripperSpace == nullptr) {
        m_gripperSpace = new QWidget(this);
        addWidget(m_gripperSpace);
    }
    if (orientation() == Qt::Horizontal) {
        m_gripperSpace->setMinimumHeight(0);
        m_gripperSpace->setMaximumHeight(QWIDGETSIZE_MAX);
        m_gripperSpace->setFixedWidth(kGripperSpace);
    } else {
        m_gripperSpace->setMinimumWidth(0);
        m_gripperSpace->setMaximumWidth(QWIDGETSIZE_MAX);
        m_gripperSpace->setFixedHeight(kGripperSpace);
    }
}

QRect CToolBarEx::GripperRect() const {
    return orientation() == Qt::Horizontal ? QRect(0, 0, kGripperSpace, height())
                                           : QRect(0, 0, width(), kGripperSpace);
}

QSize CToolBarEx::CalcDynamicLayout(int, Qt::Orientation orientation) {
    if (orientation != this->orientation()) setOrientation(orientation);
    return sizeHint();
}

QAction* CToolBarEx::AddButton(QAction* action, int id) {
    auto* button = new CFlatButton(this, action);
    button->setProperty(kIdProperty, id);
    button->setToolButtonStyle(toolButtonStyle());
    if (m_sizeButton.isValid()) button->setFixedSize(m_sizeButton);
    button->installEventFilter(this);
    QAction* barAction = addWidget(button);
    barAction->setProperty(kIdProperty, id);
    barAction->setIconText(action->iconText());
    m_items.push_back({id, action, button, barAction});
    m_arrButtonStates.push_back(StateWord(static_cast<int>(m_items.size()) - 1));
    connect(action, &QAction::changed, this, [this] { OnUpdateCmdUI(); });
    connect(this, &QToolBar::toolButtonStyleChanged, button, &QToolButton::setToolButtonStyle);
    return action;
}

QWidget* CToolBarEx::AddSeparator(int width, int id) {
    auto* separator = new CFlatSeparator(this, width);
    separator->installEventFilter(this);
    QAction* barAction = addWidget(separator);
    barAction->setProperty(kIdProperty, id);
    m_items.push_back({id, nullptr, separator, barAction});
    m_arrButtonStates.push_back(0);
    separator->SetOrientation(orientation());
    connect(this, &QToolBar::orientationChanged, separator, &CFlatSeparator::SetOrientation);
    return separator;
}

int CToolBarEx::CommandToIndex(int id) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].id == id) return static_cast<int>(i);
    return -1;
}

int CToolBarEx::CommandIdAt(int index) const {
    return index >= 0 && index < ItemCount() ? m_items[index].id : 0;
}

QAction* CToolBarEx::ActionOf(int id) const {
    const int index = CommandToIndex(id);
    return index < 0 ? nullptr : m_items[index].command;
}

void CToolBarEx::SetButtonText(int id, const QString& text) {
    const int index = CommandToIndex(id);
    if (index < 0 || m_items[index].command == nullptr) return;
    m_items[index].command->setIconText(text);
    m_items[index].barAction->setIconText(text);
    InvalidateButton(index);
}

QWidget* CToolBarEx::ButtonWidget(int id) const {
    const int index = CommandToIndex(id);
    return index < 0 || m_items[index].command == nullptr ? nullptr : m_items[index].widget;
}

QWidget* CToolBarEx::ItemWidget(int index) const {
    return index >= 0 && index < ItemCount() ? m_items[index].widget : nullptr;
}

int CToolBarEx::IndexOf(const QWidget* item) const {
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].widget == item) return static_cast<int>(i);
    return -1;
}

void CToolBarEx::SetSizes(const QSize& sizeButton, const QSize& sizeImage) {
    m_sizeButton = sizeButton;
    setIconSize(sizeImage);
    for (const Item& item : m_items)
        if (item.command != nullptr) item.widget->setFixedSize(sizeButton);
    ComputeImageOffsets(sizeButton.width());
}

bool CToolBarEx::HasTextLabels() const {
    return toolButtonStyle() == Qt::ToolButtonTextUnderIcon;
}

void CToolBarEx::ComputeImageOffsets(int buttonWidth) {
    const QSize image = iconSize();
    m_nImageLeft = (buttonWidth - image.width()) / 2;
    m_nImageTop = HasTextLabels() ? kTopBorder : (m_sizeButton.height() - image.height()) / 2;
}

void CToolBarEx::ReadColours() {
    const QPalette& colours = palette();
    m_clrFace = colours.color(QPalette::Button);
    m_clrHighlight = colours.color(QPalette::Light);
    m_clrShadow = colours.color(QPalette::Dark);
    m_clrLight = colours.color(QPalette::Midlight);
}

void CToolBarEx::changeEvent(QEvent* event) {
    QToolBar::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        ReadColours();
        update();
        for (const Item& item : m_items) item.widget->update();
    }
}

unsigned CToolBarEx::StateWord(int index) const {
    const Item& item = m_items[index];
    if (item.command == nullptr) return 0;
    const auto* button = static_cast<const QToolButton*>(item.widget);
    return (item.command->isEnabled() ? 1u : 0u) | (item.command->isChecked() ? 2u : 0u) |
           (button->isDown() ? 4u : 0u) | (item.command->isVisible() ? 8u : 0u);
}

void CToolBarEx::OnUpdateCmdUI() {
    for (int i = 0; i < ItemCount(); ++i) {
        const unsigned now = StateWord(i);
        if (now == m_arrButtonStates[i]) continue;
        m_arrButtonStates[i] = now;
        InvalidateButton(i);
    }
}

void CToolBarEx::InvalidateButton(int index) {
    if (index >= 0 && index < ItemCount()) m_items[index].widget->update();
}

QRect CToolBarEx::ItemRect(int index) const {
    const QWidget* widget = m_items[index].widget;
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

void CToolBarEx::PaintButton(QPainter& painter, int index) {
    if (index < 0 || index >= ItemCount() || m_items[index].command == nullptr) return;
    const Item& item = m_items[index];
    const auto* button = static_cast<const QToolButton*>(item.widget);
    const QRect rect(QPoint(0, 0), item.widget->size());
    if (HasTextLabels()) {
        ComputeImageOffsets(rect.width());
    }

    // The button is drawn into a picture of its own so that a disabled one can be embossed
    // from what was drawn.
    QImage image(rect.size(), QImage::Format_RGB32);
    QPainter p(&image);
    const bool pressed = item.command->isChecked() || button->isDown();
    const bool hot = index == m_nHotButton;
    const bool enabled = item.command->isEnabled();
    p.fillRect(rect, pressed && !hot ? m_clrLight : m_clrFace);
    if (pressed) {
        Draw3dRect(p, rect, m_clrShadow, m_clrHighlight);
        if (!hot) {
            Draw3dRect(p, rect.adjusted(1, 1, -1, -1), m_clrFace, m_clrFace);
            const QRect inner = rect.adjusted(2, 2, -2, -2);
            p.fillRect(inner, m_clrFace);
            p.fillRect(inner, QBrush(m_clrHighlight, Qt::Dense4Pattern));
        }
    } else if (hot && enabled) {
        Draw3dRect(p, rect, m_clrHighlight, m_clrShadow);
    } else if (enabled) {
        Draw3dRect(p, rect, m_clrFace, m_clrFace);
    }
    const int shift = pressed ? 1 : 0;
    const QSize imageSize = iconSize();
    const QPixmap picture = item.command->icon().pixmap(imageSize);
    p.drawPixmap(m_nImageLeft + shift, m_nImageTop + shift, picture);
    const QString label = item.command->iconText();
    if (HasTextLabels() && !label.isEmpty()) {
        p.setFont(m_fontLabel);
        p.setPen(Qt::black);
        const QRect labelRect(QPoint(3 + shift, m_nImageTop + imageSize.height() + 1 + shift),
                              QPoint(rect.width() - 3 + shift - 1, rect.height() - 3 + shift - 1));
        p.drawText(labelRect, Qt::AlignCenter | Qt::TextShowMnemonic | Qt::TextDontClip, label);
    }
    p.end();
    if (!enabled) DrawDisabledButton(image, pressed ? rect.adjusted(1, 1, -1, -1) : rect);
    painter.drawImage(0, 0, image);
}

void CToolBarEx::DrawDisabledButton(QImage& image, const QRect& rect) const {
    // Black where the pixel is neither the face nor the highlight colour.
    const QRect area = rect.intersected(image.rect());
    std::vector<bool> black(static_cast<std::size_t>(area.width()) * area.height());
    const QRgb face = m_clrFace.rgb(), highlight = m_clrHighlight.rgb();
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) {
            const QRgb pixel = image.pixel(area.x() + x, area.y() + y) | 0xFF000000u;
            black[y * area.width() + x] =
                pixel != (face | 0xFF000000u) && pixel != (highlight | 0xFF000000u);
        }
    QPainter p(&image);
    p.fillRect(area, m_clrFace);
    p.end();
    auto paint = [&](int dx, int dy, const QColor& colour) {
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x) {
                if (!black[y * area.width() + x]) continue;
                const QPoint at(area.x() + x + dx, area.y() + y + dy);
                if (area.contains(at)) image.setPixel(at, colour.rgb());
            }
    };
    paint(1, 1, m_clrHighlight);
    paint(0, 0, m_clrShadow);
}

void CToolBarEx::DrawSeparator(QPainter& painter, const QRect& rect) const {
    if (orientation() == Qt::Horizontal) {
        if (rect.width() > kWidestDrawnSeparator) return;
        const int middle = (rect.left() + rect.right() + 1) / 2;
        Draw3dRect(painter, QRect(middle - 1, rect.top(), 2, rect.height()), m_clrShadow,
                   m_clrHighlight);
    } else {
        // In a bar standing upright a separator lies across it.
        if (rect.height() > kWidestDrawnSeparator) return;
        const int middle = (rect.top() + rect.bottom() + 1) / 2;
        Draw3dRect(painter, QRect(rect.left(), middle - 1, rect.width(), 2), m_clrShadow,
                   m_clrHighlight);
    }
}

void CToolBarEx::DrawFlatGripper(QPainter& painter) const {
    if (m_bFloatingBar || allowedAreas() == Qt::NoToolBarArea) return;
    const QRect r = rect().adjusted(4, 4, -4, -4);
    if (orientation() == Qt::Horizontal) {
        const QRect bar(r.left(), r.top(), 3, r.height());
        Draw3dRect(painter, bar, m_clrHighlight, m_clrShadow);
        Draw3dRect(painter, bar.translated(3, 0), m_clrHighlight, m_clrShadow);
    } else {
        const QRect bar(r.left(), r.top(), r.width(), 3);
        Draw3dRect(painter, bar, m_clrHighlight, m_clrShadow);
        Draw3dRect(painter, bar.translated(0, 3), m_clrHighlight, m_clrShadow);
    }
}

void CToolBarEx::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_clrFace);
    DrawFlatGripper(painter);
}

void CToolBarEx::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->globalPosition().toPoint());
    QToolBar::mouseMoveEvent(event);
}

bool CToolBarEx::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove)
        OnMouseMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    return QToolBar::eventFilter(watched, event);
}

void CToolBarEx::mousePressEvent(QMouseEvent* event) {
    m_dragging = event->button() == Qt::LeftButton && m_frame != nullptr && !m_bFloatingBar &&
                 GripperRect().contains(event->position().toPoint());
    m_dragStart = event->globalPosition().toPoint();
    QToolBar::mousePressEvent(event);
}

void CToolBarEx::mouseReleaseEvent(QMouseEvent* event) {
    QToolBar::mouseReleaseEvent(event);
    if (!m_dragging) return;
    m_dragging = false;
    const QPoint at = event->globalPosition().toPoint();
    if ((at - m_dragStart).manhattanLength() < 4) return;
    // Dropped near a side the bar docks there; anywhere else it floats.
    if (!DropControlBar(m_frame, this, at)) FloatControlBar(m_frame, this, at);
}

bool CToolBarEx::event(QEvent* event) {
    // Shift+click on the bar itself does not start dragging it.
    if (event->type() == QEvent::MouseButtonPress &&
        (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ShiftModifier) != 0) {
        event->accept();
        return true;
    }
    return QToolBar::event(event);
}

void CToolBarEx::OnMouseMove(const QPoint& global) {
    QWidget* top = window();
    if (!top->isActiveWindow() || !top->isEnabled()) return;
    const int oldHot = m_nHotButton;
    m_nHotButton = -1;
    for (int i = 0; i < ItemCount(); ++i) {
        const Item& item = m_items[i];
        if (item.command == nullptr || !item.command->isEnabled()) continue;
        if (ItemRect(i).contains(global)) {
            m_nHotButton = i;
            if (i != oldHot) InvalidateButton(i);
        } else if (i == oldHot) {
            InvalidateButton(i);
        }
    }
    if (m_nHotTimer != 0) killTimer(m_nHotTimer);
    m_nHotTimer = startTimer(kHotTimerMs);
}

void CToolBarEx::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_nHotTimer) {
        QToolBar::timerEvent(event);
        return;
    }
    const QRect bar(mapToGlobal(QPoint(0, 0)), size());
    if (m_nHotButton != -1 && !bar.contains(m_cursorPos())) {
        InvalidateButton(m_nHotButton);
        m_nHotButton = -1;
    }
    if (m_nHotButton == -1) {
        killTimer(m_nHotTimer);
        m_nHotTimer = 0;
    }
}
