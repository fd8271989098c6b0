// SPDX-License-Identifier: MIT
#include "views/CStatusBarEx.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimerEvent>
#include <QWindow>
#include <algorithm>

#include "engine/Globals.h"

namespace {

// Draws a status bar of panes by hand, with text panes, a pane of coloured worker cells and a size
// grip, and hands mouse events on to an owner window. CreateBar fills two parallel lists, one with
// each pane's identifier, style, width and text and one with its look; both are indexed by pane
// number. GetItemRect computes the layout from them at each call, so a change needs just a
// repaint. Painting also starts or stops the timer that keeps the worker cells current. The grip
// takes part in layout, painting and mouse handling, and disappears while the window is maximised.
constexpr int kTopBorder = 2;
constexpr int kBottomBorder = 1;
constexpr int kRightBorder = 2;
constexpr int kGap = 2;         // between two panes
constexpr int kTextMargin = 3;  // each side of a pane's text area, frame included
constexpr int kGripLines = 17;
constexpr int kGripWidth = 17;  // kept free for the grip while the window is not maximised

// The top and left edges stop one pixel short, so the top right and bottom left corners take the
// bottomRight colour.
void Draw3dRect(QPainter& dc, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
    dc.fillRect(QRect(x, y, cx - 1, 1), topLeft);
    dc.fillRect(QRect(x, y, 1, cy - 1), topLeft);
    dc.fillRect(QRect(x + cx - 1, y, 1, cy), bottomRight);
    dc.fillRect(QRect(x, y + cy - 1, cx, 1), bottomRight);
}

QColor CellColour(int activity, const QColor& before) {
    switch (activity) {
        case 0:  // idle: grey, as red would read as a fault
            return QColor(160, 160, 160);
        case 1:
            return QColor(255, 255, 0);
        case 2:
            return QColor(0, 255, 0);
        case 3:
            return QColor(0, 0, 255);
        default:
            return before;
    }
}

}  // namespace

CStatusBarEx::CStatusBarEx(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    // Qt then does not erase the background before painting, so Paint has to cover the whole bar.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);  // the owner hears of every move, not only of drags
}

CStatusBarEx::~CStatusBarEx() {
    if (m_nTimer != 0) killTimer(m_nTimer);
    m_nTimer = 0;
}

// The sample text does two jobs: it is the pane's first text, and its width becomes the pane's
// width. Returns false for an unknown identifier, which makes SetIndicatorsEx fail.
bool CStatusBarEx::IndicatorText(unsigned id, QString& text) {
    switch (id) {
        case 0:
            text.clear();
            return true;  // a separator pane
        case 59140:
        case 59146:
            text = QStringLiteral("0000");
            return true;
        case 59143:
            text = QStringLiteral("0000 KB");
            return true;
        case 59144:
            text = QStringLiteral("0000 B/S");
            return true;
        case 59145:
            text = QStringLiteral("CONNECTION STATUS");
            return true;
        case 59147:
            text = QStringLiteral("()").repeated(21);
            return true;
        default:
            return false;
    }
}

// Shows a warning and returns false if an identifier is unknown. firstStyle goes to pane 0 alone;
// its identifier and width are read first so that SetPaneInfo can write them back unchanged.
bool CStatusBarEx::CreateBar(QWidget* owner, const unsigned* ids, int count, unsigned firstStyle) {
    m_pOwner = owner;
    if (!SetIndicatorsEx(ids, count)) {
        QMessageBox::warning(owner, QApplication::applicationName(),
                             QStringLiteral("Unable to create Statusbar."), QMessageBox::Ok);
        return false;
    }
    if (count > 0) {
        unsigned id = 0, style = 0;
        int width = 0;
        GetPaneInfo(0, id, style, width);
        SetPaneInfo(0, id, firstStyle, width);
    }
    setFixedHeight(sizeHint().height());
    return true;
}

