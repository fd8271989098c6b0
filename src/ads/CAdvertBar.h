// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QToolBar>
#include <cstdint>
#include <memory>

class AimDll;
class QMainWindow;

// The bar across the top of the main window in which the advertising module draws its
// banner. It starts its module wrapper once, on its first paint or three seconds after it was
// created, whichever comes first; passes paints and clicks on; and repaints when the module
// asks, from whatever thread it asks. Without a bound module it shows its background only.
// It has no buttons and cannot be moved, floated or docked elsewhere.
class CAdvertBar : public QToolBar {
  public:
    static constexpr int kStartDelayMs = 3000;
    static constexpr int kAdTop = 2;

    // Records the bar as the one the module's repaint callback reaches.
    CAdvertBar();
    // Forgets the bar and its wrapper for the callback first, then shuts the module down.
    ~CAdvertBar() override;
    CAdvertBar(const CAdvertBar&) = delete;
    CAdvertBar& operator=(const CAdvertBar&) = delete;

    // Puts the bar into parent's area, on a line of its own before any bar added later, and
    // starts the start-up delay. The three values go to the module's _Startup.
    bool Create(QMainWindow* parent, int adWidth, int adHeight, std::int32_t lParam,
                std::int16_t nParam, std::uint32_t dwParam,
                Qt::ToolBarArea area = Qt::TopToolBarArea);
    // The folder the module is loaded from; the program's library folder unless set before
    // the bar starts.
    void SetModuleFolder(const QString& folder) { m_moduleFolder = folder; }

    // Stretched horizontal bars take the whole width at the bar's height.
    QSize CalcFixedLayout(bool stretch, bool horizontal) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    bool Started() const { return m_bStarted; }
    AimDll* Wrapper() const { return m_pAimDll.get(); }
    int AdLeft() const { return m_nAdLeft; }
    int StartTimerId() const { return m_startTimer; }

    // What the module calls to have the advert drawn again: a queued repaint of the current
    // bar on its own thread, or nothing once the bar or its bound wrapper is gone. Any thread.
    static void RepaintCallback(void* param);

  protected:
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void StartIfNeeded();
    void EraseBackground(QPainter& dc) const;

    std::unique_ptr<AimDll> m_pAimDll;
    bool m_bStarted = false;
    int m_nAdWidth = 0;
    int m_nAdHeight = 0;
    int m_nAdLeft = 0;
    std::int32_t m_lStartParam = 0;
    std::int16_t m_nStartParam = 0;
    std::uint32_t m_dwStartParam = 0;
    QString m_moduleFolder;
    int m_startTimer = 0;
};
