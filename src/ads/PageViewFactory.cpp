// SPDX-License-Identifier: MIT
#include "ads/PageViewFactory.h"

#include <QtGlobal>

#include "ads/CWebView.h"
#ifdef TRAWLIX_HAVE_WEBENGINE
#include "ads/MyHtmlView.h"
#endif

PagePane* CreatePageView(CVandorDoc* doc, QWidget* parent) {
#ifdef TRAWLIX_HAVE_WEBENGINE
    if (qEnvironmentVariable(kPageViewVariable) != QLatin1String("fallback")) {
        if (MyHtmlView* view = MyHtmlView::Create(doc, parent)) return view;
    }
#endif
    return new CWebView(doc, parent);
}
