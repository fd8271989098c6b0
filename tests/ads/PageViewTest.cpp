// SPDX-License-Identifier: MIT
// Both kinds of page pane on real files: local copies with their links, the sponsor page.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ads/CWebView.h"
#include "ads/PageTestSupport.h"
#include "ads/SponsorPage.h"
#include "ads/StoredFileUrl.h"
#include "app/GuiTestSupport.h"
#include "desktop/ProgramPaths.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

namespace {

using guitest::ClickTheLink;
using guitest::FirstImageWidth;
using guitest::Page;
using guitest::StoreImage;
using guitest::Title;
using testsupport::Response;

class PageView : public ::testing::TestWithParam<PageViewKind> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(WriteSetupInt(setting::VidSponsor.key, 0));
        ResetSponsorState(GetParam());
        doc.OnNewDocument();
    }
    void TearDown() override { ResetSponsorState(GetParam()); }

    std::unique_ptr<PagePane> Show() {
        std::unique_ptr<PagePane> view = guitest::MakePageView(GetParam(), &doc);
        view->Widget()->resize(640, 480);
        view->Widget()->show();
        return view;
    }
    bool WaitForLoad(PagePane* view, const QUrl& url) {
        return guitest::WaitUntil([&] { return view->LoadedUrl() == url; });
    }
    std::string Store(const std::string& relative, const std::string& content) {
        testsupport::WriteFile(folder + relative, content);
        return folder + relative;
    }

    testsupport::TempDir dir;
    std::string folder = dir / "dl/";
    testsupport::DownloadSettings settings{folder, 2};
    testsupport::FakeFrame frame;
    CVandorDoc doc{frame, nullptr, nullptr, nullptr};
};

TEST_P(PageView, StoredNamesWithEscapesAreShownAndFollowedAsWritten) {
    const std::string index = Store(
        "h/index.html", Page("index", R"(<img src="pic%3D.png"><a href="operator%3D.html">=</a>)"));
    const std::string stored = Store("h/operator%3D.html", Page("stored", "assignment"));
    // What a browser that decodes the names would find instead.
    Store("h/operator=.html", Page("decoded", "the wrong file"));
    StoreImage(folder + "h/pic%3D.png", 7);
    StoreImage(folder + "h/pic=.png", 3);
    std::unique_ptr<PagePane> view = Show();

    view->NavigateTo(index, true);
    ASSERT_TRUE(WaitForLoad(view.get(), view->AddressOfTarget(index, true)))
        << view->LoadedUrl().toString().toStdString();
    EXPECT_EQ(FirstImageWidth(view.get()), 7);
    EXPECT_EQ(UrlOfTarget(stored).toString(QUrl::FullyEncoded).toStdString(),
              "file://" + folder + "h/operator%253D.html");
    ClickTheLink(view.get());
    ASSERT_TRUE(WaitForLoad(view.get(), view->AddressOfTarget(stored, true)))
        << view->LoadedUrl().toString().toStdString();
    EXPECT_TRUE(guitest::WaitUntil([&] { return Title(view.get()) == "stored"; }))
        << Title(view.get()).toStdString();
    EXPECT_TRUE(view->LocalMode());
}

TEST_P(PageView, AnAbsoluteLinkOpensTheStoredFileAndNothingReachesTheNetwork) {
    testsupport::TestHttpServer server;
    server.Serve("/d/page.html", Response{.body = Page("live", "")});
    const std::string host = server.host();
    const std::string index =
        Store(host + "/d/index.html",
              Page("index", "<img src=\"" + server.url("/d/pic.png") + "\"><a href=\"" +
                                server.url("/d/page.html") + "\">page</a>"));
    const std::string page = Store(host + "/d/page.html", Page("local", ""));
    std::unique_ptr<PagePane> view = Show();

    view->NavigateTo(index, true);
    ASSERT_TRUE(WaitForLoad(view.get(), view->AddressOfTarget(index, true)));
    ClickTheLink(view.get());
    ASSERT_TRUE(WaitForLoad(view.get(), view->AddressOfTarget(page, true)))
        << view->LoadedUrl().toString().toStdString();
    EXPECT_TRUE(guitest::WaitUntil([&] { return Title(view.get()) == "local"; }));
    // A page that was not copied is missing from the copy: no index_N.html is guessed.
    view->NavigateTo(server.url("/d/gone/"), true);
    EXPECT_TRUE(WaitForLoad(view.get(),
                            QUrl(QString::fromStdString("trawlix-copy://" + host + "/d/gone/"))))
        << view->LoadedUrl().toString().toStdString();
    EXPECT_TRUE(server.Requests().empty()) << server.Requests().front().target;
}

