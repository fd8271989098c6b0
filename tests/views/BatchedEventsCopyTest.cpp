// SPDX-License-Identifier: MIT
// A real copy from the local server into views fed in batches: what they show at the end is
// what the same events, handled one by one as the workers posted them, would have shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <mutex>
#include <string>
#include <vector>

#include "app/GuiTestSupport.h"
#include "engine/DownloadEvents.h"
#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "site/TransferCounters.h"
#include "support/DownloadSettings.h"
#include "support/FakeFrame.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"
#include "views/CProgressCtrl.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/QueuedEvents.h"

namespace {

// Records every event as a worker posts it and hands it on, under one lock, so the record
// and the receiver see the same order.
class RecordingTee : public DownloadEvents {
  public:
    struct Event {
        enum Kind { Status, Range, Reset, Step, Text, Waiting, Fetched } kind;
        int worker = 0;
        int value = 0;
        std::string text{};
        sElemList* element = nullptr;
    };

    explicit RecordingTee(DownloadEvents& next) : m_next(next) {}

    void SessionStatus(const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Status, 0, 0, text});
        m_next.SessionStatus(text);
    }
    void ThreadRange(int worker, int range) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Range, worker, range});
        m_next.ThreadRange(worker, range);
    }
    void ThreadReset(int worker) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Reset, worker});
        m_next.ThreadReset(worker);
    }
    void ThreadStep(int worker) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Step, worker});
        m_next.ThreadStep(worker);
    }
    void ThreadText(int worker, const std::string& text) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Text, worker, 0, text});
        m_next.ThreadText(worker, text);
    }
    void ThreadWaiting(int worker, bool waiting) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Waiting, worker, waiting ? 1 : 0});
        m_next.ThreadWaiting(worker, waiting);
    }
    void ElementFetched(const FetchedElement& fetched) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back({Event::Fetched, 0, fetched.loaded, fetched.url, fetched.element});
        m_next.ElementFetched(fetched);
    }

    std::vector<Event> Events() const {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

  private:
    DownloadEvents& m_next;
    mutable std::mutex m_mutex;
    std::vector<Event> m_events;
};

void ExpectSameTree(const QTreeWidgetItem* got, const QTreeWidgetItem* want, int& leaves) {
    ASSERT_EQ(got->text(0), want->text(0));
    EXPECT_EQ(MyTree::ImageOf(got), MyTree::ImageOf(want)) << got->text(0).toStdString();
    EXPECT_EQ(MyTree::SelectedImageOf(got), MyTree::SelectedImageOf(want));
    EXPECT_EQ(MyTree::ElementOf(got), MyTree::ElementOf(want)) << got->text(0).toStdString();
    if (MyTree::ElementOf(got) != nullptr) ++leaves;
    ASSERT_EQ(got->childCount(), want->childCount()) << got->text(0).toStdString();
    for (int i = 0; i < got->childCount(); ++i)
        ExpectSameTree(got->child(i), want->child(i), leaves);
}

std::string Link(int page) {
    return "/d" + std::to_string(page % 7) + "/p" + std::to_string(page) + ".html";
}

constexpr int kPages = 240;

bool Served(int page) {
    return page < kPages && page % 11 != 10;
}

