// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class CVandorDoc;
class MyProgress;
class MyTree;
class QSplitter;

// The left column of a site window: the site tree, half the column at first, above the
// thread progress view. Only the split position can be moved.
class CPaneContainerView : public QWidget {
  public:
    explicit CPaneContainerView(CVandorDoc* doc, QWidget* parent = nullptr);

    MyTree* Tree() const { return m_tree; }
    MyProgress* Progress() const { return m_progress; }
    QSplitter* Splitter() const { return m_wndSplitter; }

  private:
    QSplitter* m_wndSplitter;
    MyTree* m_tree;
    MyProgress* m_progress;
};
