// SPDX-License-Identifier: MIT
#include "ads/module/Banner.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <array>

namespace {

constexpr std::array<const char*, 7> kTips = {
    "Type a start address and press Site Download.",
    "Save a copy as a .tlx document; opening it later brings the copy up to date.",
    "DownLoad > Configuration sets the area, the kinds of files and the depth.",
    "Double-click a page in the site tree to see its local copy.",
    "Up to sixteen workers fetch a site at once.",
    "trawlix-cli copies a site without any window.",
    "The site tree shows every stored page under its server and its folders.",
};

}  // namespace

Banner::Banner(std::chrono::seconds period) : m_icon(QStringLiteral(":/advert/trawlix-48.png")) {
    if (period.count() > 0) m_thread = std::thread([this, period] { Run(period); });
}

Banner::~Banner() {
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void Banner::SetCallback(TrawlixAdvertCallback callback, void* param) {
    std::lock_guard lock(m_lock);
    m_callback = callback;
    m_param = param;
}

void Banner::NextTip() {
    TrawlixAdvertCallback callback = nullptr;
    void* param = nullptr;
    {
        std::lock_guard lock(m_lock);
        m_tip = (m_tip + 1) % static_cast<int>(kTips.size());
        callback = m_callback;
        param = m_param;
    }
    // Outside the lock: the program's callback takes a lock of its own.
    if (callback != nullptr) callback(param);
}

void Banner::Run(std::chrono::seconds period) {
    std::unique_lock lock(m_lock);
    while (!m_wake.wait_for(lock, period, [this] { return m_stop; })) {
        lock.unlock();
        NextTip();
        lock.lock();
    }
}

QString Banner::Tip() const {
    std::lock_guard lock(m_lock);
    return QString::fromUtf8(kTips[m_tip]);
}

void Banner::Paint(QPainter& p, int left, int top) const {
    const QRect area(left, top, kWidth, kHeight);
    p.save();
    p.setClipRect(area, Qt::IntersectClip);
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0, QColor(255, 255, 255));
    sky.setColorAt(1, QColor(214, 228, 244));
    p.fillRect(area, sky);
    p.setPen(QColor(112, 140, 176));
    p.drawRect(area.adjusted(0, 0, -1, -1));

    p.drawImage(left + kIconMargin, top + kIconMargin, m_icon);

    const int textLeft = left + 62;
    const int textWidth = kWidth - 62 - 10;
    QFont name = p.font();
    name.setPixelSize(22);
    name.setBold(true);
    p.setFont(name);
    p.setPen(QColor(0, 72, 0));
    p.drawText(QRect(textLeft, top + 6, textWidth, 26), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Trawlix"));

    QFont line = p.font();
    line.setPixelSize(12);
    line.setBold(false);
    p.setFont(line);
    p.setPen(QColor(32, 32, 32));
    const QString tip = QFontMetrics(line).elidedText(Tip(), Qt::ElideRight, textWidth);
    p.drawText(QRect(textLeft, top + 34, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, tip);
    p.restore();
}
