// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QWebEngineView>

#include "ads/PagePane.h"

class PaneBar;
class QWebEngineProfile;

// The page pane on the full browser, with a browser profile of its own that keeps nothing on
// disk: its page asks OnBeforeNavigate before every navigation, the copy scheme is answered
// from the copy, and in local mode every request passes the request filter, so a stored
// page's scripts reach the files of its own copy and nothing else, here or on the network.
class MyHtmlView : public QWebEngineView, public PagePane {
  public:
    // nullptr when the browser cannot run here (its helper process is missing).
    static MyHtmlView* Create(CVandorDoc* doc, QWidget* parent = nullptr);
    ~MyHtmlView() override;

    QWidget* Widget() override { return this; }
    QUrl LoadedUrl() const override { return m_loaded; }
    void GoBack() override { back(); }
    void GoForward() override { forward(); }
    PaneBar* Bar() const override { return m_bar; }

    // The browser's question before a navigation; false cancels it.
    bool OnBeforeNavigate2(const QUrl& url, QWebEnginePage::NavigationType type, bool mainFrame);
    bool AllowRequest(QUrl& url) const { return FilterRequest(url); }

  protected:
    void Load(const QUrl& url) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    MyHtmlView(CVandorDoc* doc, QWidget* parent);
    void UpdateSteps();

    QWebEngineProfile* m_profile;
    PaneBar* m_bar;
    QElapsedTimer m_input;  // since the user's last click or key in the page
    QUrl m_loaded;
    QUrl m_pending;  // to load once the load under way has ended
    bool m_loading = false;
};
