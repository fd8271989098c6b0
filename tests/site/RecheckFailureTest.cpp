// SPDX-License-Identifier: MIT
// A stored element whose re-check fails keeps its old copy and is not treated as refetched.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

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

using testsupport::FakeFrame;
using testsupport::InstantSleepClock;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;
using testsupport::WriteFile;

// Runs a small site download against a local server, once for each way a re-check can fail: status
// 500, a page the server does not have, and a refused connection. Each round puts two old copies
// on disk and two matching stored elements in the document, lets the workers drain the list, and
// waits for them before it reads the elements and counters they share. The changed page comes
// first and the failing one second, so a result left over from the first would show in the second.
constexpr std::int64_t kLongAgo = 1262304000;  // 1 January 2010

// Builds an element as if an earlier run had stored it. Its time in 2010 is far older than the
// Last-Modified the server sends for the changed page, one day ahead, so that page counts as
// changed. The same old time later shows whether a re-check moved m_Time.
std::unique_ptr<sElemList> Stored(const std::string& url, const std::string& localPath) {
    auto element = std::make_unique<sElemList>();
    element->m_Url = url;
    element->m_LocalPath = localPath;
    element->m_bLoaded = 1;
    element->m_Time = kLongAgo;
    element->m_nSize = 10;
    return element;
}

TEST(RecheckFailure, TheOldCopyIsNeitherParsedAgainNorCountedAsRefetched) {
    enum class Failure { ServerError, NotFound, Refused };
    for (const Failure failure : {Failure::ServerError, Failure::NotFound, Failure::Refused}) {
        SCOPED_TRACE(static_cast<int>(failure));
        InstantSleepClock clock;
        TempDir folder;
        testsupport::DownloadSettings settings(folder.path(), 1);

        TestHttpServer server;
        testsupport::RefusingPort refusing;
        // The first element changed on the server, so the worker's last check found a change
        // before it re-checks the failing one.
        server.Serve("/changed.html", {.body = "<html><a href='fresh.html'>f</a></html>",
                                       .lastModified = std::time(nullptr) + 86400});
        server.Serve("/fresh.html", {.body = "<html>fresh</html>"});
        server.Serve("/new.html", {.body = "<html>new</html>"});
        if (failure == Failure::ServerError) server.Serve("/failing.html", {.status = 500});
        const std::string failingHost =
            failure == Failure::Refused ? refusing.host() : server.host();

        const std::string changedCopy = folder / (server.host() + "/changed.html");
        const std::string failingCopy = folder / (failingHost + "/failing.html");
        const std::string oldPage = "<html><a href='" + server.url("/new.html") + "'>n</a></html>";
        WriteFile(changedCopy, "<html>old</html>");
        WriteFile(failingCopy, oldPage);

        FakeFrame frame;
        CVandorDoc doc(frame, nullptr, nullptr, nullptr);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.m_ElemList.AddTail(Stored(server.url("/changed.html"), changedCopy));
        doc.m_ElemList.AddTail(Stored("http://" + failingHost + "/failing.html", failingCopy));
        frame.address = server.url("/changed.html");

        doc.OnSiteDownload();
        ASSERT_TRUE(WaitFor([&] { return doc.IsDrained(); }, std::chrono::seconds(30)));
        doc.OnSiteDownload();
        doc.WaitForWorkers();

        EXPECT_EQ(server.RequestsFor("/fresh.html").size(), 1u);
        EXPECT_TRUE(server.RequestsFor("/new.html").empty());
        EXPECT_EQ(doc.m_ElemList.size(), 3u);
        EXPECT_EQ(frame.counters.m_nFound.load(), 1);
        EXPECT_EQ(frame.counters.m_nFetched.load(), 1);
        const sElemList* failed = doc.m_ElemList[1];
        EXPECT_EQ(failed->m_bInWork, 0);
        EXPECT_EQ(failed->m_bDone, 1);
        EXPECT_EQ(failed->m_bLoaded, 1);
        // An answer (500, 404) checked the copy; a server that could not be reached did not.
        if (failure == Failure::Refused)
            EXPECT_EQ(failed->m_Time, kLongAgo);
        else
            EXPECT_GT(failed->m_Time, kLongAgo);
        EXPECT_EQ(ReadFile(failingCopy), oldPage);
    }
}

}  // namespace
