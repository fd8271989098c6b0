// SPDX-License-Identifier: MIT
#include "views/CPaneContainerView.h"

#include <QSplitter>
#include <QVBoxLayout>

#include "views/MyProgress.h"
#include "views/MyTree.h"

CPaneContainerView::CPaneContainerView(CVandorDoc* doc, QWidget* parent)
    : QWidget(parent),
      m_wndSplitter(new QSplitter(Qt::Vertical, this)),
      m_tree(new MyTree(doc, m_wndSplitter)),
      m_progress(new MyProgress(m_wndSplitter)) {
    // The panes reach the view's edges.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wndSplitter);
    m_wndSplitter->setChildrenCollapsible(false);
    m_wndSplitter->addWidget(m_tree);
    m_wndSplitter->addWidget(m_progress);
    // The tree is what a user watches during a copy: it takes half the column, and half of
    // any change of height.
    m_wndSplitter->setStretchFactor(0, 1);
    m_wndSplitter->setStretchFactor(1, 1);
    m_tree->setMinimumHeight(20);
    m_progress->setMinimumHeight(20);
    m_wndSplitter->setSizes({1000, 1000});
}
