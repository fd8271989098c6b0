// SPDX-License-Identifier: MIT
// Site downloads as a user meets them: each window its own download, the end seen and told,
// failing starts explained, and nothing lost when a changed site closes.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMdiArea>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/Gate.h"
#include "support/RefusingPort.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"
#include "views/CStatusBarEx.h"
#include "views/SiteDocument.h"

namespace {

using testsupport::Response;

Response Page(const std::string& body) {
    return Response{.body = "<html>" + body + "</html>"};
}

using guitest::Press;
using testsupport::Gate;

class SiteDownload : public guitest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
    }
    void TearDown() override {
        gate.Open();
        AppFixture::TearDown();
    }
    bool Running(SiteDocument* doc) const { return doc->Doc().IsRunning(); }
    QString Pane(int i) const { return Frame()->StatusBar()->GetPaneText(i); }
    void StartActive(const std::string& address) {
        Frame()->SetAddressText(address);
        Trigger(res::ID_SITE_DOWNLOAD);
    }
    // A page that links to a gated one: a download of it stores one page, then waits.
    void ServeGatedSite(const std::string& folder) {
        server.Serve(folder + "index.html", Page("<a href=\"slow.html\">slow</a>"));
        server.ServeWith(folder + "slow.html", [this](const testsupport::Request&) {
            gate.opened.wait();
            return Page("<p>slow</p>");
        });
    }
    bool Asked(const std::string& target) const {
        const auto requests = server.Requests();
        return std::any_of(requests.begin(), requests.end(),
                           [&](const testsupport::Request& r) { return r.target == target; });
    }

    Gate gate;
    testsupport::TestHttpServer server;
};

TEST_F(SiteDownload, EndsWhenDrainedAndTellsWhatWasStoredAndWhatFailed) {
    server.Serve("/site/index.html",
                 Page("<a href=\"a.html\">a</a> <a href=\"b.html\">b</a> "
                      "<a href=\"gone.html\">gone</a> <a href=\"cut.html\">cut</a>"));
    server.Serve("/site/a.html", Page("<p>a</p>"));
    server.Serve("/site/b.html", Page("<p>b</p>"));
    server.Serve("/site/gone.html", Response{.status = 404, .body = "no"});
    server.Serve("/site/cut.html", Response{.body = std::string(10000, 'x'),
                                            .hostile = testsupport::Hostile::CloseMidBody});
    SiteDocument* doc = ActiveDocument();
    {
        guitest::ModalAnswerer answer;
        StartActive(server.url("/site/index.html"));
        ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(doc); }));
        EXPECT_EQ(Pane(0), "3 stored, 2 failed (1 refused by the server, 1 on the network)");
        EXPECT_FALSE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());
        EXPECT_EQ(answer.Count(), 0);  // the start page was stored: no message box
    }

    // Everything is done: a second start says so and offers an update, which asks again.
    const std::size_t asked = server.Requests().size();
    {
        guitest::ModalAnswerer no(Press("No"));
        Trigger(res::ID_SITE_DOWNLOAD);
        ASSERT_TRUE(guitest::WaitUntil([&] { return no.Count() == 1; }));
        EXPECT_TRUE(no.Texts().join(" ").contains("nothing is left to do"));
    }
    EXPECT_FALSE(Running(doc));
    EXPECT_EQ(server.Requests().size(), asked);
    {
        guitest::ModalAnswerer yes(Press("Yes"));
        Trigger(res::ID_SITE_DOWNLOAD);
        ASSERT_TRUE(guitest::WaitUntil([&] { return yes.Count() == 1 && !Running(doc); }));
    }
    const auto requests = server.Requests();
    ASSERT_GT(requests.size(), asked);
    int rechecks = 0;
    for (std::size_t i = asked; i < requests.size(); ++i) {
        if (requests[i].target == "/site/a.html") {
            EXPECT_TRUE(requests[i].HasHeader("If-Modified-Since"));
            ++rechecks;
        }
    }
    EXPECT_EQ(rechecks, 1);
}