bool CStatusBarEx::SetIndicatorsEx(const unsigned* ids, int count) {
    std::vector<PaneInfo> info;
    // Measured in the font the panes draw with, which need not be the bar's own.
    const QFont paneFont = QApplication::font();
    const QFontMetrics fm(paneFont);
    for (int i = 0; i < count; ++i) {
        PaneInfo pane;
        pane.id = ids[i];
        if (!IndicatorText(pane.id, pane.text)) return false;
        pane.width = fm.horizontalAdvance(pane.text);
        // The speed pane fits seven digits and "KB/S", more than its first text shows.
        if (pane.id == 59144)
            pane.width = std::max(pane.width, fm.horizontalAdvance(QStringLiteral("0000000KB/S")));
        info.push_back(pane);
    }
    m_info = std::move(info);
    m_panes.assign(m_info.size(), CStatusPane(palette(), paneFont));
    update();
    return true;
}

void CStatusBarEx::SavePane(int index) {
    // Only the first save counts until RestorePane drops the copy, so saving twice does not
    // replace the original look with a changed one. The index must be that of an existing pane.
    if (m_saved.count(index) == 0) m_saved.emplace(index, m_panes[index]);
}

void CStatusBarEx::RestorePane(int index) {
    auto it = m_saved.find(index);
    if (it != m_saved.end()) {
        m_panes[index] = it->second;
        m_saved.erase(it);
    }
    update();
}

void CStatusBarEx::SetPaneText(int index, const QString& text, bool repaint) {
    if (index < 0 || index >= PaneCount()) return;
    // An unchanged text costs no repaint, which matters for texts set again at each tick.
    if (m_info[index].text == text) return;
    m_info[index].text = text;
    // The pane's width does not follow its text, so its own rectangle is enough to repaint.
    // Without repaint, the text appears at the next paint.
    if (repaint) update(GetItemRect(index));
}

// The index is not checked here or in GetPaneInfo and SetPaneInfo; callers pass one below
// PaneCount. The whole bar is repainted, since a change of SBPS_STRETCH moves the other panes.
void CStatusBarEx::SetPaneStyle(int index, unsigned style) {
    m_info[index].style = style;
    update();
}

void CStatusBarEx::GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const {
    id = m_info[index].id;
    style = m_info[index].style;
    width = m_info[index].width;
}

void CStatusBarEx::SetPaneInfo(int index, unsigned id, unsigned style, int width) {
    m_info[index].id = id;
    m_info[index].style = style;
    m_info[index].width = width;
    update();
}

QRect CStatusBarEx::GetItemRect(int index) const {
    if (index < 0 || index >= PaneCount()) return {};
    // Left to right; a stretching pane takes the width the others leave.
    const int top = kTopBorder;
    const int height = std::max(0, this->height() - kTopBorder - kBottomBorder);
    int fixed = 0, stretching = 0;
    for (const PaneInfo& pane : m_info) {
        if (pane.style & SBPS_STRETCH)
            ++stretching;
        else
            fixed += pane.width + 2 * kTextMargin;
    }
    // Example: a bar 400 wide, not maximised, has right = 400 - 2 - 17 = 381. With a stretching
    // pane and one of width 44, fixed is 50, the gap 2 and spare 329, so the panes cover 0 to 328
    // and 331 to 380.
    const int gaps = kGap * (PaneCount() - 1);
    const int right = width() - kRightBorder - (ParentMaximized() ? 0 : kGripWidth);
    const int spare = std::max(0, right - fixed - gaps);
    int x = 0;
    for (int i = 0; i < PaneCount(); ++i) {
        const PaneInfo& pane = m_info[i];
        // Several stretching panes share the spare width equally; a remainder of the division
        // stays free at the right.
        const int w = (pane.style & SBPS_STRETCH) ? spare / std::max(1, stretching)
                                                  : pane.width + 2 * kTextMargin;
        if (i == index) return QRect(x, top, w, height);
        x += w + kGap;
    }
    return {};
}

QSize CStatusBarEx::sizeHint() const {
    const QFontMetrics fm(QApplication::font());
    const QFontMetrics own(font());
    // SetIndicatorsEx gives the panes the application font, while the bar may have another, so the
    // taller one sets the height.
    const int text = std::max(fm.height(), own.height());
    return QSize(200, text + 2 * kTextMargin + kTopBorder + kBottomBorder);
}

