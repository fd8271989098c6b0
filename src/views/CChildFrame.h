// SPDX-License-Identifier: MIT
#pragma once

#include <QMdiSubWindow>

class CPaneContainerView;
class PagePane;
class QSplitter;
class SiteDocument;

// The window of one site document inside the main window: the left column (tree above the
// progress view), 250 pixels wide at first, and the page pane on the right. It opens
// maximised. Closing it stops the document's download first.
class CChildFrame : public QMdiSubWindow {
  public:
    static constexpr int kLeftColumnWidth = 250;

    explicit CChildFrame(SiteDocument* doc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    // The views' first update: the tree shows the elements present now, the page pane takes
    // the sponsor decision.
    void OnInitialUpdate();
    // F6 and Shift+F6: the keyboard focus to the next or previous pane.
    void ActivateNextPane(bool previous);

    // nullptr once the window is being destroyed.
    SiteDocument* Document() const { return m_doc; }
    CPaneContainerView* Container() const { return m_container; }
    PagePane* Page() const { return m_page; }
    QWidget* PageWidget() const;
    QSplitter* Splitter() const { return m_wndSplitter; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    SiteDocument* m_doc;
    QSplitter* m_wndSplitter;
    CPaneContainerView* m_container;
    PagePane* m_page;
};
