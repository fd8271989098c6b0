// SPDX-License-Identifier: MIT
#pragma once

#include <QTextBrowser>

#include "ads/PagePane.h"

// The fallback page pane, on the text browser: it shows local files with their images and
// style sheets, never fetches anything from the network, and handles its links itself so that
// each one passes the redirection, which makes no test against the download folder here.
class CWebView : public QTextBrowser, public PagePane {
  public:
    explicit CWebView(CVandorDoc* doc, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    QUrl LoadedUrl() const override { return m_loaded; }

  protected:
    void Load(const QUrl& url) override;
    QVariant loadResource(int type, const QUrl& name) override;

  private:
    // The BeforeNavigate event: the redirection, then the page.
    void BeforeNavigate(const QUrl& url);

    QUrl m_loaded;
};
