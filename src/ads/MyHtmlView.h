// SPDX-License-Identifier: MIT
#pragma once

#include <QWebEngineView>

#include "ads/PagePane.h"

// The page pane on the full browser. Its page asks OnBeforeNavigate2 before every navigation;
// in local mode the requests of a page never leave the machine, and a file reference whose
// name holds '%' escapes loads the stored file so named.
class MyHtmlView : public QWebEngineView, public PagePane {
  public:
    // nullptr when the browser cannot run here (its helper process is missing).
    static MyHtmlView* Create(CVandorDoc* doc, QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    QUrl LoadedUrl() const override { return m_loaded; }

    // The redirection before a navigation; false cancels it.
    bool OnBeforeNavigate2(const QUrl& url, bool mainFrame);
    // A request of the page shown: false blocks it, a changed url redirects it.
    bool FilterRequest(QUrl& url) const;

  protected:
    void Load(const QUrl& url) override;

  private:
    MyHtmlView(CVandorDoc* doc, QWidget* parent);

    QUrl m_loaded;
    QUrl m_pending;  // to load once the load under way has ended
    bool m_loading = false;
};
