// SPDX-License-Identifier: MIT
// Spacing, back-off and time caps of a download, on a clock the test drives: no real wait.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>

#include "engine/Clock.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using testsupport::EventRecorder;
using testsupport::FakeFrame;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;

// A clock whose sleeps return at once and move its steady count on by their length.
class SteppingClock : public Clock {
  public:
    SteppingClock() { SetClock(this); }
    ~SteppingClock() override { SetClock(nullptr); }
    std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    void SleepFor(std::chrono::milliseconds duration) override { m_elapsed += duration.count(); }
    std::chrono::milliseconds Monotonic() override {
        return std::chrono::milliseconds(m_elapsed.load());
    }
    void Advance(std::chrono::milliseconds by) { m_elapsed += by.count(); }
    std::chrono::milliseconds Elapsed() const { return std::chrono::milliseconds(m_elapsed); }

  private:
    std::atomic<std::int64_t> m_elapsed{0};
};

class ServerPacingTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteSetupInt(setting::FollowRobots.key, 1); }

    void Run(CVandorDoc& doc) {
        doc.OnSiteDownload();
        ASSERT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(30)));
        doc.OnSiteDownload();
        doc.WaitForWorkers();
    }

    SteppingClock clock;
    TempDir folder;
    testsupport::DownloadSettings settings{folder.path(), 1};
    TestHttpServer server;
    FakeFrame frame;
};

TEST_F(ServerPacingTest, CrawlDelaySpacesTheRequestsOfItsServerCappedAtThirtySeconds) {
    const struct {
        const char* robots;
        std::int64_t spacing;
    } cases[] = {{"User-agent: *\nCrawl-delay: 2\n", 2000},
                 {"User-agent: *\nCrawl-delay: 0.5\n", 500},
                 {"User-agent: *\nCrawl-delay: 600\n", 30000},
                 {"User-agent: *\nDisallow:\n", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.robots);
        server.ClearRequests();
        server.Serve("/robots.txt", {.body = c.robots, .contentType = "text/plain"});
        server.Serve("/", {.body = "<a href='a.html'>a</a><a href='b.html'>b</a>"});
        server.Serve("/a.html", {.body = "a"});
        server.Serve("/b.html", {.body = "b"});
        const auto before = clock.Elapsed();
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        doc.OnNewDocument();
        frame.address = server.url("/");
        Run(doc);
        EXPECT_EQ(server.Requests().size(), 4u);
        // Three requests after the file: two spacings between them, none before the first.
        EXPECT_EQ((clock.Elapsed() - before).count(), 2 * c.spacing);
    }
}

TEST_F(ServerPacingTest, ABusyServerIsToldInTheStatusAndWaitedFor) {
    WriteSetupInt(setting::MaxRetryWaitSeconds.key, 5);
    server.Serve("/robots.txt", {.status = 404, .body = ""});
    std::atomic<int> asked{0};
    server.ServeWith("/", [&](const testsupport::Request&) {
        if (asked++ < 2)
            return Response{.status = 503, .body = "", .headers = {{"Retry-After", "60"}}};
        return Response{.body = "<html>at last</html>"};
    });
    EventRecorder status;
    CVandorDoc doc(frame, nullptr, nullptr, &status);
    doc.OnNewDocument();
    frame.address = server.url("/");
    const auto before = clock.Elapsed();
    Run(doc);
    EXPECT_EQ(asked.load(), 3);
    // 60 s asked for, 5 s given, twice.
    EXPECT_EQ((clock.Elapsed() - before).count(), 10000);
    int told = 0;
    for (const auto& event : status.Events())
        if (event.kind == "status" && event.text == "Server asks to wait 5 s") ++told;
    EXPECT_EQ(told, 2);
}

TEST_F(ServerPacingTest, MaxMinutesIsReachedOnTheClock) {
    WriteSetupInt(setting::MaxMinutes.key, 2);
    server.Serve("/robots.txt", {.status = 404, .body = ""});
    server.Serve("/", {.body = "<html>x</html>"});
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    doc.OnNewDocument();
    frame.address = server.url("/");
    doc.OnSiteDownload();
    EXPECT_EQ(doc.CapReached(), "");
    clock.Advance(std::chrono::seconds(119));
    EXPECT_EQ(doc.CapReached(), "");
    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(doc.CapReached(), "2 minutes reached");
    doc.OnSiteDownload();
    doc.WaitForWorkers();
}

}  // namespace
