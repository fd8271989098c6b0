// SPDX-License-Identifier: MIT
#include "engine/UrlIndex.h"

#include <functional>
#include <utility>

#include "engine/ElemList.h"

std::uint64_t UrlIndex::Hash(std::string_view url) {
    return std::hash<std::string_view>{}(url);
}

sElemList* UrlIndex::Find(std::string_view url, std::uint64_t hash) const {
    if (m_slots.empty()) return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.element == nullptr) return nullptr;
        if (slot.hash == hash && slot.element->m_Url == url) return slot.element;
    }
}

void UrlIndex::Prefetch(std::span<const std::uint64_t> hashes) const {
    if (m_slots.empty()) return;
    const std::size_t mask = m_slots.size() - 1;
    for (const std::uint64_t hash : hashes) __builtin_prefetch(&m_slots[hash & mask]);
    // The home slot holds the element looked for in most searches that find one.
    for (const std::uint64_t hash : hashes) {
        const Slot& slot = m_slots[hash & mask];
        if (slot.element != nullptr && slot.hash == hash) __builtin_prefetch(slot.element);
    }
    for (const std::uint64_t hash : hashes) {
        const Slot& slot = m_slots[hash & mask];
        if (slot.element != nullptr && slot.hash == hash)
            __builtin_prefetch(slot.element->m_Url.data());
    }
}

void UrlIndex::Insert(sElemList* element, std::uint64_t hash) {
    // At most half the slots are taken, so probe runs stay short and a free slot ends each.
    if (2 * (m_count + 1) > m_slots.size()) Grow();
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.element == nullptr) {
            slot = {hash, element};
            ++m_count;
            return;
        }
        if (slot.hash == hash && slot.element->m_Url == element->m_Url) return;
    }
}

void UrlIndex::Grow() {
    std::vector<Slot> old =
        std::exchange(m_slots, std::vector<Slot>(m_slots.empty() ? 64 : 2 * m_slots.size()));
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.element == nullptr) continue;
        std::size_t i = slot.hash & mask;
        while (m_slots[i].element != nullptr) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

void UrlIndex::Clear() {
    m_slots.clear();
    m_slots.shrink_to_fit();
    m_count = 0;
}
