// SPDX-License-Identifier: MIT
// When a download counts as drained: nothing open, and no worker between taking and marking.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace {

using testsupport::FakeFrame;
using testsupport::InstantSleepClock;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;

// Downloads a list that holds the same address twice and checks that the document still reports
// itself drained, although the second entry keeps its in-work mark. The first OnSiteDownload
// starts the run and the second one stops it. WaitForWorkers has to come before the list is read,
// since a worker may still be changing it after the stop.
TEST(CVandorDocDrain, AListHoldingAnAddressTwiceDrainsThoughTheSecondStaysInWork) {
    InstantSleepClock clock;
    TempDir folder;
    testsupport::DownloadSettings settings(folder.path(), 2);
    TestHttpServer server;
    server.Serve("/twice.html", {.body = "<html><a href='other.html'>o</a></html>"});
    server.Serve("/other.html", {.body = "<html>other</html>"});

    FakeFrame frame;
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.OnNewDocument());
    for (int i = 0; i < 2; ++i) {
        auto element = std::make_unique<sElemList>();
        element->m_Url = server.url("/twice.html");
        doc.m_ElemList.AddTail(std::move(element));
    }
    frame.address = server.url("/twice.html");

    doc.OnSiteDownload();
    EXPECT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(30)));
    doc.OnSiteDownload();
    doc.WaitForWorkers();

    // The two entries added above and the link found on their page.
    ASSERT_EQ(doc.m_ElemList.size(), 3u);
    const sElemList& first = *doc.m_ElemList[0];
    const sElemList& second = *doc.m_ElemList[1];
    EXPECT_EQ((std::array{first.m_bInWork, first.m_bDone, first.m_bLoaded}), (std::array{0, 1, 1}));
    EXPECT_EQ((std::array{second.m_bInWork, second.m_bDone, second.m_bLoaded}),
              (std::array{1, 0, 0}));
    EXPECT_EQ(doc.m_ElemList[2]->m_Url, server.url("/other.html"));
    EXPECT_EQ(doc.m_ElemList[2]->m_bDone, 1);
    // The address was requested twice, yet only its first entry is marked done and loaded.
    EXPECT_EQ(server.RequestsFor("/twice.html").size(), 2u);
}

}  // namespace
