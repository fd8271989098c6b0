// SPDX-License-Identifier: MIT
#include "ads/CopyScheme.h"

#ifdef TRAWLIX_HAVE_WEBENGINE
#include <QWebEngineUrlScheme>

#include "ads/StoredCopy.h"
#endif

void RegisterCopyScheme() {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (QWebEngineUrlScheme::schemeByName(kCopyScheme).name() == kCopyScheme) return;
    QWebEngineUrlScheme scheme(kCopyScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::HostAndPort);
    scheme.setDefaultPort(80);
    QWebEngineUrlScheme::Flags flags =
        QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled;
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    flags |= QWebEngineUrlScheme::FetchApiAllowed;
#endif
    scheme.setFlags(flags);
    QWebEngineUrlScheme::registerScheme(scheme);
#endif
}