TEST_P(PageView, OpenModeFollowsLinksUnchanged) {
    const std::string help =
        Store("elsewhere/help.html", Page("help", R"(<a href="next.html">n</a>)"));
    const std::string next = Store("elsewhere/next.html", Page("next", ""));
    std::unique_ptr<PagePane> view = Show();
    view->NavigateTo(help, false);
    ASSERT_TRUE(WaitForLoad(view.get(), UrlOfTarget(help)));
    EXPECT_FALSE(view->LocalMode());
    ClickTheLink(view.get());
    EXPECT_TRUE(WaitForLoad(view.get(), UrlOfTarget(next)))
        << view->LoadedUrl().toString().toStdString();
}

TEST_P(PageView, TheFirstViewOfARunShowsTheSponsorPageAsTheSettingSays) {
    const QUrl sponsor = QUrl::fromLocalFile(ProgramDataFolder() + "sponsor.html");
    const QUrl help = QUrl::fromLocalFile(ProgramDataFolder() + "help.html");
    const std::string marker = Store("marker.html", Page("marker", ""));
    struct Case {
        int kind;
        QUrl first;  // empty: nothing is loaded
    };
    // Kind 3 goes through the copy to its first link, the manual.
    const std::vector<Case> cases = {{0, {}},   {1, sponsor}, {2, {}},
                                     {3, help}, {5, sponsor}, {-1, sponsor}};
    for (const Case& c : cases) {
        ResetSponsorState(GetParam());
        ASSERT_TRUE(WriteSetupInt(setting::VidSponsor.key, c.kind));
        std::vector<std::unique_ptr<PagePane>> windows;
        for (int window = 0; window < 2; ++window) {
            windows.push_back(Show());
            PagePane* view = windows.back().get();
            view->OnInitialUpdate();
            if (window == 0 && !c.first.isEmpty()) {
                EXPECT_TRUE(WaitForLoad(view, c.first))
                    << c.kind << ": " << view->LoadedUrl().toString().toStdString();
                EXPECT_FALSE(view->LocalMode());
                continue;
            }
            // Nothing started: the next page is the first load that ends.
            view->NavigateTo(marker, true);
            ASSERT_TRUE(WaitForLoad(view, view->AddressOfTarget(marker, true)));
            EXPECT_EQ(view->LoadCount(), 1) << c.kind << ", window " << window;
        }
    }
    EXPECT_NE(testsupport::ReadFile(SponsorCopyPath()).find("VidSponsor"), std::string::npos);
}

TEST_P(PageView, TheSponsorCopyLeadsToItsFirstLinkAndOutlivesAFailedDownload) {
    testsupport::TestHttpServer server;
    server.Serve("/target.html", Response{.body = Page("target", "")});
    std::remove(SponsorCopyPath().c_str());
    std::unique_ptr<PagePane> view = Show();
    const std::string address = server.url("/sponsor.html");

    // No copy at all: the address itself.
    view->LoadSponsorCopy(address);
    EXPECT_TRUE(WaitForLoad(view.get(), QUrl(QString::fromStdString(address))));
    EXPECT_FALSE(view->LocalMode());

    server.Serve("/sponsor.html", Response{.body = "<a href=\"/no\"><A HREF=\"" +
                                                   server.url("/target.html") + "\">thanks</A>"});
    view->LoadSponsorCopy(address);
    EXPECT_TRUE(WaitForLoad(view.get(), QUrl(QString::fromStdString(server.url("/target.html")))));

    // The server fails now: the copy of the earlier download serves.
    server.Serve("/sponsor.html", Response{.status = 500, .body = "broken"});
    const std::string marker = Store("marker.html", Page("marker", ""));
    view->NavigateTo(marker, true);
    ASSERT_TRUE(WaitForLoad(view.get(), view->AddressOfTarget(marker, true)));
    view->LoadSponsorCopy(address);
    EXPECT_TRUE(WaitForLoad(view.get(), QUrl(QString::fromStdString(server.url("/target.html")))));
    EXPECT_NE(testsupport::ReadFile(SponsorCopyPath()).find("thanks"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PageView, ::testing::ValuesIn(guitest::PageViewKinds()),
                         guitest::KindName);

}  // namespace
