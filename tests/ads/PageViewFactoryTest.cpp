// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <unistd.h>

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

TEST(PageViewFactory, TheVariableChoosesElseRootGetsTheFallback) {
    struct Case {
        const char* asked;
        bool root;
        PageViewKind kind;
        bool forRoot;
    };
    const std::vector<Case> cases = {
        {"", false, PageViewKind::HtmlView, false},
        {"", true, PageViewKind::WebView, true},
        {"something else", true, PageViewKind::WebView, true},
        {"fallback", false, PageViewKind::WebView, false},
        {"fallback", true, PageViewKind::WebView, false},
        {"browser", true, PageViewKind::HtmlView, false},
    };
    for (const Case& c : cases) {
        const PageViewChoice choice = ChoosePageView(QString::fromUtf8(c.asked), c.root);
        EXPECT_EQ(choice.kind, c.kind) << c.asked << ", root " << c.root;
        EXPECT_EQ(choice.forRoot, c.forRoot) << c.asked << ", root " << c.root;
    }
}

TEST(PageViewFactory, TheChosenKindUnlessTheFullBrowserCannotRun) {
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
    // Unasked, this process's own user decides (the tests run as root in CI).
    const PageViewKind unasked = ::geteuid() == 0 ? PageViewKind::WebView : kFirst;
    const std::vector<Case> cases = {
        {nullptr, nullptr, unasked},
        {"something else", nullptr, unasked},
        {"browser", nullptr, kFirst},
        {"fallback", nullptr, PageViewKind::WebView},
        {"browser", "/nonexistent/QtWebEngineProcess", PageViewKind::WebView},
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
