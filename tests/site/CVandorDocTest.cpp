// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Clock.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/RefusingPort.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using testsupport::EventRecorder;
using testsupport::FakeFrame;
using testsupport::InstantSleepClock;
using testsupport::ListFiles;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;

// Runs whole downloads of small sites from a local test server and compares the requests, the
// saved files, the element list and the reports to the frame with what is expected. A test first
// serves its pages, then creates a document, puts the start address into the frame and lets Run
// start, drain and stop the download. OnSiteDownload both starts and stops, depending on whether
// the document is running, so the calls come in pairs. Results are read only after the workers
// have ended.
std::string Page(const std::vector<std::string>& links) {
    std::string body = "<html><body>";
    for (const auto& link : links) body += "<a href='" + link + "'>x</a>\n";
    return body + "</body></html>";
}

class CVandorDocTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteSetupInt(setting::TimeOut.key, 100); }

    // Runs the document's download until the list is drained, then stops it.
    void Run(CVandorDoc& doc) {
        doc.OnSiteDownload();
        ASSERT_TRUE(doc.IsRunning());
        // A timeout is only recorded, not fatal, so the download is still stopped and its workers
        // awaited below.
        EXPECT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(30)));
        doc.OnSiteDownload();
        // The stop returns while workers may still be in a transfer; without this wait the list
        // and the files could change during the checks.
        doc.WaitForWorkers();
        EXPECT_FALSE(doc.IsRunning());
        EXPECT_EQ(LiveWorkerCount.load(), 0);
    }

    std::vector<std::string> RequestedTargets() const {
        std::vector<std::string> targets;
        for (const auto& request : server.Requests()) targets.push_back(request.target);
        return targets;
    }

    std::string HostDir() const { return server.host() + "/"; }

    // The order matters: the settings need the folder's path. Documents are local to the tests and
    // so are gone before the frame, the recorders and the server they use are destroyed.
    InstantSleepClock clock;
    TempDir folder;
    testsupport::DownloadSettings settings{folder.path(), 1};
    TestHttpServer server;
    FakeFrame frame;
    EventRecorder tree;
    EventRecorder progress;
};

TEST_F(CVandorDocTest, CopiesASiteBreadthFirstAndRecordsEveryOutcome) {
    server.Serve("/", {.body = Page({"a.html", "b.html", "missing.html", "a.html"})});
    server.Serve("/a.html", {.body = Page({"c.html", "/"})});
    server.Serve("/b.html", {.body = "<html>plain</html>"});
    server.Serve("/c.html", {.body = "<html>leaf</html>"});

    CVandorDoc doc(frame, &tree, &progress, nullptr);
    ASSERT_TRUE(doc.OnNewDocument());
    frame.address = server.url("/");
    Run(doc);

    // c.html comes last because it is found only on a.html, after the links of the start page are
    // already listed. The second link to a.html and the link back to "/" cause no further request.
    EXPECT_EQ(RequestedTargets(),
              (std::vector<std::string>{"/", "/a.html", "/b.html", "/missing.html", "/c.html"}));
    EXPECT_EQ(ListFiles(folder.path()),
              (std::vector<std::string>{HostDir() + "a.html", HostDir() + "b.html",
                                        HostDir() + "c.html", HostDir() + "index_1.html"}));
    EXPECT_EQ(doc.m_StartAddress, server.url("/"));
    ASSERT_EQ(doc.m_ElemList.size(), 5u);
    const sElemList* missing = doc.m_ElemList.Find(server.url("/missing.html"));
    ASSERT_NE(missing, nullptr);
    // A failed address is done but not loaded, and it has no local path because nothing was saved.
    EXPECT_EQ(missing->m_bDone, 1);
    EXPECT_EQ(missing->m_bLoaded, 0);
    EXPECT_EQ(missing->m_LocalPath, "");
    const sElemList* a = doc.m_ElemList.Find(server.url("/a.html"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->m_bLoaded, 1);
    EXPECT_EQ(a->m_LocalPath, folder / (HostDir() + "a.html"));
    EXPECT_EQ(a->m_nSize, static_cast<int>(Page({"c.html", "/"}).size()));
    EXPECT_GT(a->m_Time, 0);

    // The start element is stored but not counted as found.
    EXPECT_EQ(frame.counters.m_nFound.load(), 4);
    // Found are a, b, missing and c; fetched are the start page, a, b and c. Both give 4, but for
    // different pages.
    EXPECT_EQ(frame.counters.m_nFetched.load(), 4);
    EXPECT_EQ(tree.FetchedUrls().size(), 4u);
    // Each element ends with a blank text for its worker; a transfer ends with a reset.
    const auto events = progress.Events();
    // Must stop the test here, since back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().kind, "text");
    EXPECT_EQ(events.back().text, " ");
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.kind == "text" && e.text == " "; }),
              5);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const auto& e) { return e.kind == "reset"; }),
              4);
    EXPECT_EQ(frame.timerStarts, 1);
    EXPECT_EQ(frame.timerStops, 1);
}