QSize CStatusBarEx::minimumSizeHint() const {
    return QSize(0, sizeHint().height());
}

void CStatusBarEx::paintEvent(QPaintEvent* /*event*/) {
    // Everything is drawn off-screen first and copied in one step, so the once-a-second
    // repaint does not flicker.
    QPixmap buffer(size());
    {
        // The inner scope ends this painter before the pixmap is copied to the screen.
        QPainter dc(&buffer);
        Paint(dc);
    }
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer);
}

void CStatusBarEx::Paint(QPainter& dc) {
    const QPalette& pal = palette();
    dc.fillRect(rect(), pal.color(QPalette::Active, QPalette::Button));
    const QColor highlight = pal.color(QPalette::Active, QPalette::Light);
    const QColor shadow = pal.color(QPalette::Active, QPalette::Dark);

    bool needTimer = false;
    for (int i = 0; i < PaneCount(); ++i) {
        const QRect item = GetItemRect(i);
        const unsigned style = GetPaneStyle(i);
        // SBPS_POPOUT wins over SBPS_NOBORDERS. The raised and sunken frames differ only in
        // swapped colours.
        if (style & SBPS_POPOUT)
            Draw3dRect(dc, item, highlight, shadow);
        else if (!(style & SBPS_NOBORDERS))
            Draw3dRect(dc, item, shadow, highlight);
        // Set anew for each pane, before the fill and DrawPaneText, which both read it.
        m_bEnabled = (style & SBPS_DISABLED) == 0;
        const CStatusPane& pane = m_panes[i];
        // One pixel on each side is left for the frame, even when none is drawn.
        const QRect inner = item.adjusted(1, 1, -1, -1);
        dc.fillRect(inner, m_bEnabled ? pane.m_crBackEnabled : pane.m_crBackDisabled);
        // Undoes the clip, font and pen of this pane before the next one is drawn.
        dc.save();
        dc.setClipRect(inner);
        if (pane.IsTextPane()) {
            DrawPaneText(dc, inner, pane, i);
        } else if (pane.IsCustomPane()) {
            DrawThreadCells(dc, inner);
            needTimer = true;
        }
        dc.restore();
    }

    // The timer follows what was painted: it starts once a custom pane is drawn and stops at the
    // first paint without one.
    if (needTimer && m_nTimer == 0) {
        m_nTimer = startTimer(kRepaintMs);
    } else if (!needTimer && m_nTimer != 0) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    if (!ParentMaximized()) DrawSizeGrip(dc);
}

void CStatusBarEx::DrawPaneText(QPainter& dc, const QRect& inner, const CStatusPane& pane,
                                int index) {
    const QString& own = m_bEnabled ? pane.m_strTextEnabled : pane.m_strTextDisabled;
    // A text in the pane's look hides the one from SetPaneText for as long as it is not empty.
    const QString text = own.isEmpty() ? GetPaneText(index) : own;
    if (text.isEmpty()) return;
    dc.setFont(pane.m_font);
    dc.setPen(m_bEnabled ? pane.m_crTextEnabled : pane.m_crTextDisabled);
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.drawText(inner, static_cast<int>(pane.Alignment()), text);
}

void CStatusBarEx::DrawThreadCells(QPainter& dc, const QRect& inner) {
    // The count comes from the settings, which bound it only above: no workers, no cells.
    const ActivityTable& table = m_activity != nullptr ? *m_activity : ThreadActivity;
    const int n =
        std::min(m_activity != nullptr ? m_activityCount : WorkerCount.load(), kMaxWorkers);
    if (n <= 0) return;
    const int left = inner.left();
    const int top = inner.top();
    const int height = inner.height();
    const int w = inner.width() / n;
    for (int i = 0; i <= n; ++i) dc.fillRect(QRect(left + i * w, top, 1, height), Qt::white);
    QColor colour(160, 160, 160);
    for (int i = 0; i < n; ++i) {
        colour = CellColour(table[i].load(), colour);
        if (w > 2) dc.fillRect(QRect(left + i * w + 1, top, w - 2, height), colour);
    }
}

