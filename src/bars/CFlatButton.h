// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

class CToolBarEx;

// One button of a flat toolbar: the bar paints it, and a click with Shift held neither presses
// the button nor starts dragging the bar.
class CFlatButton : public QToolButton {
  public:
    CFlatButton(CToolBarEx* bar, QAction* command);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    CToolBarEx* m_bar;
    bool m_ignoredPress = false;
};

// A separator of a flat toolbar; the bar draws it, or nothing when it is wide.
class CFlatSeparator : public QWidget {
  public:
    CFlatSeparator(CToolBarEx* bar, int width);
    // Narrow separators lie across an upright bar; wide placeholders keep their width.
    void SetOrientation(Qt::Orientation orientation);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    CToolBarEx* m_bar;
    int m_extent;
};
