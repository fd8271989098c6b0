// SPDX-License-Identifier: MIT
// DownLoad > Log In...: the user logs in to a local form in the full browser view, "Use This
// Session" hands the browser's cookies to the document, and the next Site Download copies the
// pages behind the login with them. The simple view offers no session and says so.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QUrl>
#include <set>
#include <string>

#include "ads/PagePane.h"
#include "ads/PageTestSupport.h"
#include "ads/PageViewFactory.h"
#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/LogInWindow.h"
#include "app/PageViewAppFixture.h"
#include "app/Resource.h"
#include "site/CVandorDoc.h"
#include "support/LoginSite.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"
#include "views/SiteDocument.h"
#ifdef TRAWLIX_HAVE_WEBENGINE
#include <QWebEnginePage>

#include "ads/MyHtmlView.h"
#include "support/TestFiles.h"
#endif

namespace {

using testsupport::LoginSite;

class LogIn : public guitest::PageViewAppFixture {
  protected:
    void SetUp() override {
        PageViewAppFixture::SetUp();
        LoginSite::ServeSession(server);
    }

    LogInWindow* OpenWindow() {
        Trigger(res::ID_LOG_IN);
        guitest::ProcessEvents();
        return ActiveChild()->findChild<LogInWindow*>();
    }

    testsupport::TestHttpServer server;
};

TEST_P(LogIn, TheBrowsersSessionGoesOnInTheNextSiteDownload) {
    ASSERT_TRUE(Start());
    Frame()->SetAddressText(server.url("/login"));
    Frame()->UpdateCommandUi();
    QAction* command = Frame()->Action(res::ID_LOG_IN);
    if (GetParam() == PageViewKind::WebView) {
        EXPECT_FALSE(command->isEnabled());
        EXPECT_TRUE(command->toolTip().contains("full browser view"))
            << command->toolTip().toStdString();
        EXPECT_EQ(LogInWindow::Open(ActiveChild()->Page(), ActiveDocument()->Doc(),
                                    QString::fromStdString(server.url("/login")), ActiveChild()),
                  nullptr);
        return;
    }
#ifdef TRAWLIX_HAVE_WEBENGINE
    ASSERT_TRUE(command->isEnabled());
    LogInWindow* window = OpenWindow();
    ASSERT_NE(window, nullptr);
    auto* page = dynamic_cast<MyHtmlView*>(ActiveChild()->Page());
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(guitest::WaitUntil(
        [&] { return page->LoadedUrl() == QUrl(QString::fromStdString(server.url("/login"))); }));
    EXPECT_FALSE(page->LocalMode());

    // The user sends the form as in any browser; the site sets its cookie and shows its page.
    page->page()->runJavaScript(QStringLiteral("document.forms[0].submit()"));
    ASSERT_TRUE(guitest::WaitUntil([&] {
        return page->LoadedUrl() == QUrl(QString::fromStdString(server.url("/index.html")));
    })) << page->LoadedUrl().toString().toStdString();
    window->UseButton()->click();
    EXPECT_GE(window->HandedOver(), 1);
    CVandorDoc& doc = ActiveDocument()->Doc();
    EXPECT_NE(
        doc.Download().Cookies().ToNetscape().find("\tsid\t" + std::string(LoginSite::kSession)),
        std::string::npos)
        << doc.Download().Cookies().ToNetscape();

    server.ClearRequests();
    Frame()->SetAddressText(server.url("/index.html"));
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitUntil([&] {
        return testsupport::ListFiles(DownloadFolder()).size() == std::size(LoginSite::kPages);
    })) << testsupport::ListFiles(DownloadFolder()).size();
    for (const testsupport::Request& request : server.Requests()) {
        EXPECT_NE(request.Header("Cookie").find("sid=" + std::string(LoginSite::kSession)),
                  std::string::npos)
            << request.target;
    }
    Trigger(res::ID_SITE_DOWNLOAD);
#endif
}

INSTANTIATE_TEST_SUITE_P(Kinds, LogIn, ::testing::ValuesIn(guitest::PageViewKinds()),
                         guitest::KindName);

}  // namespace
