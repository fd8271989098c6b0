// SPDX-License-Identifier: MIT
// The program copies a site from the local test server: typed address, "Site Download", and
// the tree, the progress rows, the counters and the files all follow.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ads/PagePane.h"
#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "bars/CAddressBar.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"
#include "views/CPaneContainerView.h"
#include "views/CProgressCtrl.h"
#include "views/CStatusBarEx.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/SiteDocument.h"

namespace {

using testsupport::Response;

// Runs one whole download over HTTP against a server in the test process and compares what the
// parts of the program show for it. SetUp serves four small pages that link to one another; the
// test types the address, clicks the button and waits until tree and counters agree. Workers run
// beside the GUI thread, so their results are awaited, and the element list is searched under
// ElementLock. The element of c.html found there leads to the last check, the double-click.
Response Page(const std::string& body) {
    Response response;
    response.body = body;
    return response;
}

// Counts item and all its descendants that stand for an element. An item without one adds 0
// itself, but its children are still visited.
int ElementItems(const QTreeWidgetItem* item) {
    int n = MyTree::ElementOf(item) != nullptr ? 1 : 0;
    for (int i = 0; i < item->childCount(); ++i) n += ElementItems(item->child(i));
    return n;
}

class EndToEnd : public guitest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The links run in circles: a.html leads back to index.html, and sub/b.html to a.html. The
        // four fetches expected below therefore also show that no page is copied twice. pic.gif is
        // given no response, and no file is expected for it.
        server.Serve("/index.html",
                     Page("<html><a href=\"a.html\">A</a> <a href=\"sub/b.html\">B</a>"
                          "<img src=\"pic.gif\"></html>"));
        server.Serve("/a.html", Page("<html><a href=\"index.html\">home</a>"
                                     "<a href=\"c.html\">C</a></html>"));
        server.Serve("/sub/b.html", Page("<html><a href=\"../a.html\">A</a></html>"));
        server.Serve("/c.html", Page(std::string(20000, 'c')));
    }

    // A fixture's members outlive its TearDown, so the program is destroyed before the server it
    // talks to.
    testsupport::TestHttpServer server;
};

TEST_F(EndToEnd, TypedAddressAndSiteDownloadCopyTheSite) {
    ASSERT_TRUE(Start());
    Frame()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
    QLineEdit* edit = Frame()->AddressEdit();
    edit->setFocus();
    QTest::keyClicks(edit, QString::fromStdString(server.url("/index.html")));
    QWidget* button = Frame()->AddressBar()->ButtonWidget(res::ID_SITE_DOWNLOAD);
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    guitest::ProcessEvents();
    EXPECT_TRUE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());

    CChildFrame* child = ActiveChild();
    MyTree* tree = child->Container()->Tree();
    const TransferCounters& counters = Frame()->Counters();
    ASSERT_TRUE(guitest::WaitUntil([&] {
        return tree->topLevelItemCount() == 1 && ElementItems(tree->topLevelItem(0)) == 4 &&
               counters.m_nFetched == 4;
    })) << "fetched "
        << counters.m_nFetched;

    const std::string host = server.host() + "/";
    EXPECT_EQ(testsupport::ListFiles(DownloadFolder()),
              (std::vector<std::string>{host + "a.html", host + "c.html", host + "index.html",
                                        host + "sub/b.html"}));
    // Every stored element stands for an item of this window's tree.
    SiteDocument* doc = ActiveDocument();
    sElemList* c = nullptr;
    {
        std::lock_guard<std::mutex> lock(ElementLock);
        for (const auto& element : doc->Doc().m_ElemList) {
            if (!element->m_bLoaded) continue;
            auto* item = static_cast<QTreeWidgetItem*>(element->m_hTreeItem);
            ASSERT_NE(item, nullptr) << element->m_Url;
            EXPECT_EQ(item->treeWidget(), tree);
            if (element->m_Url == server.url("/c.html")) c = element.get();
        }
    }
    ASSERT_NE(c, nullptr);

    // The workers reported to the progress rows and the status bar.
    MyProgress* progress = child->Container()->Progress();
    ASSERT_TRUE(guitest::WaitUntil([&] { return progress->LabelText(0) == " "; }));
    EXPECT_EQ(progress->GetBar(0)->GetPos(), 0);
    EXPECT_FALSE(Frame()->StatusBar()->GetPaneText(0).isEmpty());
    Frame()->OnTimer();
    EXPECT_EQ(Frame()->StatusBar()->GetPaneText(2), "0004");
    std::size_t bytes = 0;
    for (const auto& file : testsupport::ListFiles(DownloadFolder()))
        bytes += testsupport::ReadFile(DownloadFolder() + file).size();
    EXPECT_EQ(counters.m_nBytes, static_cast<int>(bytes));
    EXPECT_EQ(Frame()->StatusBar()->GetPaneText(3), "0019 KB");  // 20 000 bytes and the pages

    // The list drained: the download ends by itself and says how it went.
    ASSERT_TRUE(guitest::WaitUntil([&] { return !doc->Doc().IsRunning(); }));
    EXPECT_FALSE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());
    // The picture the page needs is not served.
    EXPECT_EQ(Frame()->StatusBar()->GetPaneText(0), "4 stored, 1 failed (1 refused by the server)");

    // A double-click on the stored page shows its local copy, under the page's own address.
    auto* item = static_cast<QTreeWidgetItem*>(c->m_hTreeItem);
    tree->setCurrentItem(item);
    tree->OnDblclk();
    const QUrl stored(QString::fromStdString("trawlix-copy://" + server.host() + "/c.html"));
    EXPECT_TRUE(guitest::WaitUntil([&] { return child->Page()->LoadedUrl() == stored; }))
        << child->Page()->LoadedUrl().toString().toStdString();
    EXPECT_TRUE(child->Page()->LocalMode());
}

TEST_F(EndToEnd, AFullDiskIsToldOnceAndStopsTheSite) {
    testsupport::TestHttpServer slow(
        testsupport::TestHttpServer::Options{.delay = std::chrono::milliseconds(1500)});
    slow.Serve("/index.html", Page("<html>slow</html>"));
    ASSERT_TRUE(Start());
    Frame()->AddressEdit()->setText(QString::fromStdString(slow.url("/index.html")));
    Trigger(res::ID_SITE_DOWNLOAD);
    SiteDocument* doc = ActiveDocument();
    ASSERT_TRUE(doc->Doc().IsRunning());
    ASSERT_TRUE(slow.WaitForRequests(1));

    guitest::ModalAnswerer answer;
    const std::string message = "Cannot write to the download folder " + DownloadFolder() +
                                ": No space left on device. The download was stopped.";
    // Two workers meet the full disk, each on its own thread.
    std::thread([&] {
        doc->Events().DiskFull(message);
        doc->Events().DiskFull(message);
    }).join();
    ASSERT_TRUE(guitest::WaitUntil([&] { return answer.Count() >= 1; }));
    guitest::ProcessEvents();
    EXPECT_EQ(answer.Count(), 1);
    EXPECT_TRUE(answer.Texts().contains(QString::fromStdString(message)))
        << answer.Texts().join("|").toStdString();
    EXPECT_FALSE(doc->Doc().IsRunning());
    EXPECT_FALSE(Frame()->Action(res::ID_SITE_DOWNLOAD)->isChecked());
}

}  // namespace
