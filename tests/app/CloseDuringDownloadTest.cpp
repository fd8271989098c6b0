// SPDX-License-Identifier: MIT
// Closing a document while its workers wait on servers that stall: the window never waits on
// the network, and nothing cut short is recorded as stored.
#include <gtest/gtest.h>

#include <QTest>
#include <chrono>
#include <functional>
#include <string>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "engine/Globals.h"
#include "site/Settings.h"
#include "site/TransferCounters.h"
#include "support/TestHttpServer.h"
#include "views/CChildFrame.h"

namespace {

using testsupport::Hostile;
using testsupport::Response;

class CloseDuringDownload : public guitest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A minute and a half: no rule of the session gives the stalls up before the close.
        WriteSetupInt(setting::TimeOut.key, 3000);
        WriteSetupInt(setting::MinBytesPerSecond.key, 0);
        server.Serve("/", {.body = "<html><a href='stall.html'>s</a><a href='drip.html'>d</a>"
                                   "<a href='silent.html'>q</a></html>"});
        server.Serve("/stall.html", {.body = std::string(100000, 's'), .hostile = Hostile::Stall});
        server.Serve("/drip.html", {.body = std::string(100000, 'd'),
                                    .hostile = Hostile::Trickle,
                                    .trickleInterval = std::chrono::milliseconds(20)});
        server.Serve("/silent.html", {.hostile = Hostile::Silent});
        ASSERT_TRUE(WriteSetupInt(setting::NumberOfTreads.key, 3));
    }

    testsupport::TestHttpServer server;
};

TEST_F(CloseDuringDownload, ClosingNeverWaitsOnTheNetwork) {
    const struct {
        const char* name;
        std::function<void()> close;
    } cases[] = {
        {"the site window's close", [this] { ActiveChild()->close(); }},
        {"Ctrl+F4", [this] { QTest::keyClick(Frame(), Qt::Key_F4, Qt::ControlModifier); }},
        {"File > Close", [this] { Trigger(res::ID_FILE_CLOSE); }},
        {"the program's end", [this] { Frame()->close(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Start());
        Frame()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Frame()));
        Frame()->SetAddressText(server.url("/"));
        server.ClearRequests();
        Trigger(res::ID_SITE_DOWNLOAD);
        const TransferCounters& counters = Frame()->Counters();
        // Every worker waits on its server.
        ASSERT_TRUE(guitest::WaitUntil([&] {
            return !server.RequestsFor("/stall.html").empty() &&
                   !server.RequestsFor("/drip.html").empty() &&
                   !server.RequestsFor("/silent.html").empty();
        }));
        // Part of the dripping body arrives meanwhile (less than the block a read waits for).
        QTest::qWait(300);
        // The counters go with the document: only the start page is stored at the close.
        ASSERT_EQ(counters.m_nFetched, 1);

        guitest::ModalAnswerer answer(DontSave);
        const auto start = std::chrono::steady_clock::now();
        c.close();
        ASSERT_TRUE(guitest::WaitUntil([&] { return DocumentCount() == 0; }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(LiveWorkerCount.load(), 0);
        app.reset();
        guitest::ProcessEvents();
    }
}

}  // namespace
