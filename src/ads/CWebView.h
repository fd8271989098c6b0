// SPDX-License-Identifier: MIT
#pragma once

#include <QTextBrowser>

#include "ads/PagePane.h"

class PaneBar;

// The fallback page pane, on the text browser: it shows local files and the copy with their
// images and style sheets, never fetches anything from the network, and handles its links
// itself so that each one passes OnBeforeNavigate. It has no scripts and no frames.
class CWebView : public QTextBrowser, public PagePane {
  public:
    explicit CWebView(CVandorDoc* doc, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    QUrl LoadedUrl() const override { return m_loaded; }
    void GoBack() override { backward(); }
    void GoForward() override { forward(); }
    PaneBar* Bar() const override { return m_bar; }

  protected:
    void Load(const QUrl& url) override;
    QVariant loadResource(int type, const QUrl& name) override;
    void doSetSource(const QUrl& name, QTextDocument::ResourceType type) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    // The BeforeNavigate event: the decision, then the page.
    void BeforeNavigate(const QUrl& url, bool clicked);

    PaneBar* m_bar;
    QUrl m_loaded;
};
