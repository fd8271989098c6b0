// SPDX-License-Identifier: MIT
#include "ads/MyHtmlView.h"

#include <QChildEvent>
#include <QFileInfo>
#include <QLayout>
#include <QLibraryInfo>
#include <QMouseEvent>
#include <QShortcut>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <utility>

#include "ads/CopyFetch.h"
#include "ads/CopySchemeHandler.h"
#include "ads/PaneBar.h"

namespace {

constexpr int kStopWait = 500;          // milliseconds
constexpr int kUserClickWindow = 1000;  // milliseconds

class MyHtmlPage : public QWebEnginePage {
  public:
    MyHtmlPage(QWebEngineProfile* profile, MyHtmlView* view)
        : QWebEnginePage(profile, view), m_view(view) {}

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        return m_view->OnBeforeNavigate2(url, type, isMainFrame);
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
        QUrl url = info.requestUrl();
        if (!m_view->AllowRequest(url)) {
            info.block(true);
        } else if (url != info.requestUrl()) {
            info.redirect(url);
        }
    }

  private:
    const MyHtmlView* m_view;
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
    : QWebEngineView(parent),
      PagePane(PageViewKind::HtmlView, doc),
      // Without a storage name the profile is off the record: no cookie, cache or history of
      // a shown page is written anywhere.
      m_profile(new QWebEngineProfile(this)),
      m_bar(new PaneBar(this, this)) {
    m_profile->installUrlSchemeHandler(kCopyScheme,
                                       new CopySchemeHandler([this] { return Copy(); }, m_profile));
    m_profile->setUrlRequestInterceptor(new RequestFilter(this, m_profile));
    AddCopyFetch(m_profile);
    QWebEngineSettings* settings = m_profile->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    setPage(new MyHtmlPage(m_profile, this));

    // The bar takes the top of the view; the page the rest.
    layout()->setContentsMargins(0, m_bar->sizeHint().height(), 0, 0);
    auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
    auto* forward = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Right), this);
    for (QShortcut* shortcut : {back, forward})
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(back, &QShortcut::activated, this, [this] { GoBack(); });
    connect(forward, &QShortcut::activated, this, [this] { GoForward(); });

    connect(this, &QWebEngineView::loadStarted, this, [this] { m_loading = true; });
    // The history has no signal of its own: it is read whenever the page shown may have changed.
    connect(this, &QWebEngineView::urlChanged, this, [this] { UpdateSteps(); });
    connect(this, &QWebEngineView::titleChanged, this, [this] { UpdateSteps(); });
    connect(this, &QWebEngineView::loadFinished, this, [this] {
        m_loaded = url();
        m_loading = false;
        UpdateSteps();
        LoadEnded();
        if (m_pending.isValid()) Load(std::exchange(m_pending, QUrl()));
    });
}

MyHtmlView::~MyHtmlView() {
    // The page goes before its profile, which is a child of this view.
    delete page();
}

void MyHtmlView::UpdateSteps() {
    m_bar->SetSteps(history()->canGoBack(), history()->canGoForward());
}

void MyHtmlView::resizeEvent(QResizeEvent* event) {
    QWebEngineView::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), m_bar->sizeHint().height());
}

bool MyHtmlView::event(QEvent* event) {
    // The browser draws and takes input in a child widget it makes itself: the mouse's side
    // buttons are read there.
    if (event->type() == QEvent::ChildAdded) {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType() && child != m_bar) child->installEventFilter(this);
    }
    return QWebEngineView::event(event);
}

bool MyHtmlView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)
        m_input.start();
    if (event->type() == QEvent::MouseButtonPress &&
        StepByMouseButton(static_cast<QMouseEvent*>(event)->button()))
        return true;
    return QWebEngineView::eventFilter(watched, event);
}

bool MyHtmlView::OnBeforeNavigate2(const QUrl& url, QWebEnginePage::NavigationType type,
                                   bool mainFrame) {
    if (type == QWebEnginePage::NavigationTypeBackForward && mainFrame) {
        OnHistoryStep(url);
        page()->settings()->setAttribute(QWebEngineSettings::AllowRunningInsecureContent,
                                         LocalMode());
        return true;
    }
    // A page's script can click a link too: only a click that follows the user's own input
    // in the page may leave for the desktop's browser.
    const bool clicked = type == QWebEnginePage::NavigationTypeLinkClicked && m_input.isValid() &&
                         m_input.elapsed() < kUserClickWindow;
    const Navigation navigation = OnBeforeNavigate(url, mainFrame, clicked);
    if (navigation.kind == Navigation::Proceed) return true;
    // A navigation of ours that is cancelled will not load; one the page started leaves the
    // page's own load as it is.
    if (mainFrame && type == QWebEnginePage::NavigationTypeTyped) m_loading = false;
    if (navigation.kind == Navigation::HandOff) HandOff(navigation.url);
    // Not from inside the browser's own question: it is answered first.
    if (navigation.kind == Navigation::Replace)
        QTimer::singleShot(0, this, [this, target = navigation.url] { Load(target); });
    return false;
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
    // A stored page's references to http addresses are requests the filter points at the
    // copy; the browser would refuse them from a secure page before the filter sees them.
    page()->settings()->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, LocalMode());
    m_loading = true;
    setUrl(url);
}
