// SPDX-License-Identifier: MIT
#include "engine/ElemList.h"

#include <utility>

#include "engine/WorkSignal.h"

sElemList* ElemList::AddTail(std::unique_ptr<sElemList> element) {
    const std::uint64_t hash = Hash(element->m_Url);
    return AddTail(std::move(element), hash);
}

sElemList* ElemList::AddTail(std::unique_ptr<sElemList> element, std::uint64_t hash) {
    sElemList* raw = element.get();
    m_items.push_back(std::move(element));
    // An address listed already keeps its first element, so a list read with an address
    // twice still finds the first of them.
    m_byUrl.Insert(raw, hash);
    WorkSignal::Notify();
    return raw;
}

sElemList* ElemList::AddHead(std::unique_ptr<sElemList> element) {
    sElemList* raw = element.get();
    m_items.insert(m_items.begin(), std::move(element));
    // The new head may shadow an address already listed, and everything before the cursor
    // moved by one: rebuild what depends on positions.
    m_byUrl.Clear();
    for (auto& item : m_items) m_byUrl.Insert(item.get(), Hash(item->m_Url));
    m_firstOpen = 0;
    return raw;
}

void ElemList::SkipClosed() {
    // Flags only move forward within a run, so an element behind the cursor never opens
    // again. A new element without an address is marked done as a walk past it marks it.
    while (m_firstOpen < m_items.size()) {
        sElemList& element = *m_items[m_firstOpen];
        if (element.m_bInWork || element.m_bDone) {
            ++m_firstOpen;
        } else if (element.m_Url.empty()) {
            if (!element.m_bLoaded) element.m_bDone = 1;
            ++m_firstOpen;
        } else {
            return;
        }
    }
}

sElemList* ElemList::TakeNext() {
    SkipClosed();
    if (m_firstOpen == m_items.size()) return nullptr;
    sElemList& element = *m_items[m_firstOpen++];
    element.m_bInWork = 1;
    return &element;
}

bool ElemList::HasOpen() {
    SkipClosed();
    return m_firstOpen < m_items.size();
}

std::size_t ElemList::Reopen(FetchFailure failure) {
    std::size_t reopened = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        sElemList& element = *m_items[i];
        if (!element.m_bDone || element.m_bInWork || element.m_bLoaded ||
            element.m_nFailure != failure)
            continue;
        element.m_bDone = 0;
        element.m_nFailure = FetchFailure::None;
        if (reopened++ == 0) m_firstOpen = std::min(m_firstOpen, i);
    }
    return reopened;
}

void ElemList::ReopenAll() {
    for (const auto& element : m_items) {
        element->m_bInWork = 0;
        element->m_bDone = 0;
        element->m_nFailure = FetchFailure::None;
        element->m_nResult = 0;
    }
    m_firstOpen = 0;
}

void ElemList::Clear() {
    m_byUrl.Clear();
    m_items.clear();
    m_firstOpen = 0;
}
