// SPDX-License-Identifier: MIT
#pragma once

#include <QStatusBar>
#include <QString>
#include <array>
#include <map>
#include <vector>

#include "engine/Globals.h"
#include "views/CStatusPane.h"

// The main window's status bar: a message pane, five statistics panes and a pane of one
// coloured cell per download worker. It paints every pane itself into an off-screen image,
// with a look record per pane, and repaints once a second so that the cells follow the
// workers. Mouse input is passed on to its owner, except a drag of the size grip, which resizes
// the main window.
class CStatusBarEx : public QStatusBar {
  public:
    // Pane styles.
    static constexpr unsigned SBPS_NOBORDERS = 0x00000100;
    static constexpr unsigned SBPS_POPOUT = 0x00000200;
    static constexpr unsigned SBPS_DISABLED = 0x04000000;
    static constexpr unsigned SBPS_STRETCH = 0x08000000;

    static constexpr std::array<unsigned, 7> kStatusIndicators = {0,     59140, 59146, 59143,
                                                                  59144, 59145, 59147};
    static constexpr std::uint32_t kCentredText = 0x100005;
    static constexpr std::uint32_t kWorkerCells = 0x80000005;
    static constexpr int kRepaintMs = 1000;

    explicit CStatusBarEx(QWidget* parent = nullptr);
    ~CStatusBarEx() override;

    // Creates the panes of ids (initial texts and widths from the indicator texts) and gives
    // pane 0 the style firstStyle. Shows "Unable to create Statusbar." and returns false when
    // an id has no indicator text.
    bool CreateBar(QWidget* owner, const unsigned* ids, int count, unsigned firstStyle);
    virtual bool SetIndicatorsEx(const unsigned* ids, int count);

    int PaneCount() const { return static_cast<int>(m_panes.size()); }
    CStatusPane* GetPane(int index) { return &m_panes[index]; }

    // Keeps a copy of the pane's look; a copy already kept stays.
    void SavePane(int index);
    // Puts a kept copy back; repaints in every case.
    void RestorePane(int index);
    bool HasSavedPane(int index) const { return m_saved.count(index) != 0; }

    void SetPaneText(int index, const QString& text, bool update = true);
    QString GetPaneText(int index) const { return m_info[index].text; }
    unsigned GetPaneStyle(int index) const { return m_info[index].style; }
    void SetPaneStyle(int index, unsigned style);
    void GetPaneInfo(int index, unsigned& id, unsigned& style, int& width) const;
    void SetPaneInfo(int index, unsigned id, unsigned style, int width);
    // The pane's outer rectangle, frame included.
    QRect GetItemRect(int index) const;

    QWidget* Owner() const { return m_pOwner; }
    // The activity cells of pane 6 show table's first count cells: the active document's.
    // Null: the process-wide ThreadActivity and WorkerCount.
    void SetActivitySource(const ActivityTable* table, int count);
    bool RepaintTimerRunning() const { return m_nTimer != 0; }

    // The indicator text of id, or false when it has none.
    static bool IndicatorText(unsigned id, QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

  private:
    struct PaneInfo {
        unsigned id = 0;
        unsigned style = 0;
        int width = 0;  // of the text area
        QString text;
    };

    void Paint(QPainter& dc);
    void DrawPaneText(QPainter& dc, const QRect& inner, const CStatusPane& pane, int index);
    void DrawThreadCells(QPainter& dc, const QRect& inner);
    void DrawSizeGrip(QPainter& dc);
    void PassToOwner(QMouseEvent* event);
    bool ParentMaximized() const;
    bool InSizeGrip(const QPoint& pos) const;

    std::vector<CStatusPane> m_panes;
    std::map<int, CStatusPane> m_saved;
    int m_nTimer = 0;
    bool m_bEnabled = true;
    QWidget* m_pOwner = nullptr;
    const ActivityTable* m_activity = nullptr;
    int m_activityCount = 0;
    // A drag of the size grip where the window system does not resize by itself.
    bool m_bGripping = false;
    QPoint m_gripStart;
    QSize m_gripSize;
    std::vector<PaneInfo> m_info;
};
