// SPDX-License-Identifier: MIT
#include "cli/ProgressState.h"

namespace {

// Keeps the latest display state by letting each event overwrite part of one shared snapshot. The
// thread setters drop an index outside the worker array before they lock, then change a single row
// under the mutex. Snapshot copies the whole state under the same mutex, so drawing needs no lock.
bool ValidWorker(int worker) {
    return worker >= 0 && worker < kMaxWorkers;
}

}  // namespace

void ProgressState::SessionStatus(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_state.status = text;
}

void ProgressState::ThreadRange(int worker, int range) {
    if (!ValidWorker(worker)) return;
    std::lock_guard lock(m_mutex);
    WorkerRow& row = m_state.rows[worker];
    row.range = range < 0 ? 0 : range;
    row.position = 0;
}

void ProgressState::ThreadReset(int worker) {
    if (!ValidWorker(worker)) return;
    std::lock_guard lock(m_mutex);
    m_state.rows[worker].position = 0;
    m_state.rows[worker].waiting = false;
}

void ProgressState::ThreadStep(int worker) {
    if (!ValidWorker(worker)) return;
    std::lock_guard lock(m_mutex);
    WorkerRow& row = m_state.rows[worker];
    // With range 2 the position runs 0, 1, 2, 0; with range 0 it stays at 0.
    row.position = row.position >= row.range ? 0 : row.position + 1;
}

void ProgressState::ThreadText(int worker, const std::string& text) {
    if (!ValidWorker(worker)) return;
    std::lock_guard lock(m_mutex);
    m_state.rows[worker].text = text;
    m_state.rows[worker].waiting = false;
}

void ProgressState::ThreadWaiting(int worker, bool waiting) {
    if (!ValidWorker(worker)) return;
    std::lock_guard lock(m_mutex);
    m_state.rows[worker].waiting = waiting;
}

ProgressSnapshot ProgressState::Snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

void ProgressState::DiskFull(const std::string& message) {
    std::lock_guard lock(m_mutex);
    if (m_diskFull.empty()) m_diskFull = message;
}

std::string ProgressState::DiskFullMessage() const {
    std::lock_guard lock(m_mutex);
    return m_diskFull;
}
