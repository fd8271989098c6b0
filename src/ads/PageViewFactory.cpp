// SPDX-License-Identifier: MIT
#include "ads/PageViewFactory.h"

#include <unistd.h>

#include <QtGlobal>

#include "ads/CWebView.h"
#ifdef TRAWLIX_HAVE_WEBENGINE
#include "ads/MyHtmlView.h"
#endif

PageViewChoice ChoosePageView(const QString& asked, bool root) {
    if (asked == QLatin1String("fallback")) return {PageViewKind::WebView, false};
    if (asked == QLatin1String("browser")) return {PageViewKind::HtmlView, false};
    if (root) return {PageViewKind::WebView, true};
    return {PageViewKind::HtmlView, false};
}

PageViewChoice ChoosePageView() {
    return ChoosePageView(qEnvironmentVariable(kPageViewVariable), ::geteuid() == 0);
}

QString PageViewNoteAtStart() {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (ChoosePageView().forRoot)
        return QStringLiteral(
            "Running as root: pages are shown in the simple view, the browser cannot be "
            "sandboxed (TRAWLIX_PAGE_VIEW=browser chooses it anyway)");
#endif
    return {};
}

PagePane* CreatePageView(CVandorDoc* doc, QWidget* parent) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (ChoosePageView().kind == PageViewKind::HtmlView) {
        if (MyHtmlView* view = MyHtmlView::Create(doc, parent)) return view;
    }
#endif
    return new CWebView(doc, parent);
}
