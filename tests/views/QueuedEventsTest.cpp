// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QLabel>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/GuiTestSupport.h"
#include "engine/ElemList.h"
#include "views/CProgressCtrl.h"
#include "views/MyProgress.h"
#include "views/MyTree.h"
#include "views/QueuedEvents.h"

namespace {

TEST(QueuedEvents, WorkerEventsReachTheViewsOnTheUiThreadInPostingOrder) {
    MyTree tree(nullptr);
    tree.OnInitialUpdate();
    MyProgress progress;
    std::vector<std::string> statuses;
    QThread* uiThread = QThread::currentThread();
    bool statusOnUiThread = true;
    QueuedEvents events([&](const std::string& text) {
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
            events.ThreadRange(w, kSteps + 10);
            for (int i = 0; i < kSteps; ++i) events.ThreadStep(w);
            events.SessionStatus("status " + std::to_string(w));
            if (w == 0) events.ElementFetched({&element, element.m_Url, "", 1});
        });
    }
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
    // Only the latest status text counts: the batch shows the last one posted.
    ASSERT_EQ(statuses.size(), 1u);
    EXPECT_EQ(statuses[0].rfind("status ", 0), 0u);
    EXPECT_TRUE(statusOnUiThread);
    EXPECT_EQ(element.m_hTreeItem, tree.topLevelItem(0)->child(0));
}

// One worker's events, posted in a row between two hand-overs, leave the row as the same
// events handled one by one do: runs of steps, texts and waits are merged, nothing else.
TEST(QueuedEvents, MergedEventsLeaveTheRowAsEachEventWould) {
    using Post = std::function<void(DownloadEvents&)>;
    const auto steps = [](int n) {
        return Post([n](DownloadEvents& e) {
            for (int i = 0; i < n; ++i) e.ThreadStep(5);
        });
    };
    const auto text = [](const char* t) {
        return Post([t](DownloadEvents& e) { e.ThreadText(5, t); });
    };
    const auto range = [](int r) { return Post([r](DownloadEvents& e) { e.ThreadRange(5, r); }); };
    const auto wait = [](bool w) {
        return Post([w](DownloadEvents& e) { e.ThreadWaiting(5, w); });
    };
    const Post reset = [](DownloadEvents& e) { e.ThreadReset(5); };
    const struct {
        const char* name;
        std::vector<Post> events;
    } cases[] = {
        {"steps before any range wrap the 0 to 100 bar", {steps(13)}},
        {"steps across a range", {steps(4), range(3), steps(6)}},
        {"texts in a row", {text("h/a.html"), text("h/b.html")}},
        {"a wait between texts", {text("h/a.html"), wait(true), steps(2), text("h/b.html")}},
        {"a wait left standing", {text("h/a.html"), range(9), wait(true), wait(false), wait(true)}},
        {"a whole element", {text("h/a.html"), range(2), steps(3), reset, text(" ")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MyProgress direct;
        MyProgress batched;
        // The direct row hears each event as it comes.
        struct Direct : DownloadEvents {
            MyProgress& view;
            explicit Direct(MyProgress& v) : view(v) {}
            void ThreadRange(int w, int r) override { view.OnThreadRange(w, r); }
            void ThreadReset(int w) override { view.OnThreadReset(w, 0); }
            void ThreadStep(int w) override { view.OnThreadStep(w); }
            void ThreadText(int w, const std::string& t) override { view.OnThreadText(w, t); }
            void ThreadWaiting(int w, bool on) override { view.OnThreadWaiting(w, on); }
        } one(direct);
        QueuedEvents events;
        events.SetViews(nullptr, &batched);
        for (const Post& post : c.events) {
            post(one);
            post(events);
        }
        events.Flush();
        const CProgressCtrl* want = direct.GetBar(5);
        const CProgressCtrl* got = batched.GetBar(5);
        EXPECT_EQ(got->GetUpper(), want->GetUpper());
        EXPECT_EQ(got->GetPos(), want->GetPos());
        EXPECT_EQ(got->value(), want->value());
        EXPECT_EQ(got->maximum(), want->maximum());
        EXPECT_EQ(batched.GetLabel(5)->text(), direct.GetLabel(5)->text());
    }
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