TEST_F(CVandorDocTest, TypedAddressWithoutSchemeIsRecordedUnderItsNormalForm) {
    server.Serve("/", {.body = "<html>home</html>"});
    CVandorDoc doc(frame, &tree, &progress, nullptr);
    doc.OnNewDocument();
    frame.address = server.host();
    Run(doc);

    ASSERT_EQ(doc.m_ElemList.size(), 2u);
    // The first element keeps the text as typed and is marked done and loaded, but the local path
    // is not recorded on it. The copy is recorded on a second element under the normalised
    // address.
    const sElemList* typed = doc.m_ElemList[0];
    EXPECT_EQ(typed->m_Url, server.host());
    EXPECT_EQ(typed->m_bDone, 1);
    EXPECT_EQ(typed->m_bLoaded, 1);
    EXPECT_EQ(typed->m_LocalPath, "");
    const sElemList* recorded = doc.m_ElemList[1];
    EXPECT_EQ(recorded->m_Url, "HTTP://" + server.host() + "/");
    EXPECT_EQ(recorded->m_bLoaded, 1);
    // The recorded element is re-checked in the same run, with If-Modified-Since.
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_FALSE(requests[0].HasHeader("If-Modified-Since"));
    EXPECT_TRUE(requests[1].HasHeader("If-Modified-Since"));
}

TEST_F(CVandorDocTest, StartAddressGoesToWorkerZeroOnlyForAListOfFewerThanTwo) {
    server.Serve("/", {.body = "<html>home</html>"});
    server.Serve("/other.html", {.body = "<html>other</html>"});
    struct Case {
        std::vector<std::string> listed;
        std::vector<std::string> expectedTargets;
    };
    // With an empty list the start address is fetched. With one or two entries only those are
    // requested, and "/" is not. The path /missing.html is not served, but its request is still
    // recorded.
    const std::vector<Case> cases = {
        {{}, {"/"}},
        {{"/other.html"}, {"/other.html"}},
        {{"/other.html", "/missing.html"}, {"/other.html", "/missing.html"}},
    };
    for (const Case& c : cases) {
        // The server is shared by all cases, so earlier requests must not count for this one.
        server.ClearRequests();
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        doc.OnNewDocument();
        for (const auto& path : c.listed) {
            auto element = std::make_unique<sElemList>();
            element->m_Url = server.url(path);
            // The list is filled before Run, because the workers start to take elements as soon as
            // the download begins.
            doc.m_ElemList.AddTail(std::move(element));
        }
        frame.address = server.url("/");
        Run(doc);
        EXPECT_EQ(RequestedTargets(), c.expectedTargets) << c.listed.size() << " listed";
    }
}

