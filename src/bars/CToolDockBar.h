// SPDX-License-Identifier: MIT
#pragma once

#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

class CToolBarEx;
class QMainWindow;

// The dock bar of one side of a frame: it arranges the toolbars docked on that side in rows.
// Flat toolbars sit edge to edge; bars of other kinds overlap their neighbours by a 2-pixel
// border. The first row starts 2 pixels outside the dock bar, later rows at its edge.
class CToolDockBar : public QWidget {
    Q_OBJECT

  public:
    // The sides in the order EnableToolDocking installs them, with their ids and styles.
    struct SideInfo {
        Qt::ToolBarArea side;
        int id;
        unsigned style;
    };
    static const SideInfo kSides[4];
    static constexpr unsigned CBRS_BORDER_LEFT = 0x0100;
    static constexpr unsigned CBRS_BORDER_TOP = 0x0200;
    static constexpr unsigned CBRS_BORDER_RIGHT = 0x0400;
    static constexpr unsigned CBRS_BORDER_BOTTOM = 0x0800;
    static constexpr int kBorder = 2;

    CToolDockBar(QWidget* parent, const SideInfo& info);

    Qt::ToolBarArea Side() const { return m_info.side; }
    int Id() const { return m_info.id; }
    unsigned Style() const { return m_info.style; }
    bool IsHorizontal() const;

    // Docks bar at the end of a row; row -1 (or past the last row) opens a new last row.
    // offset: where along the row it goes, as far as the row allows; by default, right after
    // the bars before it.
    void DockControlBar(CToolBarEx* bar, int row = -1, int offset = kAfterTheOthers);
    static constexpr int kAfterTheOthers = -32000;
    // Docks bar where it was dropped, at local in this dock bar's coordinates: into the row
    // under that point, in the order of the bars' positions, or into a new row before or after.
    void DockAt(CToolBarEx* bar, const QPoint& local);
    void RemoveControlBar(CToolBarEx* bar);
    bool Holds(const CToolBarEx* bar) const;
    // The docked bars row by row, in order.
    std::vector<std::vector<CToolBarEx*>> Rows() const;

    // Positions every docked bar and returns the size the dock bar needs.
    QSize CalcFixedLayout(bool stretch, bool horizontal);
    // Lays the bars out and takes the thickness they need.
    void RecalcLayout();

    bool m_bFloating = false;
    bool m_bLayoutQuery = false;
    QRect m_rectLayout;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Entry {
        CToolBarEx* bar = nullptr;  // nullptr marks the end of a row
        bool wrapped = false;       // a row end the layout made, taken out again at the next
    };

    void Adopt(CToolBarEx* bar);
    void DropSoftRowEnds();
    void EndLastRow();
    void ScheduleLayout();

    SideInfo m_info;
    std::vector<Entry> m_arrBars;
    bool m_layoutPending = false;
};

// Gives frame a tool dock bar on each side in sides (the central widget goes between them).
// Dock bars already there stay as they are.
void EnableToolDocking(QMainWindow* frame, Qt::ToolBarAreas sides);
// The frame's tool dock bar of side, or nullptr.
CToolDockBar* ToolDockBarOf(const QMainWindow* frame, Qt::ToolBarArea side);
// Where bar is: the side of the dock bar holding it, or Qt::NoToolBarArea while it floats.
Qt::ToolBarArea DockedSide(const QMainWindow* frame, const CToolBarEx* bar);
// A bar dropped at global: docked into the dock bar near that point; false when no dock bar
// is near, and the bar is left where it is.
bool DropControlBar(QMainWindow* frame, CToolBarEx* bar, const QPoint& global);
// Takes bar out of its dock bar into a small window of its own at global.
void FloatControlBar(QMainWindow* frame, CToolBarEx* bar, const QPoint& global);

// Every dock bar's rows and every floating bar's place as text, and back.
QString SaveToolDockState(const QMainWindow* frame);
void LoadToolDockState(QMainWindow* frame, const QString& state);
