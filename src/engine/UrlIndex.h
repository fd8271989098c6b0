// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct sElemList;

// The element list's index by address: the first element of each address. Open addressing
// over one array of slots, each holding an address's hash and its element, so that a search
// reads one slot and, on a matching hash, the element's address; the hash itself can be
// worked out before the caller takes ElementLock. A node-based map costs three or more cache
// misses a search once the list outgrows the caches, all of them under the lock.
class UrlIndex {
  public:
    static std::uint64_t Hash(std::string_view url);

    // The indexed element whose m_Url equals url, or nullptr. hash is Hash(url).
    sElemList* Find(std::string_view url, std::uint64_t hash) const;
    // Indexes element under its m_Url unless an element of that address is indexed already.
    void Insert(sElemList* element, std::uint64_t hash);
    // Asks the memory for what searches of these hashes will read, all at once: the cache
    // misses of a batch of searches then overlap instead of following one another.
    void Prefetch(std::span<const std::uint64_t> hashes) const;
    void Clear();
    std::size_t size() const { return m_count; }

  private:
    struct Slot {
        std::uint64_t hash = 0;
        sElemList* element = nullptr;  // nullptr: free
    };
    void Grow();

    std::vector<Slot> m_slots;
    std::size_t m_count = 0;
};