TEST(BatchedEventsCopy, ViewsEndAsTheEventsOneByOneWouldLeaveThem) {
    testsupport::InstantSleepClock clock;
    testsupport::TempDir folder;
    testsupport::DownloadSettings settings(folder.path(), 8);
    WriteSetupInt(setting::TimeOut.key, 100);
    // A few milliseconds an answer, so that the copy spans many batches.
    testsupport::TestHttpServer server({.delay = std::chrono::milliseconds(5)});
    // Pages of a few bytes to some blocks, linked breadth-first, a few missing.
    for (int page = 0; page < kPages; ++page) {
        std::string body = "<html>";
        for (int next = page * 4 + 1; next <= page * 4 + 4 && next < kPages + 10; ++next)
            body += "<a href='" + Link(next) + "'>x</a>";
        body += std::string(static_cast<std::size_t>(page % 5) * 4500, 'z') + "</html>";
        if (Served(page)) server.Serve(Link(page), {.body = body});
    }
    server.Serve("/", {.body = "<html><a href='" + Link(0) + "'>start</a></html>"});

    MyTree tree(nullptr);
    tree.OnInitialUpdate();
    MyProgress progress;
    std::string status;
    int statusShown = 0;
    QueuedEvents events([&](const std::string& text) {
        status = text;
        ++statusShown;
    });
    events.SetViews(&tree, &progress);
    RecordingTee tee(events);
    testsupport::FakeFrame frame;
    frame.address = server.url("/");
    {
        CVandorDoc doc(frame, &tee, &tee, &tee);
        ASSERT_TRUE(doc.OnNewDocument());
        doc.OnSiteDownload();
        // The views take their batches while the copy runs.
        ASSERT_TRUE(guitest::WaitUntil([&] { return doc.IsDrained(); }, std::chrono::seconds(60)));
        doc.OnSiteDownload();
        doc.WaitForWorkers();
        events.Flush();

        MyTree oneByOne(nullptr);
        oneByOne.OnInitialUpdate();
        MyProgress rowsOneByOne;
        std::string lastStatus;
        int statusPosted = 0;
        int fetched = 0;
        for (const RecordingTee::Event& e : tee.Events()) {
            switch (e.kind) {
                case RecordingTee::Event::Status:
                    lastStatus = e.text;
                    ++statusPosted;
                    break;
                case RecordingTee::Event::Range:
                    rowsOneByOne.OnThreadRange(e.worker, e.value);
                    break;
                case RecordingTee::Event::Reset:
                    rowsOneByOne.OnThreadReset(e.worker, 0);
                    break;
                case RecordingTee::Event::Step:
                    rowsOneByOne.OnThreadStep(e.worker);
                    break;
                case RecordingTee::Event::Text:
                    rowsOneByOne.OnThreadText(e.worker, e.text);
                    break;
                case RecordingTee::Event::Waiting:
                    rowsOneByOne.OnThreadWaiting(e.worker, e.value != 0);
                    break;
                case RecordingTee::Event::Fetched:
                    oneByOne.AddElement(e.text, {}, e.value, e.element);
                    ++fetched;
                    break;
            }
        }

        ASSERT_EQ(tree.topLevelItemCount(), 1);
        ASSERT_EQ(oneByOne.topLevelItemCount(), 1);
        int leaves = 0;
        ExpectSameTree(tree.topLevelItem(0), oneByOne.topLevelItem(0), leaves);
        for (int r = 0; r < MyProgress::kRows; ++r) {
            SCOPED_TRACE(r);
            const CProgressCtrl* got = progress.GetBar(r);
            const CProgressCtrl* want = rowsOneByOne.GetBar(r);
            EXPECT_EQ(got->GetUpper(), want->GetUpper());
            EXPECT_EQ(got->GetPos(), want->GetPos());
            EXPECT_EQ(got->value(), want->value());
            EXPECT_EQ(got->maximum(), want->maximum());
            EXPECT_EQ(progress.GetLabel(r)->text(), rowsOneByOne.GetLabel(r)->text());
        }
        EXPECT_EQ(status, lastStatus);
        EXPECT_FALSE(status.empty());
        // Several batches, each showing only its latest status text.
        EXPECT_GE(statusShown, 3);
        EXPECT_LT(statusShown, statusPosted);
        // Every page reached through pages that exist was stored and stands in the tree.
        int reached = 0;
        for (int page = 0; page < kPages; ++page) {
            bool linked = true;
            for (int p = page; p > 0 && linked; p = (p - 1) / 4) linked = Served((p - 1) / 4);
            if (linked && Served(page)) ++reached;
        }
        EXPECT_EQ(frame.Counters().m_nFetched, fetched);
        EXPECT_EQ(fetched, reached + 1);
        EXPECT_EQ(leaves, fetched - 1);  // the start address "/" is the host's own item
        std::lock_guard lock(ElementLock);
        for (const auto& element : doc.m_ElemList) {
            if (element->m_hTreeItem != nullptr) {
                EXPECT_EQ(static_cast<QTreeWidgetItem*>(element->m_hTreeItem)->treeWidget(), &tree);
            }
        }
    }
}

}  // namespace
