// SPDX-License-Identifier: MIT
#include "bars/CToolDockBar.h"

#include <QEvent>
#include <QGridLayout>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QTimer>
#include <algorithm>

#include "bars/CMiniDockFrame.h"
#include "bars/CToolBarEx.h"

namespace {

constexpr unsigned CBRS_ALIGN_LEFT = 0x1000;
constexpr unsigned CBRS_ALIGN_TOP = 0x2000;
constexpr unsigned CBRS_ALIGN_RIGHT = 0x4000;
constexpr unsigned CBRS_ALIGN_BOTTOM = 0x8000;
// How far from its edge of the frame a drop still lands on an empty dock bar.
constexpr int kCatchDepth = 24;

const char* const kContainerName = "toolDockSite";

}  // namespace

const CToolDockBar::SideInfo CToolDockBar::kSides[4] = {
    {Qt::TopToolBarArea, 0xE81B, CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM},
    {Qt::BottomToolBarArea, 0xE81E, CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP},
    {Qt::LeftToolBarArea, 0xE81C, CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT},
    {Qt::RightToolBarArea, 0xE81D, CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT},
};

CToolDockBar::CToolDockBar(QWidget* parent, const SideInfo& info) : QWidget(parent), m_info(info) {
    setObjectName(QStringLiteral("dockbar%1").arg(info.id));
    setAutoFillBackground(false);
    if (IsHorizontal())
        setFixedHeight(0);
    else
        setFixedWidth(0);
}

bool CToolDockBar::IsHorizontal() const {
    return (m_info.style & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
}

void CToolDockBar::Adopt(CToolBarEx* bar) {
    for (CToolDockBar* other : parentWidget()->findChildren<CToolDockBar*>())
        if (other != this) other->RemoveControlBar(bar);
    CMiniDockFrame* floating = CMiniDockFrame::Holding(bar);
    bar->setParent(this);
    if (floating != nullptr) floating->deleteLater();
    bar->m_bFloatingBar = false;
    bar->m_frame = qobject_cast<QMainWindow*>(window());
    bar->setOrientation(IsHorizontal() ? Qt::Horizontal : Qt::Vertical);
    bar->removeEventFilter(this);
    bar->installEventFilter(this);
    if (!bar->isHidden() || !bar->testAttribute(Qt::WA_WState_ExplicitShowHide)) bar->show();
}

void CToolDockBar::EndLastRow() {
    if (!m_arrBars.empty() && m_arrBars.back().bar != nullptr) m_arrBars.push_back({});
}

void CToolDockBar::DockControlBar(CToolBarEx* bar, int row, int offset) {
    RemoveControlBar(bar);
    Adopt(bar);
    bar->move(IsHorizontal() ? QPoint(offset, bar->y()) : QPoint(bar->x(), offset));
    EndLastRow();
    int current = 0;
    for (std::size_t i = 0; i < m_arrBars.size() && row >= 0; ++i) {
        if (m_arrBars[i].bar != nullptr) continue;
        if (current++ == row) {
            m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(i), {bar});
            RecalcLayout();
            return;
        }
    }
    m_arrBars.push_back({bar});
    m_arrBars.push_back({});
    RecalcLayout();
}

void CToolDockBar::DockAt(CToolBarEx* bar, const QPoint& local) {
    RemoveControlBar(bar);
    DropSoftRowEnds();
    Adopt(bar);
    EndLastRow();
    const bool horizontal = IsHorizontal();
    const int across = horizontal ? local.y() : local.x();
    const int along = horizontal ? local.x() : local.y();
    // Find the row whose band holds the point.
    std::size_t rowStart = 0;
    for (std::size_t i = 0; i <= m_arrBars.size(); ++i) {
        if (i < m_arrBars.size() && m_arrBars[i].bar != nullptr) continue;
        int low = INT_MAX, high = INT_MIN;
        for (std::size_t j = rowStart; j < i; ++j) {
            const QRect r = m_arrBars[j].bar->geometry();
            low = std::min(low, horizontal ? r.top() : r.left());
            high = std::max(high, horizontal ? r.bottom() : r.right());
        }
        if (i > rowStart && across < low) {
            // Before this row: a row of its own.
            m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(rowStart),
                             {{bar}, {}});
            break;
        }
        if (i > rowStart && across <= high) {
            std::size_t at = rowStart;
            while (at < i) {
                const QRect r = m_arrBars[at].bar->geometry();
                if ((horizontal ? r.center().x() : r.center().y()) > along) break;
                ++at;
            }
            m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(at), {bar});
            break;
        }
        if (i == m_arrBars.size()) {
            m_arrBars.push_back({bar});
            m_arrBars.push_back({});
            break;
        }
        rowStart = i + 1;
    }
    // Where it was dropped along the row is where it stays, as far as the row allows.
    bar->move(horizontal ? QPoint(along, bar->y()) : QPoint(bar->x(), along));
    RecalcLayout();
}

