// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QLabel>
#include <QThread>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GuiTestSupport.h"
#include "site/ElemList.h"
#include "views/CProgressCtrl.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/QueuedEvents.h"

namespace {

// Checks that calls made on a QueuedEvents object take effect only when the UI thread processes
// its events, and that events whose target has gone are dropped. The first test posts from several
// threads, joins them, then pumps the queue once and reads the widgets. The second posts from the
// UI thread itself and removes the receiver between posting and pumping.
TEST(QueuedEvents, WorkerEventsReachTheViewsOnTheUiThreadInPostingOrder) {
    MyTree tree(nullptr);
    tree.OnInitialUpdate();
    MyProgress progress;
    std::vector<std::string> statuses;
    QThread* uiThread = QThread::currentThread();
    bool statusOnUiThread = true;
    QueuedEvents events([&](const std::string& text) {
        // The &= makes a single call on a wrong thread stick as false to the end.
        statusOnUiThread &= QThread::currentThread() == uiThread;
        statuses.push_back(text);
    });
    events.SetViews(&tree, &progress);

    constexpr int kWorkers = 4;
    constexpr int kSteps = 200;
    sElemList element;
    element.m_Url = "h/page.html";
    element.m_bLoaded = 1;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&events, &element, w] {
            events.ThreadText(w, "worker " + std::to_string(w));
            // The range is 210 for 200 steps, so the final position stays below the upper bound
            // and a lost step shows up as a lower number.
            events.ThreadRange(w, kSteps + 10);
            for (int i = 0; i < kSteps; ++i) events.ThreadStep(w);
            events.SessionStatus("status " + std::to_string(w));
            // One worker alone passes the element, whose address must stay valid until the queue
            // is pumped, since handling the event fills in m_hTreeItem.
            if (w == 0) events.ElementFetched(&element);
        });
    }
    // After the joins everything is posted, yet this thread has not run its event loop, so the
    // zero checks below are deterministic.
    for (auto& t : workers) t.join();
    // Nothing was touched from the workers' threads.
    EXPECT_EQ(progress.GetBar(0)->GetPos(), 0);
    EXPECT_EQ(tree.topLevelItemCount(), 0);

    guitest::ProcessEvents();
    for (int w = 0; w < kWorkers; ++w) {
        // Range before steps: a step first would have wrapped a smaller bar or lost a count.
        EXPECT_EQ(progress.GetBar(w)->GetUpper(), kSteps + 10);
        EXPECT_EQ(progress.GetBar(w)->GetPos(), kSteps) << w;
        EXPECT_EQ(progress.GetLabel(w)->text().toStdString(), "worker " + std::to_string(w));
    }
    EXPECT_EQ(statuses.size(), 4u);
    EXPECT_TRUE(statusOnUiThread);
    EXPECT_EQ(element.m_hTreeItem, tree.topLevelItem(0)->child(0));
}

TEST(QueuedEvents, ClosedViewsAndDetachedDocumentsMissTheirEvents) {
    auto progress = std::make_unique<MyProgress>();
    int statuses = 0;
    QueuedEvents events([&](const std::string&) { ++statuses; });
    events.SetViews(nullptr, progress.get());
    events.ThreadStep(0);
    progress.reset();  // the window closed with the event still queued
    events.ThreadStep(0);
    guitest::ProcessEvents();
    EXPECT_EQ(events.Progress(), nullptr);

    events.SessionStatus("before");
    // Detaching also discards "before", which is already queued, so the expected count is 0 rather
    // than 1.
    events.Detach();
    events.SessionStatus("after");
    guitest::ProcessEvents();
    EXPECT_EQ(statuses, 0);
}

}  // namespace
