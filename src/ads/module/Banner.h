// SPDX-License-Identifier: MIT
#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "ads/AdvertModule.h"

class QPainter;

// The program's own advert: its icon, its name and a one-line tip, drawn offline. The tip
// changes every period on a thread of the banner's own, which then asks the program to draw
// the advert again; the thread ends when the banner does.
class Banner {
  public:
    static constexpr int kWidth = 468;
    static constexpr int kHeight = 60;
    static constexpr int kIconMargin = 6;  // around the 48-pixel icon

    // No thread, and a tip that changes only on NextTip, when period is zero or less.
    explicit Banner(std::chrono::seconds period);
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    void SetCallback(TrawlixAdvertCallback callback, void* param);
    // Shows the next tip and asks for the advert to be drawn again.
    void NextTip();
    QString Tip() const;
    void Paint(QPainter& p, int left, int top) const;

  private:
    void Run(std::chrono::seconds period);

    const QImage m_icon;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    int m_tip = 0;
    TrawlixAdvertCallback m_callback = nullptr;
    void* m_param = nullptr;
    std::thread m_thread;  // last: it starts once everything it uses is ready
};