TEST_F(CVandorDocTest, StartReadsTheSettingsAndWorksOutTheAreaBase) {
    struct Case {
        int area;
        std::string address;
        std::string expectedPrefix;
    };
    const std::vector<Case> cases = {
        {0, "http://127.0.0.1:1/docs/index.html", "//127.0.0.1:1/docs/"},
        {1, "http://127.0.0.1:1/docs/index.html", "//127.0.0.1:1/"},
        {2, "ftp://127.0.0.1:1/pub/", "//127.0.0.1:1/"},
        {0, "127.0.0.1:1/docs/", "//127.0.0.1:1/docs/"},
        // Out of range: reported, and the default (area 0) is used for this run.
        {7, "http://127.0.0.1:1/docs/", "//127.0.0.1:1/docs/"},
        {-1, "http://127.0.0.1:1/docs/index.html", "//127.0.0.1:1/docs/"},
    };
    // Zero workers means one; its element goes to a port that refuses at once.
    WriteSetupInt(setting::NumberOfTreads.key, 0);
    WriteSetupInt(setting::Delay.key, 0);
    for (const Case& c : cases) {
        WriteSetupInt(setting::InternetArea.key, c.area);
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        doc.OnNewDocument();
        doc.m_AreaPrefix = "kept";
        frame.address = c.address;
        doc.OnSiteDownload();
        EXPECT_EQ(doc.m_AreaPrefix, c.expectedPrefix) << c.address;
        const bool outOfRange = c.area < 0 || c.area > 2;
        EXPECT_EQ(frame.messages.size(), outOfRange ? 1u : 0u) << c.area;
        if (outOfRange && !frame.messages.empty()) {
            EXPECT_EQ(frame.messages.back(), "the setting \"InternetArea\" is " +
                                                 std::to_string(c.area) +
                                                 ", outside 0 to 2: 0 is used instead");
        }
        frame.messages.clear();
        EXPECT_TRUE(doc.IsRunning());
        EXPECT_EQ(doc.m_nThreads, 1);
        EXPECT_EQ(WorkerCount.load(), 1);
        doc.OnSiteDownload();
    }

    WriteSetupInt(setting::NumberOfTreads.key, 20);
    WriteSetupString(setting::DownloadFolder.key, folder.path() + "sites");
    WriteSetupInt(setting::TimeOut.key, 77);
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    doc.OnNewDocument();
    frame.address = "";
    doc.OnSiteDownload();
    EXPECT_EQ(doc.m_nThreads, 16);
    EXPECT_EQ(WorkerCount.load(), 16);
    EXPECT_EQ(doc.m_DownloadFolder, folder.path() + "sites/");
    EXPECT_EQ(SessionTimeOut.load(), 77);
    doc.OnSiteDownload();
}

TEST_F(CVandorDocTest, EachStartTakesItsLimitsOnceAndKeepsThemForItsRun) {
    // One worker each, whose element goes to a port that refuses at once.
    WriteSetupInt(setting::NumberOfTreads.key, 1);
    WriteSetupInt(setting::Delay.key, 0);
    WriteSetupInt(setting::MaxElements.key, 5);
    WriteSetupInt(setting::FollowStyleSheets.key, 1);
    WriteSetupInt(setting::MinBytesPerSecond.key, -3);
    CVandorDoc first(frame, nullptr, nullptr, nullptr);
    first.OnNewDocument();
    frame.address = "http://127.0.0.1:1/";
    first.OnSiteDownload();
    EXPECT_EQ(first.m_Limits.maxElements, 5);
    EXPECT_TRUE(first.m_Limits.followStyleSheets);
    EXPECT_EQ(first.m_Limits.minBytesPerSecond, setting::MinBytesPerSecond.defaultValue);
    EXPECT_EQ(first.m_Limits.transferTimeOut, setting::TransferTimeOut.defaultValue);
    EXPECT_EQ(frame.messages,
              std::vector<std::string>{
                  "the setting \"MinBytesPerSecond\" is -3, outside 0 and up: " +
                  std::to_string(setting::MinBytesPerSecond.defaultValue) + " is used instead"});

    // A second download started meanwhile reads its own; the first keeps what it started with.
    WriteSetupInt(setting::MaxElements.key, 0);
    WriteSetupInt(setting::FollowStyleSheets.key, 0);
    CVandorDoc second(frame, nullptr, nullptr, nullptr);
    second.OnNewDocument();
    second.OnSiteDownload();
    EXPECT_EQ(second.m_Limits.maxElements, 0);
    EXPECT_FALSE(second.m_Limits.followStyleSheets);
    EXPECT_EQ(first.m_Limits.maxElements, 5);
    EXPECT_TRUE(first.m_Limits.followStyleSheets);
    second.OnSiteDownload();
    first.OnSiteDownload();
}

