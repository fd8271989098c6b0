// SPDX-License-Identifier: MIT
#pragma once

#include <QPoint>
#include <QWidget>

class CToolBarEx;
class QMainWindow;

// The small window of a floating toolbar: a caption to drag it by and the bar under it.
// Dropped over a side of the frame, the bar docks there again; a double click on the caption
// docks it at the top.
class CMiniDockFrame : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kCaptionHeight = 14;

    CMiniDockFrame(QMainWindow* frame, CToolBarEx* bar);
    CToolBarEx* Bar() const { return m_bar; }
    // The floating window holding bar, or nullptr.
    static CMiniDockFrame* Holding(const CToolBarEx* bar);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void FitBar();

    QMainWindow* m_frame;
    CToolBarEx* m_bar;
    bool m_dragging = false;
    QPoint m_grab;
};