void CToolDockBar::RemoveControlBar(CToolBarEx* bar) {
    auto it = std::find_if(m_arrBars.begin(), m_arrBars.end(),
                           [bar](const Entry& e) { return e.bar == bar; });
    if (it == m_arrBars.end()) return;
    bar->removeEventFilter(this);
    const bool aloneInRow = (it == m_arrBars.begin() || (it - 1)->bar == nullptr) &&
                            (it + 1 == m_arrBars.end() || (it + 1)->bar == nullptr);
    it = m_arrBars.erase(it);
    if (aloneInRow && it != m_arrBars.end()) m_arrBars.erase(it);
    RecalcLayout();
}

bool CToolDockBar::Holds(const CToolBarEx* bar) const {
    return std::any_of(m_arrBars.begin(), m_arrBars.end(),
                       [bar](const Entry& e) { return e.bar == bar; });
}

std::vector<std::vector<CToolBarEx*>> CToolDockBar::Rows() const {
    std::vector<std::vector<CToolBarEx*>> rows(1);
    for (const Entry& e : m_arrBars) {
        if (e.bar != nullptr)
            rows.back().push_back(e.bar);
        else if (!rows.back().empty())
            rows.emplace_back();
    }
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

void CToolDockBar::DropSoftRowEnds() {
    std::erase_if(m_arrBars, [](const Entry& e) { return e.bar == nullptr && e.wrapped; });
}

QSize CToolDockBar::CalcFixedLayout(bool stretch, bool horizontal) {
    QSize sizeFixed(stretch && horizontal ? QWIDGETSIZE_MAX : 0,
                    stretch && !horizontal ? QWIDGETSIZE_MAX : 0);
    QSize sizeMax = m_rectLayout.size();
    if (m_rectLayout.isEmpty() && parentWidget() != nullptr) sizeMax = parentWidget()->size();
    if (IsHorizontal())
        sizeMax.setWidth(width() > 0 ? width() : sizeMax.width());
    else
        sizeMax.setHeight(height() > 0 ? height() : sizeMax.height());

    // Rows the layout itself made are made again from the current width.
    DropSoftRowEnds();
    EndLastRow();
    QPoint pt(-kBorder, -kBorder);
    int rowThickness = 0;
    int border = kBorder;
    bool wrapped = false;
    for (std::size_t pos = 0; pos < m_arrBars.size(); ++pos) {
        CToolBarEx* bar = m_arrBars[pos].bar;
        if (bar != nullptr) {
            bar->m_bInToolDockBar = bar->m_bFlat;
            border = bar->m_bFlat ? 0 : kBorder;
            if (!bar->isHidden()) {
                const bool previousIsBar = pos > 0 && m_arrBars[pos - 1].bar != nullptr;
                const int room =
                    (IsHorizontal() ? sizeMax.width() - pt.x() : sizeMax.height() - pt.y()) -
                    border;
                QSize sizeBar =
                    bar->CalcDynamicLayout(room, IsHorizontal() ? Qt::Horizontal : Qt::Vertical);
                QRect rect(pt, sizeBar);
                const QRect current = bar->geometry();
                if (IsHorizontal()) {
                    if (current.left() > rect.left() && !m_bFloating) rect.moveLeft(current.left());
                    if (rect.right() + 1 > sizeMax.width() && !m_bFloating)
                        rect.moveLeft(std::max(sizeMax.width() - (rect.width() - border), pt.x()));
                    if (wrapped) {
                        wrapped = false;
                        rect.moveLeft(-border);
                    } else if (rect.right() + 1 > sizeMax.width() && previousIsBar) {
                        // It no longer fits and is not the first of its row: the next row.
                        m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(pos),
                                         {nullptr, true});
                        wrapped = true;
                        bar = nullptr;
                    }
                } else {
                    if (current.top() > rect.top() && !m_bFloating) rect.moveTop(current.top());
                    if (rect.bottom() + 1 > sizeMax.height() && !m_bFloating)
                        rect.moveTop(std::max(sizeMax.height() - (rect.height() - border), pt.y()));
                    if (wrapped) {
                        wrapped = false;
                        rect.moveTop(-border);
                    } else if (rect.bottom() + 1 > sizeMax.height() && previousIsBar) {
                        m_arrBars.insert(m_arrBars.begin() + static_cast<std::ptrdiff_t>(pos),
                                         {nullptr, true});
                        wrapped = true;
                        bar = nullptr;
                    }
                }
                if (bar != nullptr) {
                    if (!m_bLayoutQuery && rect != current) bar->setGeometry(rect);
                    if (IsHorizontal()) {
                        pt.setX(rect.left() + rect.width() - border);
                        rowThickness = std::max(rowThickness, rect.height());
                    } else {
                        pt.setY(rect.top() + rect.height() - border);
                        rowThickness = std::max(rowThickness, rect.width());
                    }
                }
            }
        }
        if (m_arrBars[pos].bar == nullptr && rowThickness != 0) {
            if (IsHorizontal()) {
                pt.ry() += rowThickness - border;
                sizeFixed.setWidth(std::max(sizeFixed.width(), pt.x()));
                sizeFixed.setHeight(std::max(sizeFixed.height(), pt.y()));
                pt.setX(-border);
            } else {
                pt.rx() += rowThickness - border;
                sizeFixed.setWidth(std::max(sizeFixed.width(), pt.x()));
                sizeFixed.setHeight(std::max(sizeFixed.height(), pt.y()));
                pt.setY(-border);
            }
            rowThickness = 0;
        }
    }
    // The dock bar's own border on its inner side.
    const bool borderAcross = (m_info.style & (CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM)) != 0;
    const bool borderAlong = (m_info.style & (CBRS_BORDER_LEFT | CBRS_BORDER_RIGHT)) != 0;
    if (!(stretch && horizontal) && sizeFixed.width() != 0 && borderAlong)
        sizeFixed.rwidth() += kBorder;
    if (!(stretch && !horizontal) && sizeFixed.height() != 0 && borderAcross)
        sizeFixed.rheight() += kBorder;
    return sizeFixed;
}