void CStatusBarEx::SetActivitySource(const ActivityTable* table, int count) {
    m_activity = table;
    m_activityCount = count;
    update();
}

void CStatusBarEx::DrawSizeGrip(QPainter& dc) {
    const QColor highlight = palette().color(QPalette::Active, QPalette::Light);
    const QColor shadow = palette().color(QPalette::Active, QPalette::Dark);
    const int right = width();
    const int bottom = height();
    // Each line runs from (right - i, bottom) up to (right, bottom - i), its end excluded.
    for (int i = 1; i <= kGripLines; ++i) {
        if (i % 4 == 2) continue;
        dc.setPen(i % 4 == 1 ? highlight : shadow);
        for (int k = 1; k < i; ++k) dc.drawPoint(right - i + k, bottom - k);
    }
}

bool CStatusBarEx::ParentMaximized() const {
    // Asked afresh at each layout, paint and hit test, so no state has to follow the window.
    const QWidget* frame = parentWidget() != nullptr ? parentWidget()->window() : window();
    return frame->isMaximized();
}

void CStatusBarEx::timerEvent(QTimerEvent* event) {
    // Other timers belong to the base class.
    if (event->timerId() == m_nTimer)
        update();
    else
        QStatusBar::timerEvent(event);
}

void CStatusBarEx::PassToOwner(QMouseEvent* event) {
    // Without the test for this, an owner equal to the bar would send the event back here without
    // end.
    if (m_pOwner != nullptr && m_pOwner != this) {
        // The owner gets the bar's own coordinates.
        QMouseEvent copy(event->type(), event->position(), event->scenePosition(),
                         event->globalPosition(), event->button(), event->buttons(),
                         event->modifiers());
        QCoreApplication::sendEvent(m_pOwner, &copy);
    }
    // Taken here, so the event does not reach the owner a second time as its child's.
    event->accept();
}

bool CStatusBarEx::InSizeGrip(const QPoint& pos) const {
    // A square of kGripWidth at the bottom right corner: on a bar 400 wide it begins at x = 383,
    // beyond the last pane's limit.
    return !ParentMaximized() && pos.x() >= width() - kGripWidth &&
           pos.y() >= height() - kGripWidth;
}

void CStatusBarEx::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && InSizeGrip(event->position().toPoint())) {
        // The grip is the frame's corner: the main window is resized, the owner not told.
        QWindow* handle = window()->windowHandle();
        // If the platform cannot run the resize itself, the bar does it: the start point and size
        // are kept for mouseMoveEvent until the left button is released.
        if (handle == nullptr || !handle->startSystemResize(Qt::BottomEdge | Qt::RightEdge)) {
            m_bGripping = true;
            m_gripStart = event->globalPosition().toPoint();
            m_gripSize = window()->size();
        }
        event->accept();
        return;
    }
    PassToOwner(event);
}
void CStatusBarEx::mouseReleaseEvent(QMouseEvent* event) {
    if (m_bGripping && event->button() == Qt::LeftButton) {
        m_bGripping = false;
        event->accept();
        return;
    }
    PassToOwner(event);
}
void CStatusBarEx::mouseDoubleClickEvent(QMouseEvent* event) {
    PassToOwner(event);
}
void CStatusBarEx::mouseMoveEvent(QMouseEvent* event) {
    if (m_bGripping) {
        // Measured from the press in global coordinates, because the bar moves along with the
        // window edge. From a press at (500, 400) with size 640 x 480, moving to (520, 390) gives
        // 660 x 470.
        const QPoint moved = event->globalPosition().toPoint() - m_gripStart;
        window()->resize(m_gripSize + QSize(moved.x(), moved.y()));
        event->accept();
        return;
    }
    const bool grip = InSizeGrip(event->position().toPoint());
    if (grip)
        setCursor(Qt::SizeFDiagCursor);
    else
        unsetCursor();
    // Moves over the grip are kept from the owner, as are left presses there.
    if (!grip) PassToOwner(event);
}
