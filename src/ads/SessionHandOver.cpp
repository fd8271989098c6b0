// SPDX-License-Identifier: MIT
#include "ads/SessionHandOver.h"

#include <QDateTime>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

SessionHandOver::SessionHandOver(QWebEngineProfile* profile, QObject* parent) : QObject(parent) {
    QWebEngineCookieStore* store = profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &SessionHandOver::Added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &SessionHandOver::Removed);
    store->loadAllCookies();
}

void SessionHandOver::Added(const QNetworkCookie& cookie) {
    Removed(cookie);
    m_cookies.push_back(cookie);
}

void SessionHandOver::Removed(const QNetworkCookie& cookie) {
    m_cookies.removeIf([&](const QNetworkCookie& kept) { return kept.hasSameIdentifier(cookie); });
}

bool SessionHandOver::DomainMatches(const QString& domain, const QString& host) {
    QString bare = domain.startsWith(u'.') ? domain.mid(1) : domain;
    if (bare.isEmpty()) return false;
    return host.compare(bare, Qt::CaseInsensitive) == 0 ||
           host.endsWith(u'.' + bare, Qt::CaseInsensitive);
}

std::string SessionHandOver::NetscapeLine(const QNetworkCookie& cookie, const QString& host) {
    const QString domain = cookie.domain().isEmpty() ? host : cookie.domain();
    const bool subdomains = domain.startsWith(u'.');
    const QString path = cookie.path().isEmpty() ? QStringLiteral("/") : cookie.path();
    const qint64 expiry = cookie.isSessionCookie() ? 0 : cookie.expirationDate().toSecsSinceEpoch();
    // Tabs and line ends would break the line apart: such a cookie is no cookie of a site.
    QString line = (cookie.isHttpOnly() ? QStringLiteral("#HttpOnly_") : QString()) + domain +
                   u'\t' + (subdomains ? "TRUE" : "FALSE") + u'\t' + path + u'\t' +
                   (cookie.isSecure() ? "TRUE" : "FALSE") + u'\t' + QString::number(expiry) +
                   u'\t' + QString::fromUtf8(cookie.name()) + u'\t' +
                   QString::fromUtf8(cookie.value());
    if (line.contains(u'\n') || line.contains(u'\r') || line.count(u'\t') != 6) return {};
    return line.toStdString();
}

std::string SessionHandOver::CookiesFor(const QString& host) const {
    std::string text;
    for (const QNetworkCookie& cookie : m_cookies) {
        if (!cookie.domain().isEmpty() && !DomainMatches(cookie.domain(), host)) continue;
        const std::string line = NetscapeLine(cookie, host);
        if (line.empty()) continue;
        text += line;
        text += '\n';
    }
    return text;
}
