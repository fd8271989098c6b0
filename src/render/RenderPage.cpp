// SPDX-License-Identifier: MIT
#include "RenderPage.h"

#include <QVariant>
#include <QWebEngineFileSystemAccessRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

namespace {

constexpr int kTickMs = 100;
constexpr int kQuietMs = 500;  // without a request: the network is quiet
constexpr int kMaxScrolls = 200;
constexpr int kMaxClicks = 200;
// After the cap, the page's own script may still hold its thread: what it has is collected
// only if it answers within this.
constexpr int kCollectGraceMs = 2000;

// Every reference a copier could follow, resolved by the document itself.
const char* const kCollectScript = R"((() => {
  const out = [];
  const add = (v) => { if (typeof v === 'string' && v) out.push(v); };
  for (const e of document.querySelectorAll('a[href],area[href],link[href]')) add(e.href);
  for (const e of document.querySelectorAll('[src]')) add(e.src);
  for (const e of document.querySelectorAll('img')) add(e.currentSrc);
  for (const e of document.querySelectorAll('object[data]')) add(e.data);
  for (const e of document.querySelectorAll('video[poster]')) add(e.poster);
  for (const e of document.querySelectorAll('[srcset]')) {
    for (const part of (e.getAttribute('srcset') || '').split(',')) {
      const u = part.trim().split(/\s+/)[0];
      if (u) try { add(new URL(u, document.baseURI).href); } catch (x) {}
    }
  }
  return out;
})())";

const char* const kScrollScript = R"((() => {
  const h = document.scrollingElement || document.documentElement;
  const before = window.scrollY;
  window.scrollBy(0, Math.max(200, window.innerHeight - 50));
  return window.scrollY === before && window.scrollY + window.innerHeight >= h.scrollHeight - 2;
})())";

// Clicks the page's own links; the navigations they start are refused, so only what the
// scripts make of them (pushState, hash routes) happens.
const char* const kClickScript = R"((() => {
  let n = 0;
  for (const a of Array.from(document.querySelectorAll('a[href]')).slice(0, %1)) {
    try { if (new URL(a.href).origin !== location.origin) continue; } catch (x) { continue; }
    if (a.hasAttribute('download') || (a.target && a.target !== '_self')) continue;
    a.click();
    ++n;
  }
  return n;
})())";

// The document as the scripts left it, without the scripts that run: they have run, and a
// browser opening the copy would run them again over what they built (a menu built twice).
// Data blocks (JSON and the like) stay.
const char* const kDocumentScript = R"((() => {
  const runs = /^(|module|importmap|speculationrules|(text|application)\/(x-)?(java|ecma|j|live)script(1\.[0-5])?)$/;
  const root = document.documentElement.cloneNode(true);
  for (const s of root.querySelectorAll('script'))
    if (runs.test((s.getAttribute('type') || '').trim().toLowerCase())) s.remove();
  const d = document.doctype;
  let head = '';
  if (d) {
    head = '<!DOCTYPE ' + d.name;
    if (d.publicId) head += ' PUBLIC "' + d.publicId + '"';
    if (d.systemId) head += (d.publicId ? '' : ' SYSTEM') + ' "' + d.systemId + '"';
    head += '>\n';
  }
  return head + root.outerHTML;
})())";

bool SameDocument(const QUrl& a, const QUrl& b) {
    return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}

class RenderWebPage : public QWebEnginePage {
  public:
    RenderWebPage(QWebEngineProfile* profile, const RenderRules& rules, QUrl address,
                  std::function<void(const char*, const QUrl&)> found, QObject* parent)
        : QWebEnginePage(profile, parent),
          m_rules(rules),
          m_address(std::move(address)),
          m_found(std::move(found)) {}

    bool m_loaded = false;

  protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override {
        if (!m_rules.Allows(url)) return false;
        if (!isMainFrame) return true;
        // The page's own load and the server's redirections of it; a move to another
        // document is a link to follow, not a place for this page to go.
        if (!m_loaded && (type == NavigationTypeTyped || type == NavigationTypeRedirect ||
                          SameDocument(url, m_address)))
            return true;
        if (SameDocument(url, this->url())) return true;
        if (RenderRules::Reportable(url)) m_found("link", url);
        return false;
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override {}

  private:
    const RenderRules& m_rules;
    const QUrl m_address;
    std::function<void(const char*, const QUrl&)> m_found;
};

}  // namespace

class RenderPageFilter : public QWebEngineUrlRequestInterceptor {
  public:
    RenderPageFilter(const RenderRules& rules, std::function<void(const QUrl&)> seen,
                     QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_rules(rules), m_seen(std::move(seen)) {}

    // Called on the GUI thread.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QUrl url = info.requestUrl();
        if (!m_rules.Allows(url)) {
            info.block(true);
            return;
        }
        for (const auto& [name, value] : m_rules.headers) info.setHttpHeader(name, value);
        m_seen(url);
    }

  private:
    const RenderRules& m_rules;
    std::function<void(const QUrl&)> m_seen;
};

