// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class PagePane;
class QToolButton;

// The strip above a page pane with its Back and Forward buttons. The pane says when either
// step is possible.
class PaneBar : public QWidget {
  public:
    PaneBar(PagePane* pane, QWidget* parent);

    void SetSteps(bool back, bool forward);
    QToolButton* BackButton() const { return m_back; }
    QToolButton* ForwardButton() const { return m_forward; }

  private:
    QToolButton* m_back;
    QToolButton* m_forward;
};
