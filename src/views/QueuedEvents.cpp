// SPDX-License-Identifier: MIT
#include "views/QueuedEvents.h"

#include <utility>

#include "views/MyProgress.h"
#include "views/MyTree.h"

QueuedEvents::QueuedEvents(StatusSink status) : m_status(std::move(status)) {}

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
    m_status = {};
    m_diskFull = {};
}

template <typename F>
void QueuedEvents::Post(F&& handler) {
    // Posted to this object, so the events of all workers stay in one queue in posting order.
    QMetaObject::invokeMethod(
        this,
        [this, handler = std::forward<F>(handler)]() mutable {
            if (!m_detached) handler();
        },
        Qt::QueuedConnection);
}

void QueuedEvents::SessionStatus(const std::string& text) {
    Post([this, text] {
        if (m_status) m_status(text);
    });
}

void QueuedEvents::ThreadRange(int worker, int range) {
    Post([this, worker, range] {
        if (m_progress) m_progress->OnThreadRange(worker, range);
    });
}

void QueuedEvents::ThreadReset(int worker) {
    Post([this, worker] {
        if (m_progress) m_progress->OnThreadReset(worker, 0);
    });
}

void QueuedEvents::ThreadStep(int worker) {
    Post([this, worker] {
        if (m_progress) m_progress->OnThreadStep(worker);
    });
}

void QueuedEvents::ThreadText(int worker, const std::string& text) {
    Post([this, worker, text] {
        if (m_progress) m_progress->OnThreadText(worker, text);
    });
}

void QueuedEvents::ThreadWaiting(int worker, bool waiting) {
    Post([this, worker, waiting] {
        if (m_progress) m_progress->OnThreadWaiting(worker, waiting);
    });
}

void QueuedEvents::ElementFetched(sElemList* element) {
    Post([this, element] {
        if (m_tree) m_tree->OnElementFetched(element);
    });
}

void QueuedEvents::DiskFull(const std::string& message) {
    Post([this, message] {
        if (m_diskFull) m_diskFull(message);
    });
}