void CToolDockBar::RecalcLayout() {
    m_layoutPending = false;
    const QSize size = CalcFixedLayout(true, IsHorizontal());
    const int thickness = std::max(0, IsHorizontal() ? size.height() : size.width());
    if (thickness != (IsHorizontal() ? height() : width())) {
        if (IsHorizontal())
            setFixedHeight(thickness);
        else
            setFixedWidth(thickness);
        // The frame's inside takes the new thickness now, not at the next pass of the loop.
        if (QLayout* site = parentWidget()->layout()) site->activate();
    }
    update();
}

void CToolDockBar::ScheduleLayout() {
    if (m_layoutPending) return;
    m_layoutPending = true;
    QTimer::singleShot(0, this, [this] {
        if (m_layoutPending) RecalcLayout();
    });
}

void CToolDockBar::resizeEvent(QResizeEvent*) {
    RecalcLayout();
}

void CToolDockBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Button));
    const QColor shadow = colours.color(QPalette::Dark);
    const QColor highlight = colours.color(QPalette::Light);
    // An etched line on the side that faces the frame's inside.
    if (m_info.style & CBRS_BORDER_BOTTOM) {
        painter.fillRect(0, height() - 2, width(), 1, shadow);
        painter.fillRect(0, height() - 1, width(), 1, highlight);
    }
    if (m_info.style & CBRS_BORDER_TOP) {
        painter.fillRect(0, 0, width(), 1, shadow);
        painter.fillRect(0, 1, width(), 1, highlight);
    }
    if (m_info.style & CBRS_BORDER_RIGHT) {
        painter.fillRect(width() - 2, 0, 1, height(), shadow);
        painter.fillRect(width() - 1, 0, 1, height(), highlight);
    }
    if (m_info.style & CBRS_BORDER_LEFT) {
        painter.fillRect(0, 0, 1, height(), shadow);
        painter.fillRect(1, 0, 1, height(), highlight);
    }
}

bool CToolDockBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            if (Holds(static_cast<CToolBarEx*>(watched))) ScheduleLayout();
            break;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void EnableToolDocking(QMainWindow* frame, Qt::ToolBarAreas sides) {
    auto* site = frame->centralWidget();
    QGridLayout* grid = nullptr;
    if (site == nullptr || site->objectName() != QString::fromUtf8(kContainerName)) {
        QWidget* central = frame->takeCentralWidget();
        site = new QWidget(frame);
        site->setObjectName(QString::fromUtf8(kContainerName));
        grid = new QGridLayout(site);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(0);
        if (central != nullptr) grid->addWidget(central, 1, 1);
        grid->setRowStretch(1, 1);
        grid->setColumnStretch(1, 1);
        frame->setCentralWidget(site);
    } else {
        grid = static_cast<QGridLayout*>(site->layout());
    }
    for (const CToolDockBar::SideInfo& info : CToolDockBar::kSides) {
        if (!(sides & info.side) || ToolDockBarOf(frame, info.side) != nullptr) continue;
        auto* dock = new CToolDockBar(site, info);
        switch (info.side) {
            case Qt::TopToolBarArea:
                grid->addWidget(dock, 0, 0, 1, 3);
                break;
            case Qt::BottomToolBarArea:
                grid->addWidget(dock, 2, 0, 1, 3);
                break;
            case Qt::LeftToolBarArea:
                grid->addWidget(dock, 1, 0);
                break;
            default:
                grid->addWidget(dock, 1, 2);
                break;
        }
    }
}

