// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <string>

#include "engine/DownloadEvents.h"

class MyProgress;
class MyTree;

// The receiver a document hands its workers. Every call arrives on a worker's thread and is
// turned into a queued event of this object, so the handlers run on the user-interface
// thread in the order the events were posted; nothing here blocks or touches a widget.
// The target views are looked up when the event is handled: a view closed in between simply
// misses its events.
class QueuedEvents : public QObject, public DownloadEvents {
  public:
    using StatusSink = std::function<void(const std::string&)>;

    explicit QueuedEvents(StatusSink status = {});

    // User-interface thread only.
    void SetViews(MyTree* tree, MyProgress* progress);
    MyTree* Tree() const;
    MyProgress* Progress() const;
    // Events still queued are dropped from now on (the document is going away).
    void Detach();

    void SessionStatus(const std::string& text) override;
    void ThreadRange(int worker, int range) override;
    void ThreadReset(int worker) override;
    void ThreadStep(int worker) override;
    void ThreadText(int worker, const std::string& text) override;
    void ThreadWaiting(int worker, bool waiting) override;
    void ElementFetched(sElemList* element) override;
    void DiskFull(const std::string& message) override;
    // Receives DiskFull on the user-interface thread; user-interface thread only.
    void SetDiskFullSink(StatusSink sink) { m_diskFull = std::move(sink); }

  private:
    template <typename F>
    void Post(F&& handler);

    StatusSink m_status;
    StatusSink m_diskFull;
    QPointer<MyTree> m_tree;
    QPointer<MyProgress> m_progress;
    bool m_detached = false;
};
