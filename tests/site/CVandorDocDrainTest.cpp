// SPDX-License-Identifier: MIT
// When a download counts as drained: nothing open, and no worker between taking and marking.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/Clock.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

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

TEST(CVandorDocDrain, AnElementHeldByASlowTransferKeepsTheDownloadOpenWhileTheRestIsDone) {
    InstantSleepClock clock;
    TempDir folder;
    testsupport::DownloadSettings settings(folder.path(), 4);
    TestHttpServer server;
    constexpr int kPages = 2000;
    std::string start = "<html><a href='slow.html'>s</a>";
    for (int i = 0; i < kPages; ++i) start += "<a href='p" + std::to_string(i) + ".html'>p</a>";
    server.Serve("/", {.body = start + "</html>"});
    for (int i = 0; i < kPages; ++i)
        server.Serve("/p" + std::to_string(i) + ".html", {.body = "<html>leaf</html>"});
    std::atomic<bool> release{false};
    server.ServeWith("/slow.html", [&](const testsupport::Request&) {
        for (int i = 0; i < 600 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return testsupport::Response{.body = "<html><a href='after.html'>a</a></html>"};
    });
    server.Serve("/after.html", {.body = "<html>after</html>"});

    FakeFrame frame;
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.OnNewDocument());
    frame.address = server.url("/");
    doc.OnSiteDownload();
    // Everything behind the held element is done; the download is not over.
    EXPECT_TRUE(WaitFor([&] { return frame.counters.m_nFetched.load() == kPages + 1; },
                        std::chrono::seconds(60)));
    EXPECT_FALSE(doc.IsDrained());
    release = true;
    // The held page's reference is appended behind thousands of done elements and taken.
    EXPECT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(60)));
    doc.OnSiteDownload();
    doc.WaitForWorkers();

    EXPECT_EQ(frame.counters.m_nFetched.load(), kPages + 3);
    ASSERT_EQ(doc.m_ElemList.size(), static_cast<std::size_t>(kPages + 3));
    const sElemList* after = doc.m_ElemList[kPages + 2];
    EXPECT_EQ(after->m_Url, server.url("/after.html"));
    EXPECT_EQ((std::array{after->m_bInWork, after->m_bDone, after->m_bLoaded}),
              (std::array{0, 1, 1}));
    EXPECT_EQ(server.RequestsFor("/after.html").size(), 1u);
}

// Every sleep waits until the gate opens: no worker's turn comes while it is shut.
class GateClock : public Clock {
  public:
    GateClock() { SetClock(this); }
    ~GateClock() override { SetClock(nullptr); }
    std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    void SleepFor(std::chrono::milliseconds) override {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [&] { return m_open; });
    }
    void Open() {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

TEST(CVandorDocDrain, ASiteDoneBeforeTheLaterWorkersTurnsIsDrainedAndTheyNeverBegin) {
    GateClock gate;
    TempDir folder;
    testsupport::DownloadSettings settings(folder.path(), 4);
    TestHttpServer server;
    server.Serve("/", {.body = "<html>alone</html>"});

    FakeFrame frame;
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    ASSERT_TRUE(doc.OnNewDocument());
    frame.address = server.url("/");
    doc.OnSiteDownload();
    // Worker 0 begins at once; workers 1 to 3 are held in their start waits.
    EXPECT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(30)));
    EXPECT_EQ(doc.LiveWorkers(), 4);
    doc.OnSiteDownload();
    gate.Open();
    doc.WaitForWorkers();
    EXPECT_EQ(doc.LiveWorkers(), 0);
    EXPECT_EQ(server.Requests().size(), 1u);
    ASSERT_EQ(doc.m_ElemList.size(), 1u);
    EXPECT_EQ(doc.m_ElemList[0]->m_bLoaded, 1);
}

}  // namespace