CToolDockBar* ToolDockBarOf(const QMainWindow* frame, Qt::ToolBarArea side) {
    for (CToolDockBar* dock : frame->findChildren<CToolDockBar*>())
        if (dock->Side() == side) return dock;
    return nullptr;
}

Qt::ToolBarArea DockedSide(const QMainWindow* frame, const CToolBarEx* bar) {
    for (CToolDockBar* dock : frame->findChildren<CToolDockBar*>())
        if (dock->Holds(bar)) return dock->Side();
    return Qt::NoToolBarArea;
}

bool DropControlBar(QMainWindow* frame, CToolBarEx* bar, const QPoint& global) {
    for (const CToolDockBar::SideInfo& info : CToolDockBar::kSides) {
        CToolDockBar* dock = ToolDockBarOf(frame, info.side);
        if (dock == nullptr) continue;
        QRect catchArea(dock->mapToGlobal(QPoint(0, 0)), dock->size());
        switch (info.side) {
            case Qt::TopToolBarArea:
                catchArea.setHeight(std::max(catchArea.height(), kCatchDepth));
                break;
            case Qt::BottomToolBarArea:
                catchArea.setTop(std::min(catchArea.top(), catchArea.bottom() - kCatchDepth));
                break;
            case Qt::LeftToolBarArea:
                catchArea.setWidth(std::max(catchArea.width(), kCatchDepth));
                break;
            default:
                catchArea.setLeft(std::min(catchArea.left(), catchArea.right() - kCatchDepth));
                break;
        }
        if (catchArea.contains(global)) {
            dock->DockAt(bar, dock->mapFromGlobal(global));
            return true;
        }
    }
    return false;
}

void FloatControlBar(QMainWindow* frame, CToolBarEx* bar, const QPoint& global) {
    for (CToolDockBar* dock : frame->findChildren<CToolDockBar*>()) dock->RemoveControlBar(bar);
    CMiniDockFrame* mini = CMiniDockFrame::Holding(bar);
    if (mini == nullptr) mini = new CMiniDockFrame(frame, bar);
    mini->move(global);
    mini->show();
}

QString SaveToolDockState(const QMainWindow* frame) {
    // "59419=name@offset,name@offset;name@offset;|...|float=name@x:y,name@x:y": a dock bar's
    // rows each end in ';', a bar's offset is its place along the row.
    QStringList parts;
    for (const CToolDockBar::SideInfo& info : CToolDockBar::kSides) {
        const CToolDockBar* dock = ToolDockBarOf(frame, info.side);
        if (dock == nullptr) continue;
        QString rows;
        for (const auto& row : dock->Rows()) {
            QStringList bars;
            for (const CToolBarEx* bar : row)
                bars << bar->objectName() + u'@' +
                            QString::number(dock->IsHorizontal() ? bar->x() : bar->y());
            rows += bars.join(u',') + u';';
        }
        parts << QString::number(info.id) + u'=' + rows;
    }
    QStringList floating;
    for (CMiniDockFrame* mini : frame->findChildren<CMiniDockFrame*>())
        floating << mini->Bar()->objectName() + u'@' + QString::number(mini->x()) + u':' +
                        QString::number(mini->y());
    parts << QStringLiteral("float=") + floating.join(u',');
    return parts.join(u'|');
}

void LoadToolDockState(QMainWindow* frame, const QString& state) {
    for (const QString& part : state.split(u'|', Qt::SkipEmptyParts)) {
        const QString key = part.section(u'=', 0, 0);
        const QString value = part.section(u'=', 1);
        if (key == QStringLiteral("float")) {
            for (const QString& item : value.split(u',', Qt::SkipEmptyParts)) {
                const QString place = item.section(u'@', 1);
                if (auto* bar = frame->findChild<CToolBarEx*>(item.section(u'@', 0, 0)))
                    FloatControlBar(
                        frame, bar,
                        QPoint(place.section(u':', 0, 0).toInt(), place.section(u':', 1).toInt()));
            }
            continue;
        }
        CToolDockBar* dock = nullptr;
        for (const CToolDockBar::SideInfo& info : CToolDockBar::kSides)
            if (QString::number(info.id) == key) dock = ToolDockBarOf(frame, info.side);
        if (dock == nullptr) continue;
        int row = 0;
        for (const QString& rowText : value.split(u';', Qt::SkipEmptyParts)) {
            for (const QString& item : rowText.split(u',', Qt::SkipEmptyParts)) {
                auto* bar = frame->findChild<CToolBarEx*>(item.section(u'@', 0, 0));
                if (bar == nullptr) continue;
                dock->DockControlBar(bar, row, item.section(u'@', 1).toInt());
            }
            ++row;
        }
    }
}