TEST_F(SiteDownload, EnterInTheAddressBoxStartsTheDownloadTheButtonWould) {
    ServeGatedSite("/site/");
    SiteDocument* doc = ActiveDocument();
    QLineEdit* edit = Frame()->AddressEdit();
    edit->setFocus();
    const std::string address = server.url("/site/index.html");
    QTest::keyClicks(edit, QString::fromStdString(address));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(Running(doc));
    EXPECT_TRUE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());
    ASSERT_TRUE(guitest::WaitUntil([&] { return Asked("/site/slow.html"); }));
    // Pressed again while the copy runs, Enter does not stop it.
    QTest::keyClick(edit, Qt::Key_Enter);
    guitest::ProcessEvents();
    EXPECT_TRUE(Running(doc));
    gate.Open();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(doc); }));
    EXPECT_EQ(Pane(0), "2 stored");
    EXPECT_EQ(doc->Doc().m_StartAddress, address);
    EXPECT_EQ(server.RequestsFor("/site/index.html").size(), 1u);

    // With everything done it asks what the button asks; the keypad's Enter counts too.
    guitest::ModalAnswerer no(Press("No"));
    QTest::keyClick(edit, Qt::Key_Enter);
    ASSERT_TRUE(guitest::WaitUntil([&] { return no.Count() == 1; }));
    EXPECT_TRUE(no.Texts().join(" ").contains("nothing is left to do"));
    EXPECT_FALSE(Running(doc));
}

TEST_F(SiteDownload, AFailingStartSaysWhyAndLeavesNoFolderBehind) {
    testsupport::RefusingPort refusing;
    server.Serve("/missing.html", Response{.status = 404, .body = "no"});
    const std::string file = dir / "a-file";
    testsupport::WriteFile(file, "x");
    const struct {
        const char* name;
        std::string address;
        std::string folder;  // "" the fixture's
        const char* says;
    } cases[] = {
        {"no server", "http://", "", "The address is not valid"},
        {"refused", refusing.url("/index.html"), "", "the server did not answer"},
        {"404", server.url("/missing.html"), "", "the server answered 404"},
        {"folder", server.url("/missing.html"), file + "/dl/", "The folder cannot be written"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteSetupString(setting::DownloadFolder.key,
                         c.folder.empty() ? DownloadFolder() : c.folder);
        Trigger(res::ID_FILE_NEW);
        SiteDocument* doc = ActiveDocument();
        guitest::ModalAnswerer answer;
        StartActive(c.address);
        ASSERT_TRUE(guitest::WaitUntil([&] { return answer.Count() == 1 && !Running(doc); }));
        EXPECT_TRUE(answer.Texts().join(" ").contains(QString::fromUtf8(c.says)))
            << answer.Texts().join(" ").toStdString();
        EXPECT_FALSE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());
        EXPECT_EQ(testsupport::ListFiles(DownloadFolder()), std::vector<std::string>{});
        std::error_code error;
        EXPECT_TRUE(std::filesystem::is_empty(DownloadFolder(), error) || error);
    }
}

TEST_F(SiteDownload, TwoWindowsDownloadApart) {
    ServeGatedSite("/a/");
    ServeGatedSite("/b/");
    SiteDocument* a = ActiveDocument();
    StartActive(server.url("/a/index.html"));
    ASSERT_TRUE(guitest::WaitUntil([&] { return Asked("/a/slow.html"); }));
    Trigger(res::ID_FILE_NEW);
    SiteDocument* b = ActiveDocument();
    EXPECT_EQ(Frame()->AddressEdit()->text(), "");  // the new window's own address
    StartActive(server.url("/b/index.html"));
    ASSERT_TRUE(guitest::WaitUntil([&] { return Asked("/b/slow.html"); }));

    // Stop in b stops b only; each has its own counters, and the bars show the active one's.
    Trigger(res::ID_SITE_DOWNLOAD);
    EXPECT_FALSE(Running(b));
    EXPECT_TRUE(Running(a));
    EXPECT_EQ(DownloadRunning, 1);
    EXPECT_EQ(a->Services().Counters().m_nFetched, 1);
    EXPECT_EQ(b->Services().Counters().m_nFetched, 1);
    Frame()->MdiArea()->setActiveSubWindow(a->Frames().front());
    guitest::ProcessEvents();
    EXPECT_EQ(Frame()->AddressEdit()->text().toStdString(), server.url("/a/index.html"));
    EXPECT_TRUE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());

    gate.Open();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(a); }));
    EXPECT_EQ(Pane(0), "2 stored");
    EXPECT_EQ(a->Services().Counters().m_nFetched, 2);
    // The stop let b's worker finish its element, and b took nothing after it.
    EXPECT_TRUE(guitest::WaitUntil([&] { return b->Services().Counters().m_nFetched == 2; }));
    EXPECT_FALSE(Running(b));
    EXPECT_EQ(a->Doc().m_StartAddress, server.url("/a/index.html"));
    EXPECT_EQ(b->Doc().m_StartAddress, server.url("/b/index.html"));
}