RenderPage::RenderPage(QWebEngineProfile* profile, const RenderRules& rules, const QUrl& address,
                       int mode, int seconds, Report report)
    : m_rules(rules), m_mode(mode), m_report(std::move(report)) {
    m_sinceRequest.start();
    m_view = std::make_unique<QWebEngineView>();
    auto found = [this](const char* kind, const QUrl& url) {
        if (m_step == Step::Done || !RenderRules::Reportable(url)) return;
        const QUrl bare = url.adjusted(QUrl::RemoveFragment);
        if (m_reported.contains(bare) && std::string_view(kind) != "route") return;
        m_reported.insert(bare);
        m_report.found(kind, url);
    };
    auto* page = new RenderWebPage(profile, rules, address, found, m_view.get());
    m_filter = new RenderPageFilter(
        rules,
        [this, found](const QUrl& url) {
            m_sinceRequest.restart();
            found("request", url);
        },
        page);
    page->setUrlRequestInterceptor(m_filter);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
    settings->setAttribute(QWebEngineSettings::AllowWindowActivationFromJavaScript, false);
    settings->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    settings->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    QObject::connect(page, &QWebEnginePage::featurePermissionRequested, page,
                     [page](const QUrl& origin, QWebEnginePage::Feature feature) {
                         page->setFeaturePermission(origin, feature,
                                                    QWebEnginePage::PermissionDeniedByUser);
                     });
    QObject::connect(page, &QWebEnginePage::fileSystemAccessRequested, page,
                     [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::registerProtocolHandlerRequested, page,
                     [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
    QObject::connect(page, &QWebEnginePage::urlChanged, this, [this, found](const QUrl& url) {
        if (m_step == Step::Routing) found("route", url);
    });
    QObject::connect(page, &QWebEnginePage::loadFinished, this, [this, page](bool ok) {
        if (m_loaded) return;
        if (!ok && page->url().isEmpty()) {
            Finish("failed", QStringLiteral("the page did not load"));
            return;
        }
        m_loaded = page->m_loaded = true;
        m_step = Step::Scrolling;
    });
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, this,
                     [this](QWebEnginePage::RenderProcessTerminationStatus, int) {
                         Finish("failed", QStringLiteral("the page's process ended"));
                     });
    m_view->setPage(page);
    m_view->resize(1280, 900);
    m_view->show();

    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &RenderPage::Tick);
    m_tick.start();
    m_cap.setSingleShot(true);
    connect(&m_cap, &QTimer::timeout, this, [this, page] {
        if (m_step == Step::Done) return;
        if (m_step >= Step::Collecting) {
            Finish(m_cut ? "cut" : "quiet");
            return;
        }
        m_cut = true;
        page->triggerAction(QWebEnginePage::Stop);
        Collect();
        m_cap.start(kCollectGraceMs);
    });
    m_cap.start(seconds * 1000);
    page->load(address);
}

RenderPage::~RenderPage() = default;

bool RenderPage::Quiet() const {
    return m_sinceRequest.elapsed() >= kQuietMs;
}

void RenderPage::Tick() {
    if (m_waitingForScript) return;
    switch (m_step) {
        case Step::Scrolling:
            Scroll();
            break;
        case Step::Settling:
            if (Quiet()) Collect();
            break;
        case Step::Routing:
            if (Quiet()) Finish(m_cut ? "cut" : "quiet");
            break;
        default:
            break;
    }
}

void RenderPage::RunScript(const QString& script, std::function<void(const QVariant&)> then) {
    // Ticks wait for the answer; one that comes after the page moved on to another step is
    // dropped.
    m_waitingForScript = true;
    m_view->page()->runJavaScript(script,
                                  [this, step = m_step, then = std::move(then)](const QVariant& v) {
                                      m_waitingForScript = false;
                                      if (m_step == step) then(v);
                                  });
}

void RenderPage::Scroll() {
    RunScript(QString::fromLatin1(kScrollScript), [this](const QVariant& end) {
        if (end.toBool() || ++m_scrolls >= kMaxScrolls) m_step = Step::Settling;
    });
}

void RenderPage::Collect() {
    m_step = Step::Collecting;
    RunScript(QString::fromLatin1(kCollectScript), [this](const QVariant& v) {
        for (const QVariant& item : v.toList()) {
            const QUrl url(item.toString());
            if (!RenderRules::Reportable(url)) continue;
            const QUrl bare = url.adjusted(QUrl::RemoveFragment);
            if (m_reported.contains(bare)) continue;
            m_reported.insert(bare);
            m_report.found("link", url);
        }
        if (m_mode == 2)
            Serialise();
        else
            FollowLinks();
    });
}

void RenderPage::Serialise() {
    m_step = Step::Serialising;
    RunScript(QString::fromLatin1(kDocumentScript), [this](const QVariant& v) {
        if (v.typeId() == QMetaType::QString) m_report.document(v.toString());
        FollowLinks();
    });
}

void RenderPage::FollowLinks() {
    // A page cut at its cap has no time left to be followed.
    if (m_cut) {
        Finish("cut");
        return;
    }
    m_step = Step::Routing;
    RunScript(QString::fromLatin1(kClickScript).arg(kMaxClicks),
              [this](const QVariant&) { m_sinceRequest.restart(); });
}

void RenderPage::Finish(const char* end, const QString& reason) {
    if (m_step == Step::Done) return;
    m_step = Step::Done;
    m_tick.stop();
    m_cap.stop();
    m_report.done(end, reason);
}
