// SPDX-License-Identifier: MIT
#include "ads/MyHtmlView.h"

#include <QFileInfo>
#include <QLibraryInfo>
#include <QSet>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>
#include <utility>

#include "ads/StoredFileUrl.h"

namespace {

constexpr int kStopWait = 500;  // milliseconds

class MyHtmlPage : public QWebEnginePage {
  public:
    explicit MyHtmlPage(MyHtmlView* view) : QWebEnginePage(view), m_view(view) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        return m_view->OnBeforeNavigate2(url, isMainFrame);
    }

  private:
    MyHtmlView* m_view;
};

class RequestFilter : public QWebEngineUrlRequestInterceptor {
  public:
    RequestFilter(const MyHtmlView* view, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_view(view) {}

    // Called on the user-interface thread.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        // The request a redirection leads to comes by again: it is the stored file itself.
        if (m_redirected.remove(info.requestUrl())) return;
        QUrl url = info.requestUrl();
        if (!m_view->FilterRequest(url)) {
            info.block(true);
        } else if (url != info.requestUrl()) {
            m_redirected.insert(url);
            info.redirect(url);
        }
    }

  private:
    const MyHtmlView* m_view;
    QSet<QUrl> m_redirected;
};

QString HelperProcess() {
    const QString named = qEnvironmentVariable("QTWEBENGINE_PROCESS_PATH");
    if (!named.isEmpty()) return named;
    return QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) +
           QStringLiteral("/QtWebEngineProcess");
}

}  // namespace

MyHtmlView* MyHtmlView::Create(CVandorDoc* doc, QWidget* parent) {
    if (!QFileInfo(HelperProcess()).isExecutable()) return nullptr;
    return new MyHtmlView(doc, parent);
}

MyHtmlView::MyHtmlView(CVandorDoc* doc, QWidget* parent)
    : QWebEngineView(parent), PagePane(PageViewKind::HtmlView, doc) {
    auto* page = new MyHtmlPage(this);
    // A child of the page, so it lives as long as the page asks it.
    page->setUrlRequestInterceptor(new RequestFilter(this, page));
    setPage(page);
    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        m_loaded = url();
        m_loading = false;
        LoadEnded();
        if (m_pending.isValid()) Load(std::exchange(m_pending, QUrl()));
    });
}

bool MyHtmlView::OnBeforeNavigate2(const QUrl& url, bool mainFrame) {
    const std::optional<std::string> replacement = OnBeforeNavigate(url, mainFrame);
    if (!replacement) return true;
    if (mainFrame) m_loading = false;  // this navigation will not load
    // Not from inside the browser's own question: it is answered first.
    QTimer::singleShot(0, this, [this, target = *replacement] { NavigateTo(target, true); });
    return false;
}

bool MyHtmlView::FilterRequest(QUrl& url) const {
    if (!LocalMode()) return true;
    if (!url.isLocalFile()) {
        const QString scheme = url.scheme();
        return scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
               scheme != QLatin1String("ftp") && scheme != QLatin1String("ws") &&
               scheme != QLatin1String("wss");
    }
    url = UrlOfTarget(TargetOfUrl(url, ShownPath()));
    return true;
}

void MyHtmlView::Load(const QUrl& url) {
    // A navigation started while another one still loads can be lost by the browser: the
    // other one is stopped first, and this one follows when it has ended.
    if (m_loading) {
        m_pending = url;
        stop();
        // Should the stopped load not report its end, this one goes ahead all the same.
        QTimer::singleShot(kStopWait, this, [this] {
            if (!m_pending.isValid()) return;
            m_loading = false;
            Load(std::exchange(m_pending, QUrl()));
        });
        return;
    }
    m_loading = true;
    setUrl(url);
}
