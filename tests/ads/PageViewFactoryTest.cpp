// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>
#include <vector>

#include "ads/PagePane.h"
#include "ads/PageTestSupport.h"
#include "ads/PageViewFactory.h"

namespace {

// Sets an environment variable for the life of the object, or clears it for a null value.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const char* value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value != nullptr)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedVariable() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

  private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(PageViewFactory, TheFullBrowserUnlessItCannotRunOrTheFallbackIsAskedFor) {
    struct Case {
        const char* pageView;       // TRAWLIX_PAGE_VIEW
        const char* browserHelper;  // QTWEBENGINE_PROCESS_PATH
        PageViewKind expected;
    };
#ifdef TRAWLIX_HAVE_WEBENGINE
    constexpr PageViewKind kFirst = PageViewKind::HtmlView;
#else
    constexpr PageViewKind kFirst = PageViewKind::WebView;  // not built: always the fallback
#endif
    const std::vector<Case> cases = {
        {nullptr, nullptr, kFirst},
        {"something else", nullptr, kFirst},
        {"fallback", nullptr, PageViewKind::WebView},
        {nullptr, "/nonexistent/QtWebEngineProcess", PageViewKind::WebView},
    };
    for (const Case& c : cases) {
        ScopedVariable pageView(kPageViewVariable, c.pageView);
        ScopedVariable helper("QTWEBENGINE_PROCESS_PATH", c.browserHelper);
        QWidget parent;
        PagePane* view = CreatePageView(nullptr, &parent);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->Kind(), c.expected)
            << (c.pageView ? c.pageView : "-") << ", " << (c.browserHelper ? c.browserHelper : "-");
        EXPECT_EQ(view->Widget()->parentWidget(), &parent);
    }
}

}  // namespace
