// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <string>

class QWebEngineProfile;

// Follows the cookie store of the full browser's profile, so that a session the user opened
// there by logging in can be handed to a download. User-interface thread only.
class SessionHandOver : public QObject {
  public:
    // Starts following profile's cookie store, the cookies it already holds included.
    SessionHandOver(QWebEngineProfile* profile, QObject* parent);

    // The browser's cookies that a request to host would carry, in the Netscape cookie-file
    // format, one a line.
    std::string CookiesFor(const QString& host) const;
    int CookieCount() const { return static_cast<int>(m_cookies.size()); }

    // One cookie as a line of the Netscape format; host stands for the domain of a cookie
    // that names none.
    static std::string NetscapeLine(const QNetworkCookie& cookie, const QString& host);
    // Whether a cookie of domain (with or without its leading dot) is sent to host.
    static bool DomainMatches(const QString& domain, const QString& host);

  private:
    void Added(const QNetworkCookie& cookie);
    void Removed(const QNetworkCookie& cookie);

    QList<QNetworkCookie> m_cookies;
};
