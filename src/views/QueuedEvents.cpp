// SPDX-License-Identifier: MIT
#include "views/QueuedEvents.h"

#include <mutex>
#include <utility>

#include "views/MyProgress.h"
#include "views/MyTree.h"

QueuedEvents::QueuedEvents(StatusSink status) : m_statusSink(std::move(status)) {
    m_lastOf.fill(-1);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &QueuedEvents::Flush);
}

void QueuedEvents::SetViews(MyTree* tree, MyProgress* progress) {
    m_tree = tree;
    m_progress = progress;
}

MyTree* QueuedEvents::Tree() const {
    return m_tree;
}

MyProgress* QueuedEvents::Progress() const {
    return m_progress;
}

void QueuedEvents::Detach() {
    m_detached = true;
    m_tree = nullptr;
    m_progress = nullptr;
    m_statusSink = {};
    m_diskFull = {};
    m_timer.stop();
    std::lock_guard lock(m_mutex);
    m_pending.clear();
    m_lastOf.fill(-1);
    m_status.reset();
}

void QueuedEvents::Add(Event event) {
    {
        std::lock_guard lock(m_mutex);
        const bool row = event.worker >= 0 && event.worker < kMaxWorkers;
        Event* last =
            row && m_lastOf[event.worker] >= 0 ? &m_pending[m_lastOf[event.worker]] : nullptr;
        if (last != nullptr && last->kind == event.kind) {
            switch (event.kind) {
                case Kind::Steps:
                    last->value += event.value;
                    return;
                case Kind::Text:
                    last->text = std::move(event.text);
                    return;
                case Kind::Waiting:
                    last->value = event.value;
                    return;
                default:
                    break;
            }
        }
        if (row) m_lastOf[event.worker] = static_cast<int>(m_pending.size());
        m_pending.push_back(std::move(event));
    }
    RequestFlush();
}

namespace {

std::mutex& PostedCallHandOff() {
    static std::mutex handOff;
    return handOff;
}

}  // namespace

// Called on a worker's thread, with the batch or the status text just changed.
void QueuedEvents::RequestFlush() {
    {
        std::lock_guard lock(m_mutex);
        if (m_flushPosted) return;
        m_flushPosted = true;
    }
    // One queued call per batch: however fast the workers post, the user-interface thread
    // sees a single event for all of them. The toolkit's event queue orders the posted call
    // after this thread's writes, but its locks are invisible to a thread checker; the
    // hand-off lock says the same in a way the checker sees.
    std::lock_guard handOff(PostedCallHandOff());
    QMetaObject::invokeMethod(
        this,
        [this] {
            { std::lock_guard received(PostedCallHandOff()); }
            OnFlushRequested();
        },
        Qt::QueuedConnection);
}

void QueuedEvents::OnFlushRequested() {
    const auto since = std::chrono::milliseconds(m_sinceFlush.isValid() ? m_sinceFlush.elapsed()
                                                                        : kFlushInterval.count());
    if (since >= kFlushInterval) {
        Flush();
    } else if (!m_timer.isActive()) {
        m_timer.start(kFlushInterval - since);
    }
}

void QueuedEvents::Flush() {
    if (m_flushing) {
        // A message box of the batch before runs its own event loop: this batch waits, so
        // that no event overtakes one of the batch still being handed over.
        m_timer.start(kFlushInterval);
        return;
    }
    m_timer.stop();
    std::vector<Event> batch;
    std::optional<std::string> status;
    {
        std::lock_guard lock(m_mutex);
        batch.swap(m_pending);
        status.swap(m_status);
        m_lastOf.fill(-1);
        m_flushPosted = false;
    }
    m_sinceFlush.start();
    if (m_detached) return;

    m_flushing = true;
    std::vector<std::string> diskFull;
    std::vector<std::pair<std::string, int>> passwords;
    if (m_tree) m_tree->BeginBatch();
    if (m_progress) m_progress->BeginUpdate();
    for (const Event& event : batch) {
        if (event.kind == Kind::DiskFull)
            diskFull.push_back(event.text);
        else if (event.kind == Kind::Password)
            passwords.emplace_back(event.text, event.value);
        else
            Apply(event);
    }
    if (m_tree) m_tree->EndBatch();
    if (m_progress) m_progress->EndUpdate();
    if (status && m_statusSink) m_statusSink(*status);
    m_flushing = false;
    // Last, and nothing touched after it: the report shows a message box, during which the
    // document and this receiver may go. The first report stops the download; the others
    // of the batch would find it stopped.
    if (!diskFull.empty() && m_diskFull) {
        const StatusSink sink = m_diskFull;
        sink(diskFull.front());
        return;
    }
    // The sink may ask in a dialog, during which this receiver may go: one call, the first.
    if (!passwords.empty() && m_password) {
        const PasswordSink sink = m_password;
        sink(passwords.front().first, passwords.front().second);
    }
}

void QueuedEvents::Apply(const Event& event) {
    switch (event.kind) {
        case Kind::Range:
            if (m_progress) m_progress->OnThreadRange(event.worker, event.value);
            break;
        case Kind::Reset:
            if (m_progress) m_progress->OnThreadReset(event.worker, 0);
            break;
        case Kind::Steps:
            if (m_progress) m_progress->OnThreadSteps(event.worker, event.value);
            break;
        case Kind::Text:
            if (m_progress) m_progress->OnThreadText(event.worker, event.text);
            break;
        case Kind::Waiting:
            if (m_progress) m_progress->OnThreadWaiting(event.worker, event.value != 0);
            break;
        case Kind::Fetched:
            if (m_tree) m_tree->OnElementFetched(event.fetched);
            break;
        case Kind::DiskFull:
        case Kind::Password:
            break;  // reported after the batch (Flush)
    }
}

void QueuedEvents::SessionStatus(const std::string& text) {
    {
        std::lock_guard lock(m_mutex);
        m_status = text;
    }
    RequestFlush();
}

void QueuedEvents::ThreadRange(int worker, int range) {
    Add({Kind::Range, worker, range});
}

void QueuedEvents::ThreadReset(int worker) {
    Add({Kind::Reset, worker});
}

void QueuedEvents::ThreadStep(int worker) {
    Add({Kind::Steps, worker, 1});
}

void QueuedEvents::ThreadText(int worker, const std::string& text) {
    Add({Kind::Text, worker, 0, text});
}

void QueuedEvents::ThreadWaiting(int worker, bool waiting) {
    Add({Kind::Waiting, worker, waiting ? 1 : 0});
}

void QueuedEvents::ElementFetched(const FetchedElement& fetched) {
    Add({Kind::Fetched, -1, 0, {}, fetched});
}

void QueuedEvents::DiskFull(const std::string& message) {
    Add({Kind::DiskFull, -1, 0, message});
}

void QueuedEvents::PasswordWanted(const std::string& host, int port) {
    Add({Kind::Password, -1, port, host});
}
