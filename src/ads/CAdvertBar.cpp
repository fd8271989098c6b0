// SPDX-License-Identifier: MIT
#include "ads/CAdvertBar.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <mutex>

#include "ads/AimDll.h"
#include "desktop/ProgramPaths.h"

namespace {

// The bar and the bound wrapper that the module's callback reaches. The callback may run on
// the module's thread while the bar goes away on the user-interface thread: the lock keeps
// the bar alive from reading the pointer until its repaint is posted, after which Qt drops a
// posted repaint of a bar destroyed in between.
std::mutex s_callbackLock;
CAdvertBar* s_currentBar = nullptr;
AimDll* s_boundWrapper = nullptr;

}  // namespace

CAdvertBar::CAdvertBar() : m_moduleFolder(ProgramLibraryFolder()) {
    setObjectName(QStringLiteral("advertbar"));
    setMovable(false);
    setFloatable(false);
    // Not among the bars that the main window's context menu shows and hides.
    toggleViewAction()->setVisible(false);
    std::lock_guard lock(s_callbackLock);
    s_currentBar = this;
}

CAdvertBar::~CAdvertBar() {
    {
        std::lock_guard lock(s_callbackLock);
        if (s_currentBar == this) s_currentBar = nullptr;
        if (s_boundWrapper == m_pAimDll.get()) s_boundWrapper = nullptr;
    }
    // Outside the lock: _Shutdown may wait for a module thread that is calling back.
    m_pAimDll.reset();
}

bool CAdvertBar::Create(QMainWindow* parent, int adWidth, int adHeight, std::int32_t lParam,
                        std::int16_t nParam, std::uint32_t dwParam, Qt::ToolBarArea area) {
    if (parent == nullptr) return false;
    m_nAdWidth = adWidth;
    m_nAdHeight = adHeight;
    m_lStartParam = lParam;
    m_nStartParam = nParam;
    m_dwStartParam = dwParam;
    setAllowedAreas(area);
    setFixedHeight(adHeight);
    parent->addToolBar(area, this);
    parent->addToolBarBreak(area);
    m_startTimer = startTimer(kStartDelayMs);
    return m_startTimer != 0;
}

void CAdvertBar::StartIfNeeded() {
    if (m_bStarted) return;
    m_pAimDll = std::make_unique<AimDll>(m_moduleFolder.toStdString(), m_lStartParam, nullptr,
                                         m_nStartParam, m_dwStartParam);
    if (m_pAimDll->isOkay()) {
        std::lock_guard lock(s_callbackLock);
        s_boundWrapper = m_pAimDll.get();
    }
    m_bStarted = true;
    m_pAimDll->SetCallback(&CAdvertBar::RepaintCallback, nullptr);
}

void CAdvertBar::RepaintCallback(void*) {
    std::lock_guard lock(s_callbackLock);
    if (s_boundWrapper == nullptr || s_currentBar == nullptr) return;
    CAdvertBar* bar = s_currentBar;
    QMetaObject::invokeMethod(
        bar, [bar] { bar->update(); }, Qt::QueuedConnection);
}

void CAdvertBar::timerEvent(QTimerEvent* event) {
    if (event->timerId() != m_startTimer || m_startTimer == 0) {
        QToolBar::timerEvent(event);
        return;
    }
    StartIfNeeded();
    killTimer(m_startTimer);
    m_startTimer = 0;
}

void CAdvertBar::EraseBackground(QPainter& dc) const {
    const QPalette& pal = palette();
    dc.fillRect(rect(), pal.color(QPalette::Active, QPalette::Button));
    // An etched line along the top: shadow above highlight.
    dc.setPen(pal.color(QPalette::Active, QPalette::Dark));
    dc.drawLine(0, 0, width() - 1, 0);
    dc.setPen(pal.color(QPalette::Active, QPalette::Light));
    dc.drawLine(0, 1, width() - 1, 1);
}

void CAdvertBar::paintEvent(QPaintEvent* event) {
    QPainter dc(this);
    EraseBackground(dc);
    StartIfNeeded();
    if (!event->region().boundingRect().isEmpty()) m_pAimDll->Paint(&dc, m_nAdLeft, kAdTop);
}

void CAdvertBar::resizeEvent(QResizeEvent* event) {
    QToolBar::resizeEvent(event);
    const int left = (width() - m_nAdWidth) / 2;
    m_nAdLeft = left < 0 ? 0 : left;
    update();
}

void CAdvertBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Only the click itself is passed on, not where it fell.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_pAimDll) m_pAimDll->OnClick();
    QApplication::restoreOverrideCursor();
}

QSize CAdvertBar::CalcFixedLayout(bool stretch, bool horizontal) const {
    constexpr int kStretched = 32767;
    if (!stretch) return QSize(m_nAdWidth, m_nAdHeight);
    return horizontal ? QSize(kStretched, m_nAdHeight) : QSize(m_nAdWidth, kStretched);
}

QSize CAdvertBar::sizeHint() const {
    return CalcFixedLayout(false, true);
}

QSize CAdvertBar::minimumSizeHint() const {
    // Narrower than the advert is allowed: the advert is then pinned to the left edge.
    return QSize(0, m_nAdHeight);
}
