// SPDX-License-Identifier: MIT
#include "engine/RobotsCache.h"

void RobotsCache::Clear() {
    std::lock_guard lock(m_mutex);
    m_servers.clear();
    m_refused.clear();
    m_refusedOrder.clear();
    m_problems.clear();
}

RobotsCache::Entry RobotsCache::EntryOf(const std::string& server, const Answer& answer) {
    Entry entry;
    entry.status = answer.status;
    if (answer.status >= 200 && answer.status < 300) {
        entry.robots = RobotsTxt::Parse(answer.body);
    } else if (answer.status >= 400 && answer.status < 500) {
        entry.robots = RobotsTxt::AllowAll();
    } else {
        entry.robots = RobotsTxt::DisallowAll();
        entry.problem = server + "/robots.txt " +
                        (answer.status == 0 ? std::string("could not be fetched")
                                            : "answered " + std::to_string(answer.status)) +
                        ": nothing is taken from that server in this run";
    }
    return entry;
}

const RobotsCache::Entry& RobotsCache::Get(const std::string& server, const Fetch& fetch,
                                           bool* isNew) {
    if (isNew) *isNew = false;
    Slot* slot = nullptr;
    {
        std::unique_lock lock(m_mutex);
        auto [it, inserted] = m_servers.try_emplace(server);
        if (!inserted) {
            Slot& known = *it->second;
            m_ready.wait(lock, [&] { return known.ready; });
            return known.entry;
        }
        it->second = std::make_unique<Slot>();
        slot = it->second.get();
    }
    // Fetched without the lock: other servers' entries stay at hand meanwhile.
    Answer answer;
    try {
        answer = fetch();
    } catch (...) {
        answer = Answer();  // no answer: as a server that cannot be reached
    }
    Entry entry = EntryOf(server, answer);
    {
        std::lock_guard lock(m_mutex);
        slot->entry = std::move(entry);
        slot->ready = true;
        if (!slot->entry.problem.empty()) m_problems.push_back(slot->entry.problem);
    }
    m_ready.notify_all();
    if (isNew) *isNew = true;
    return slot->entry;
}

const RobotsCache::Entry* RobotsCache::Known(const std::string& server) {
    std::lock_guard lock(m_mutex);
    const auto it = m_servers.find(server);
    if (it == m_servers.end() || !it->second || !it->second->ready) return nullptr;
    return &it->second->entry;
}

bool RobotsCache::NoteRefused(const std::string& address, const std::string& rule) {
    std::lock_guard lock(m_mutex);
    if (!m_refused.try_emplace(address, rule).second) return false;
    m_refusedOrder.push_back(address);
    return true;
}

std::vector<RobotsCache::Refusal> RobotsCache::Refused() {
    std::lock_guard lock(m_mutex);
    std::vector<Refusal> refused;
    for (const std::string& address : m_refusedOrder)
        refused.push_back({address, m_refused[address]});
    return refused;
}

std::vector<std::string> RobotsCache::Problems() {
    std::lock_guard lock(m_mutex);
    return m_problems;
}
