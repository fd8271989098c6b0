// SPDX-License-Identifier: MIT
#include "site/ElemList.h"

#include <utility>

#include "engine/WorkSignal.h"

void ElemList::Index(sElemList* element) {
    // try_emplace keeps an existing entry, so a list read with an address twice still finds
    // the first of them.
    m_byUrl.try_emplace(element->m_Url, element);
}

sElemList* ElemList::AddTail(std::unique_ptr<sElemList> element) {
    sElemList* raw = element.get();
    m_items.push_back(std::move(element));
    Index(raw);
    WorkSignal::Notify();
    return raw;
}

sElemList* ElemList::AddHead(std::unique_ptr<sElemList> element) {
    sElemList* raw = element.get();
    m_items.insert(m_items.begin(), std::move(element));
    // The new head may shadow an address already listed, and everything before the cursor
    // moved by one: rebuild what depends on positions.
    m_byUrl.clear();
    for (auto& item : m_items) Index(item.get());
    m_firstOpen = 0;
    return raw;
}

sElemList* ElemList::Find(const std::string& url) const {
    auto it = m_byUrl.find(url);
    return it == m_byUrl.end() ? nullptr : it->second;
}

bool ElemList::IsClosed(const sElemList& element) {
    // Flags only move forward within a run, so a closed element never opens again.
    return element.m_bInWork || element.m_bDone || (element.m_bLoaded && element.m_Url.empty());
}

sElemList* ElemList::TakeNext() {
    while (m_firstOpen < m_items.size() && IsClosed(*m_items[m_firstOpen])) ++m_firstOpen;
    for (std::size_t i = m_firstOpen; i < m_items.size(); ++i) {
        sElemList& element = *m_items[i];
        if (element.m_bInWork || element.m_bDone) continue;
        if (element.m_Url.empty()) {
            if (!element.m_bLoaded) element.m_bDone = 1;
            continue;
        }
        element.m_bInWork = 1;
        return &element;
    }
    return nullptr;
}

void ElemList::Clear() {
    m_byUrl.clear();
    m_items.clear();
    m_firstOpen = 0;
}
