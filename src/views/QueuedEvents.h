// SPDX-License-Identifier: MIT
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/DownloadEvents.h"
#include "engine/Globals.h"

class MyProgress;
class MyTree;

// The receiver a document hands its workers. Every call arrives on a worker's thread and only
// joins a batch; the user-interface thread takes the batch over at most once every
// kFlushInterval and hands it to the views, in the order each worker posted its events.
// Where only the latest value counts it is kept alone: a worker's run of steps becomes one
// count, its texts in a row the last one, and the status text the last one posted. Nothing
// that changes what the views end up showing is dropped. The target views are looked up when
// a batch is handed over: a view closed in between simply misses its events.
class QueuedEvents : public QObject, public DownloadEvents {
  public:
    using StatusSink = std::function<void(const std::string&)>;

    static constexpr std::chrono::milliseconds kFlushInterval{40};

    explicit QueuedEvents(StatusSink status = {});

    // User-interface thread only.
    void SetViews(MyTree* tree, MyProgress* progress);
    MyTree* Tree() const;
    MyProgress* Progress() const;
    // Events still queued are dropped from now on (the document is going away).
    void Detach();
    // Hands every event posted so far to the views now.
    void Flush();

    void SessionStatus(const std::string& text) override;
    void ThreadRange(int worker, int range) override;
    void ThreadReset(int worker) override;
    void ThreadStep(int worker) override;
    void ThreadText(int worker, const std::string& text) override;
    void ThreadWaiting(int worker, bool waiting) override;
    void ElementFetched(const FetchedElement& fetched) override;
    void DiskFull(const std::string& message) override;
    // Receives DiskFull on the user-interface thread; user-interface thread only.
    void SetDiskFullSink(StatusSink sink) { m_diskFull = std::move(sink); }
    void PasswordWanted(const std::string& host, int port) override;
    using PasswordSink = std::function<void(const std::string& host, int port)>;
    // Receives PasswordWanted on the user-interface thread, after the batch it came in.
    void SetPasswordSink(PasswordSink sink) { m_password = std::move(sink); }

  private:
    enum class Kind { Range, Reset, Steps, Text, Waiting, Fetched, DiskFull, Password };
    struct Event {
        Kind kind;
        int worker = -1;
        int value = 0;  // the range, the number of steps, the waiting flag
        std::string text{};
        FetchedElement fetched{};
    };

    // Worker threads: adds the event to the batch, merged into the worker's last one when
    // only the later value counts.
    void Add(Event event);
    void RequestFlush();
    void OnFlushRequested();
    void Apply(const Event& event);

    std::mutex m_mutex;  // guards the batch below
    std::vector<Event> m_pending;
    std::array<int, kMaxWorkers> m_lastOf{};  // index of each worker's last event, -1 none
    std::optional<std::string> m_status;
    bool m_flushPosted = false;

    StatusSink m_statusSink;
    StatusSink m_diskFull;
    PasswordSink m_password;
    QPointer<MyTree> m_tree;
    QPointer<MyProgress> m_progress;
    QTimer m_timer;
    QElapsedTimer m_sinceFlush;
    bool m_detached = false;
    bool m_flushing = false;
};
