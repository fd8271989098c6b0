// SPDX-License-Identifier: MIT
// A document is freed only once its own workers have left their loops.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/Globals.h"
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
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;

// An answer that waits until the test lets it go.
class HeldAnswer {
  public:
    Response Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_released; });
        return Response{.body = "<html>held</html>"};
    }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

TEST(CVandorDocLifetime, AStoppedDocumentIsFreedWhileAnotherDocumentDownloads) {
    InstantSleepClock clock;
    TempDir folder;
    testsupport::DownloadSettings settings(folder.path(), 1);
    HeldAnswer held;
    TestHttpServer server;
    server.ServeWith("/held.html", [&](const testsupport::Request&) { return held.Wait(); });
    server.Serve("/other.html", {.body = "<html>other</html>"});

    FakeFrame stoppedFrame, runningFrame;
    auto stopped = std::make_unique<CVandorDoc>(stoppedFrame, nullptr, nullptr, nullptr);
    stopped->OnNewDocument();
    stoppedFrame.address = server.url("/held.html");
    stopped->OnSiteDownload();
    ASSERT_TRUE(server.WaitForRequests(1));
    stopped->OnSiteDownload();

    // Its worker is still in the transfer when the other document starts, so it finds the
    // shared run flag set again once the answer comes.
    CVandorDoc running(runningFrame, nullptr, nullptr, nullptr);
    running.OnNewDocument();
    runningFrame.address = server.url("/other.html");
    running.OnSiteDownload();
    held.Release();
    EXPECT_TRUE(WaitFor([&] { return !server.RequestsFor("/other.html").empty(); },
                        std::chrono::seconds(10)));

    std::atomic<bool> freed{false};
    std::thread closer([&] {
        stopped.reset();
        freed = true;
    });
    EXPECT_TRUE(WaitFor([&] { return freed.load(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(running.IsRunning());
    running.OnSiteDownload();
    closer.join();
    running.WaitForWorkers();
    EXPECT_EQ(LiveWorkerCount.load(), 0);
}

}  // namespace