// Sleeps return at once and are summed by the thread that asked for them.
class ThreadSleepClock : public Clock {
  public:
    ThreadSleepClock() { SetClock(this); }
    ~ThreadSleepClock() override { SetClock(nullptr); }
    std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
    void SleepFor(std::chrono::milliseconds duration) override {
        std::lock_guard lock(m_mutex);
        m_slept[std::this_thread::get_id()] += duration.count();
    }
    std::map<std::thread::id, std::int64_t> Slept() const {
        std::lock_guard lock(m_mutex);
        return m_slept;
    }

  private:
    mutable std::mutex m_mutex;
    std::map<std::thread::id, std::int64_t> m_slept;
};

// The workers of a start begin 100 ms apart, each waiting on its own thread: the start itself
// returns at once.
TEST_F(CVandorDocTest, WorkersStartSpacedWithoutHoldingUpTheStart) {
    WriteSetupInt(setting::NumberOfTreads.key, 4);
    server.Serve("/", {.body = Page({})});
    ThreadSleepClock spacing;
    CVandorDoc doc(frame, nullptr, nullptr, nullptr);
    doc.OnNewDocument();
    frame.address = server.url("/");
    doc.OnSiteDownload();
    EXPECT_EQ(spacing.Slept().count(std::this_thread::get_id()), 0u);
    const auto waits = [&] {
        std::multiset<std::int64_t> each;
        for (const auto& [thread, slept] : spacing.Slept()) each.insert(slept);
        return each;
    };
    // Worker 0 does not wait. The list may count as drained before the last turn has come (a
    // worker still waiting does not hold it open), so the turns are waited for first.
    const std::multiset<std::int64_t> turns{100, 200, 300};
    EXPECT_TRUE(WaitFor([&] { return waits() == turns; })) << testing::PrintToString(waits());
    ASSERT_TRUE(WaitFor([&] { return doc.IsDrained(); }));
    // A loaded machine may drain the list before the last threads have begun their waits;
    // a stop then would end them before they wait at all.
    ASSERT_TRUE(WaitFor([&] { return spacing.Slept().size() == 3; }));
    doc.OnSiteDownload();
    doc.WaitForWorkers();
    EXPECT_EQ(waits(), turns);
    EXPECT_EQ(server.Requests().size(), 1u);
}

// A worker that waits out the delay before another attempt at a server that refused it leaves
// that wait as soon as its document is freed.
TEST_F(CVandorDocTest, FreeingADocumentCutsTheWaitBeforeAnotherAttempt) {
    struct RealClock : Clock {
        RealClock() { SetClock(this); }
        ~RealClock() override { SetClock(nullptr); }
        std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
        void SleepFor(std::chrono::milliseconds d) override { std::this_thread::sleep_for(d); }
    } realClock;
    testsupport::RefusingPort refusing;
    WriteSetupInt(setting::InternetArea.key, 2);
    WriteSetupInt(setting::Delay.key, 60000);
    WriteSetupInt(setting::RetryNumder.key, 3);
    server.Serve("/", {.body = Page({refusing.url("/x.html")})});
    EventRecorder status;
    auto doc = std::make_unique<CVandorDoc>(frame, nullptr, nullptr, &status);
    doc->OnNewDocument();
    frame.address = server.url("/");
    doc->OnSiteDownload();
    // "Busy " is reported just before the wait.
    ASSERT_TRUE(WaitFor([&] {
        const auto events = status.Events();
        return std::any_of(events.begin(), events.end(),
                           [](const auto& e) { return e.text == "Busy "; });
    }));
    const auto start = std::chrono::steady_clock::now();
    doc.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(LiveWorkerCount.load(), 0);
}

