// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <cstdint>
#include <functional>
#include <memory>

#include "RenderRules.h"

class QVariant;
class QWebEngineProfile;
class QWebEngineView;
class RenderPageFilter;

// One page in the renderer: loaded, scrolled to its end in steps, left until the network is
// quiet (or cut at its time cap), its links collected, its own links clicked to find the routes
// its scripts make, and, in mode 2, its document serialised. Lives on the GUI thread.
class RenderPage : public QObject {
    Q_OBJECT

  public:
    struct Report {
        // kind ("request", "link" or "route") and address, as they are found.
        std::function<void(const char* kind, const QUrl& address)> found;
        std::function<void(const QString& document)> document;
        // "quiet", "cut" or "failed"; reason for "failed". The page is done after it.
        std::function<void(const char* end, const QString& reason)> done;
    };

    RenderPage(QWebEngineProfile* profile, const RenderRules& rules, const QUrl& address, int mode,
               int seconds, Report report);
    ~RenderPage() override;

  private:
    enum class Step { Loading, Scrolling, Settling, Collecting, Routing, Serialising, Done };

    void OnRequest(const QUrl& address);
    void Tick();
    // Runs script in the page and hands its answer to then while the page is still at the
    // step it was at.
    void RunScript(const QString& script, std::function<void(const QVariant&)> then);
    void Scroll();
    void Collect();
    void FollowLinks();
    void Serialise();
    void Finish(const char* end, const QString& reason = {});
    bool Quiet() const;

    const RenderRules& m_rules;
    const int m_mode;
    Report m_report;
    std::unique_ptr<QWebEngineView> m_view;
    RenderPageFilter* m_filter = nullptr;  // owned by the page
    QTimer m_tick;
    QTimer m_cap;
    QElapsedTimer m_sinceRequest;
    QSet<QUrl> m_reported;
    Step m_step = Step::Loading;
    bool m_loaded = false;
    bool m_cut = false;
    bool m_waitingForScript = false;
    int m_scrolls = 0;
};
