// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QUrl>

// What the renderer lets a page do: the schemes it may load, the hosts it may reach (all when
// none is named) and the header lines sent with every request.
struct RenderRules {
    QStringList onlyHosts;
    QList<QPair<QByteArray, QByteArray>> headers;

    // http, https and data only; and, with hosts named, only those.
    bool Allows(const QUrl& address) const {
        const QString scheme = address.scheme();
        if (scheme == QLatin1String("data")) return true;
        if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return false;
        return onlyHosts.isEmpty() || onlyHosts.contains(address.host());
    }
    // An address worth reporting: one a copier could fetch.
    static bool Reportable(const QUrl& address) {
        return address.isValid() && (address.scheme() == QLatin1String("http") ||
                                     address.scheme() == QLatin1String("https"));
    }
};