TEST_F(CVandorDocTest, StopDoesNotWaitButTheWorkerFinishesItsElement) {
    server.Serve("/", {.body = Page({"slow.html"})});
    server.Serve("/slow.html", {.body = std::string(20000, 'x'),
                                .hostile = testsupport::Hostile::Trickle,
                                .trickleInterval = std::chrono::milliseconds(0)});
    CVandorDoc doc(frame, &tree, nullptr, nullptr);
    doc.OnNewDocument();
    frame.address = server.url("/");
    doc.OnSiteDownload();
    ASSERT_TRUE(server.WaitForRequests(2));
    doc.OnSiteDownload();
    EXPECT_FALSE(doc.IsRunning());
    doc.WaitForWorkers();
    // The transfer under way when the download stopped was completed and marked.
    EXPECT_EQ(LiveWorkerCount.load(), 0);
    EXPECT_EQ(testsupport::ReadFile(folder / (HostDir() + "slow.html")).size(), 20000u);
    ASSERT_EQ(tree.FetchedUrls().size(), 2u);
    EXPECT_NE(tree.FetchedUrls()[1].find("/slow.html"), std::string::npos);
}

// A document freed while its worker waits on a server that stalls: the transfer is cut at
// once, nothing of it is recorded as stored, and the worker has left before the elements go.
TEST_F(CVandorDocTest, FreeingARunningDocumentAbandonsItsTransfers) {
    // 90 seconds: no rule of the session ends these stalls before the document does.
    WriteSetupInt(setting::TimeOut.key, 3000);
    WriteSetupInt(setting::MinBytesPerSecond.key, 0);
    const std::string body(200000, 'x');
    const struct {
        const char* path;
        Response response;
        bool bodyFlows;  // wait for some of the body before freeing the document
    } cases[] = {
        {"/headers-then-silence.html",
         {.body = body, .hostile = testsupport::Hostile::Stall},
         false},
        {"/no-answer.html", {.hostile = testsupport::Hostile::Silent}, false},
        {"/drip.html",
         {.body = body,
          .hostile = testsupport::Hostile::Trickle,
          .trickleInterval = std::chrono::milliseconds(20)},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        server.Serve("/", {.body = Page({c.path})});
        server.Serve(c.path, c.response);
        server.ClearRequests();
        EventRecorder fetched;
        EventRecorder steps;
        auto doc = std::make_unique<CVandorDoc>(frame, &fetched, &steps, nullptr);
        doc->OnNewDocument();
        frame.address = server.url("/");
        doc->OnSiteDownload();
        ASSERT_TRUE(WaitFor([&] { return !server.RequestsFor(c.path).empty(); }));
        if (c.bodyFlows) {
            ASSERT_TRUE(WaitFor([&] {
                const auto events = steps.Events();
                return std::any_of(events.begin(), events.end(),
                                   [](const auto& e) { return e.kind == "step"; });
            }));
        }
        const auto start = std::chrono::steady_clock::now();
        doc.reset();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(LiveWorkerCount.load(), 0);
        // The start page only.
        ASSERT_EQ(fetched.FetchedUrls().size(), 1u);
        EXPECT_EQ(fetched.FetchedUrls()[0].find(c.path), std::string::npos);
    }
}

}  // namespace
