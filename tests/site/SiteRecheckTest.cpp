// SPDX-License-Identifier: MIT
// A copy saved to its document file and reopened later is brought up to date.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "site/SiteFile.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

namespace {

using testsupport::FakeFrame;
using testsupport::InstantSleepClock;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;

// Downloads a small site from a local test server, saves the document, changes the served pages,
// then reopens the document in a second CVandorDoc and downloads again. The two document objects
// share the saved file, the download folder and the settings, so what the second run knows of the
// first comes from disk. The server's request log then shows which pages were asked for
// conditionally, and the stored files show which ones were rewritten.
constexpr std::int64_t kLongAgo = 1262304000;  // 1 January 2010

// ASSERT_TRUE returns from this helper alone: after a timeout the second OnSiteDownload and
// WaitForWorkers are skipped, yet the calling test goes on.
void RunToEnd(CVandorDoc& doc) {
    doc.OnSiteDownload();
    ASSERT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(30)));
    doc.OnSiteDownload();
    doc.WaitForWorkers();
}

TEST(SiteRecheck, ReopenedCopyAsksIfModifiedSinceAndFetchesOnlyWhatChanged) {
    // Declared first so that it is destroyed last: the clock stays installed until the documents
    // and the server are gone.
    InstantSleepClock clock;
    TempDir folder, documents;
    testsupport::DownloadSettings settings(folder.path(), 2);

    TestHttpServer server;
    const std::string home =
        "<html><a href='same.html'>s</a><a href='changed.html'>c</a>"
        "<a href='broken.html'>b</a></html>";
    server.Serve("/", {.body = home, .lastModified = kLongAgo});
    server.Serve("/same.html", {.body = "<html>same</html>", .lastModified = kLongAgo});
    server.Serve("/changed.html", {.body = "<html>old</html>", .lastModified = kLongAgo});
    server.Serve("/broken.html", {.status = 500, .body = "down"});

    const std::string document = documents / "site.tlx";
    FakeFrame frame;
    {
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        doc.OnNewDocument();
        frame.address = server.url("/");
        RunToEnd(doc);
        ASSERT_EQ(doc.SaveTo(document), "");
    }

    // Later: one page changed and links to a new one, the broken page works again.
    const std::int64_t tomorrow = std::time(nullptr) + 86400;
    const std::string changed = "<html>new <a href='added.html'>a</a></html>";
    // A time one day ahead is later than any fetch time of the first run, even when both runs fall
    // within the same second.
    server.Serve("/changed.html", {.body = changed, .lastModified = tomorrow});
    server.Serve("/added.html", {.body = "<html>added</html>"});
    server.Serve("/broken.html", {.body = "<html>fixed</html>"});
    // Drops the first run's requests, so the checks below see the second run alone.
    server.ClearRequests();

    FakeFrame reopenedFrame;
    CVandorDoc doc(reopenedFrame, nullptr, nullptr, nullptr);
    doc.OnNewDocument();
    ASSERT_EQ(doc.OpenFrom(document), "");
    EXPECT_EQ(reopenedFrame.address, server.url("/"));
    // Home, same, changed and broken are found; the 500 answer leaves broken unfetched, hence 4
    // and 3.
    EXPECT_EQ(reopenedFrame.counters.m_nFound.load(), 4);
    EXPECT_EQ(reopenedFrame.counters.m_nFetched.load(), 3);
    const std::string hostDir = folder / (server.host() + "/");
    // Equal contents could not reveal a rewrite with the same bytes, so the write time is compared
    // as well.
    const auto sameWritten = std::filesystem::last_write_time(hostDir + "same.html");
    const std::int64_t before = std::time(nullptr);
    RunToEnd(doc);
    EXPECT_EQ(std::filesystem::last_write_time(hostDir + "same.html"), sameWritten)
        << "an unchanged page is not stored again";

    // Repeated requests for one target collapse into one entry here; the total of 5 checked below
    // catches them.
    std::map<std::string, bool> askedIfModified;
    for (const auto& request : server.Requests())
        askedIfModified[request.target] = request.HasHeader("If-Modified-Since");
    EXPECT_EQ(askedIfModified, (std::map<std::string, bool>{{"/", true},
                                                            {"/same.html", true},
                                                            {"/changed.html", true},
                                                            {"/broken.html", false},
                                                            {"/added.html", false}}));
    EXPECT_EQ(server.Requests().size(), 5u);
    EXPECT_EQ(ReadFile(hostDir + "changed.html"), changed);
    EXPECT_EQ(ReadFile(hostDir + "same.html"), "<html>same</html>");
    EXPECT_EQ(ReadFile(hostDir + "broken.html"), "<html>fixed</html>");
    EXPECT_EQ(ReadFile(hostDir + "added.html"), "<html>added</html>");

    // Saved again and read back, the document has the new times and sizes.
    ASSERT_EQ(doc.SaveTo(document), "");
    ElemList list;
    std::string start;
    SiteFileCounts counts;
    ASSERT_EQ(ReadSiteFile(document, start, list, counts), "");
    ASSERT_EQ(list.size(), 5u);
    for (const auto& element : list) {
        EXPECT_EQ(element->m_bLoaded, 1) << element->m_Url;
        // Unchanged pages get a new time too, although their files are left alone.
        EXPECT_GE(element->m_Time, before) << element->m_Url;
    }
    EXPECT_EQ(list.Find(server.url("/changed.html"))->m_nSize, static_cast<int>(changed.size()));
    // The 3 from the first run plus the repaired page and the added one.
    EXPECT_EQ(counts.fetched, 5);
}

}  // namespace