TEST_F(SiteDownload, StopThenStartNeverRunsMoreWorkersThanTheSetting) {
    // Both workers are held by slow answers; a third page waits its turn.
    server.Serve("/index.html", Page("<a href=\"slow.html\">1</a><a href=\"slow2.html\">2</a>"
                                     "<a href=\"other.html\">3</a>"));
    for (const char* slow : {"/slow.html", "/slow2.html"}) {
        server.ServeWith(slow, [this](const testsupport::Request&) {
            gate.opened.wait();
            return Page("<p>slow</p>");
        });
    }
    server.Serve("/other.html", Page("<p>other</p>"));
    SiteDocument* doc = ActiveDocument();
    StartActive(server.url("/index.html"));
    ASSERT_TRUE(guitest::WaitUntil([&] { return Asked("/slow.html") && Asked("/slow2.html"); }));
    Trigger(res::ID_SITE_DOWNLOAD);  // stop: the workers in the slow answers go on
    ASSERT_FALSE(Running(doc));
    Trigger(res::ID_SITE_DOWNLOAD);  // and start again at once
    ASSERT_TRUE(Running(doc));
    int most = 0;
    // A bounded watch of the live workers while the slow answer still holds its worker.
    guitest::WaitUntil(
        [&] {
            most = std::max(most, LiveWorkerCount.load());
            return false;
        },
        std::chrono::milliseconds(400));
    EXPECT_LE(most, 2);
    EXPECT_FALSE(Asked("/other.html"));
    gate.Open();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(doc); }));
    EXPECT_TRUE(Asked("/other.html"));
    EXPECT_EQ(Pane(0), "4 stored");
}

TEST_F(SiteDownload, ClosingAChangedSiteAsksWhetherToSaveIt) {
    server.Serve("/index.html", Page("<a href=\"a.html\">a</a>"));
    server.Serve("/a.html", Page("<p>a</p>"));
    const std::string path = dir / "site.tlx";
    const struct {
        const char* press;
        bool closes;
        std::size_t elementsSaved;  // in the file afterwards
    } cases[] = {{"Cancel", false, 1}, {"Don't Save", true, 1}, {"Save", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        guitest::WriteSiteFile(path, server.url("/index.html"),
                               {{server.url("/index.html"), 0, "", 0}});
        app->OpenDocumentFile(QString::fromStdString(path));
        SiteDocument* doc = ActiveDocument();
        ASSERT_NE(doc, nullptr);
        Trigger(res::ID_SITE_DOWNLOAD);
        ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(doc); }));
        const int before = DocumentCount();
        {
            guitest::ModalAnswerer answer(Press(QString::fromUtf8(c.press)));
            ActiveChild()->close();
            ASSERT_TRUE(guitest::WaitUntil([&] { return answer.Count() == 1; }));
            EXPECT_EQ(answer.Texts().front(), "Save the site?");
            guitest::ProcessEvents();
        }
        EXPECT_EQ(DocumentCount(), c.closes ? before - 1 : before);
        testsupport::FakeFrame frame;
        CVandorDoc saved(frame, nullptr, nullptr, nullptr);
        ASSERT_EQ(saved.OpenFrom(path), "");
        EXPECT_EQ(saved.m_ElemList.size(), c.elementsSaved);
        if (!c.closes) {
            // Saved now, the window closes without a question.
            Trigger(res::ID_FILE_SAVE);
            guitest::ModalAnswerer none;
            ActiveChild()->close();
            ASSERT_TRUE(guitest::WaitUntil([&] { return DocumentCount() == before - 1; }));
            EXPECT_EQ(none.Count(), 0);
        }
    }
    // Quitting asks as well, and Cancel keeps the program and its running copy.
    ServeGatedSite("/q/");
    Trigger(res::ID_FILE_NEW);
    SiteDocument* running = ActiveDocument();
    StartActive(server.url("/q/index.html"));
    ASSERT_TRUE(guitest::WaitUntil([&] { return Asked("/q/slow.html"); }));
    const int open = DocumentCount();
    guitest::ModalAnswerer answer(Press("Cancel"));
    Frame()->close();
    ASSERT_TRUE(guitest::WaitUntil([&] { return answer.Count() == 1; }));
    guitest::ProcessEvents();
    EXPECT_TRUE(Running(running));
    EXPECT_EQ(DocumentCount(), open);
    EXPECT_TRUE(Frame()->isVisible());
}

}  // namespace
