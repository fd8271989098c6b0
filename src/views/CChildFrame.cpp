// SPDX-License-Identifier: MIT
#include "views/CChildFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QSplitter>
#include <utility>

#include "ads/PagePane.h"
#include "ads/PageViewFactory.h"
#include "views/CPaneContainerView.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

CChildFrame::CChildFrame(SiteDocument* doc, QWidget* parent)
    : QMdiSubWindow(parent),
      m_doc(doc),
      m_wndSplitter(new QSplitter(Qt::Horizontal)),
      m_container(new CPaneContainerView(&doc->Doc(), m_wndSplitter)),
      m_page(CreatePageView(&doc->Doc(), m_wndSplitter)) {
    setAttribute(Qt::WA_DeleteOnClose);
    m_wndSplitter->setChildrenCollapsible(false);
    m_wndSplitter->addWidget(m_container);
    m_wndSplitter->addWidget(m_page->Widget());
    // A change of width goes to the page pane; the column keeps its width.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setSizes({kLeftColumnWidth, 600});
    setWidget(m_wndSplitter);
    // Ctrl+F4 closes the active window whatever the platform's key scheme (the main frame's
    // command); the system menu's own binding, where the scheme gives one, would make the key
    // ambiguous and do nothing.
    if (QMenu* menu = systemMenu()) {
        for (QAction* action : menu->actions()) {
            QList<QKeySequence> keys = action->shortcuts();
            if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4)) > 0) action->setShortcuts(keys);
        }
    }
    m_doc->Doc().AddView(m_page);
    m_doc->AddFrame(this);
}

CChildFrame::~CChildFrame() {
    // The area still lists this window while it goes: it shows no document from now on.
    SiteDocument* doc = std::exchange(m_doc, nullptr);
    // The view goes first, because RemoveFrame may end the document. The page itself still exists
    // here; Qt deletes child widgets after this body.
    doc->Doc().RemoveView(m_page);
    doc->RemoveFrame(this);  // the last window ends the document
}

void CChildFrame::OnInitialUpdate() {
    m_container->Tree()->OnInitialUpdate();
    m_page->OnInitialUpdate();
    m_page->Widget()->setFocus();
}

QWidget* CChildFrame::PageWidget() const {
    return m_page->Widget();
}

void CChildFrame::ActivateNextPane(bool previous) {
    QWidget* panes[] = {m_container->Tree(), m_container->Progress(), m_page->Widget()};
    constexpr int n = 3;
    int current = -1;
    for (int i = 0; i < n; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus != nullptr && (focus == panes[i] || panes[i]->isAncestorOf(focus))) current = i;
    }
    const int next = current < 0 ? 0 : (current + (previous ? n - 1 : 1)) % n;
    panes[next]->setFocus(Qt::OtherFocusReason);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
    // The question comes before the stop: a copy running here is abandoned only after the
    // answer.
    if (m_doc != nullptr && !m_doc->IsClosing() &&
        ((m_doc->Frames().size() == 1 && !m_doc->CanCloseLastFrame()) ||
         !m_doc->Doc().CanCloseFrame())) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}
