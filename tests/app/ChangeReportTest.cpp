// SPDX-License-Identifier: MIT
// The end of an update in the desktop program: its counts in the status pane and the dialog
// of the changed and gone pages, which opens one in the page pane.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QTest>
#include <ctime>
#include <mutex>

#include "ads/PagePane.h"
#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/ChangeReportDialog.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"
#include "views/CStatusBarEx.h"
#include "views/SiteDocument.h"

namespace {

using testsupport::Response;

class ChangeReport : public guitest::AppFixture {
  protected:
    testsupport::TestHttpServer server;
};

TEST_F(ChangeReport, AnUpdateEndsWithItsCountsAndTheChangedAndGonePages) {
    server.Serve("/a.html", {.status = 304});
    server.Serve("/b.html", {.body = "<html>b, new</html>", .lastModified = std::time(nullptr)});
    const std::string host = DownloadFolder() + server.host() + "/";
    const std::string path = dir / "site.tlx";
    guitest::WriteSiteFile(path, server.url("/a.html"),
                           {{server.url("/a.html"), 1, host + "a.html", 10},
                            {server.url("/b.html"), 1, host + "b.html", 10},
                            {server.url("/c.html"), 1, host + "c.html", 10}});
    ASSERT_TRUE(Start({QString::fromStdString(path)}));
    SiteDocument* doc = ActiveDocument();
    ASSERT_NE(doc, nullptr);
    Trigger(res::ID_SITE_DOWNLOAD);
    ASSERT_TRUE(guitest::WaitUntil([&] {
        std::lock_guard lock(ElementLock);
        for (const auto& element : doc->Doc().m_ElemList)
            if (!element->m_bDone || element->m_bInWork) return false;
        return true;
    }));
    Frame()->EndOfDownload();

    EXPECT_EQ(Frame()->StatusBar()->GetPaneText(0),
              "0 new, 1 changed, 1 unchanged, 1 gone, 0 failed");
    ChangeReportDialog* dialog = Frame()->ChangeReport();
    ASSERT_NE(dialog, nullptr);
    QListWidget* pages = dialog->Pages();
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->item(0)->text().toStdString(), "changed\t" + server.url("/b.html"));
    EXPECT_EQ(pages->item(1)->text().toStdString(), "gone\t" + server.url("/c.html"));

    emit pages->itemDoubleClicked(pages->item(0));
    const QUrl stored(QString::fromStdString("trawlix-copy://" + server.host() + "/b.html"));
    EXPECT_TRUE(guitest::WaitUntil([&] { return ActiveChild()->Page()->LoadedUrl() == stored; }))
        << ActiveChild()->Page()->LoadedUrl().toString().toStdString();
}

}  // namespace
