// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/TransferOutcome.h"
#include "engine/UrlIndex.h"

// What this run found of an element, for the change report.
enum class ElementChange : std::uint8_t {
    None,       // not taken in this run
    New,        // stored for the first time
    Changed,    // stored before, and a new copy was stored
    Unchanged,  // stored before, and the server says the copy is current
    Gone,       // stored before, and the server answers 404 or 410
    Failed,     // nothing stored and no answer that says why the copy may stay
};

// How the renderer took a page this run stored.
enum class RenderOutcome : std::uint8_t {
    None,     // not given to the renderer
    Quiet,    // rendered until the network was quiet
    Cut,      // rendered, and cut at the time cap
    Failed,   // the renderer did not render it: it failed on the page or ended
    Stopped,  // rendering had stopped for the download before the page's turn
};

// One address of a site: record of what was stored where, and work-queue entry. Every member
// except m_hTreeItem is guarded by ElementLock once the element is in a list.
struct sElemList {
    std::int32_t m_bInWork = 0;  // a worker has taken it and fetches or re-checks it
    std::int32_t m_bDone = 0;    // processed in this run; never taken again in this run
    std::int32_t m_bLoaded = 0;  // a copy was stored, in this run or an earlier one
    std::uint16_t m_nDepth = 0;  // steps away from the start server (area 2 only)
    std::string m_Url;           // absolute address, the key; compared byte for byte
    std::string m_LocalPath;     // full path of the stored copy, "" until stored
    std::string m_Extra;         // reserved text, carried through the document file
    std::int64_t m_Time = 0;     // seconds since 1970 UTC of the last store or re-check
    std::int32_t m_nSize = 0;    // bytes of the stored copy, at most INT32_MAX
    std::uint16_t m_wReserved = 0;
    void* m_hTreeItem = nullptr;  // the site tree's item; user-interface thread only
    // Why this run's fetch of the element stored nothing; not part of the document file.
    FetchFailure m_nFailure = FetchFailure::None;
    ElementChange m_nChange = ElementChange::None;  // this run's; not in the document file
    // The validators of the stored copy, as the server sent them ("" none). They live in
    // the document's side file, not in the document file.
    std::string m_ETag;
    std::string m_LastModified;
    // The request's result of that fetch when it took no body (an HTTP status or an internet
    // error number); not part of the document file.
    std::int32_t m_nResult = 0;
    // This run's; neither is part of the document file.
    RenderOutcome m_nRender = RenderOutcome::None;
    bool m_bByScripts = false;  // no page's markup named it, only a rendered page's scripts
};

// A stored size as the 32 bits of m_nSize can hold it: larger copies record the largest.
inline std::int32_t ClampedSize(std::int64_t size) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(size, 0, std::numeric_limits<std::int32_t>::max()));
}

// The document's element list (m_ElemList). It owns its elements; they are never removed or
// moved while the list lives, so element pointers stay valid. Taking order is creation order
// from the head, and every search by address finds the first element with that address.
//
// An index by address and a cursor to the first open element keep the duplicate test, the
// searches, the take and the test for open elements O(1) on average. The caller holds ElementLock
// for every call while a download may run.
class ElemList {
  public:
    using Items = std::vector<std::unique_ptr<sElemList>>;

    ElemList() = default;
    ElemList(const ElemList&) = delete;
    ElemList& operator=(const ElemList&) = delete;

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    sElemList* operator[](std::size_t i) const { return m_items[i].get(); }
    Items::const_iterator begin() const { return m_items.begin(); }
    Items::const_iterator end() const { return m_items.end(); }

    // The hash the searches and appends below take: it can be worked out before the lock.
    static std::uint64_t Hash(std::string_view url) { return UrlIndex::Hash(url); }

    // Appends at the tail; the list takes ownership. Returns the element. hash, when given,
    // is Hash(element->m_Url).
    sElemList* AddTail(std::unique_ptr<sElemList> element);
    sElemList* AddTail(std::unique_ptr<sElemList> element, std::uint64_t hash);
    // Puts an element at the head. Only the start element uses it, on an empty list.
    sElemList* AddHead(std::unique_ptr<sElemList> element);

    // First element whose m_Url equals url exactly, or nullptr.
    sElemList* Find(const std::string& url) const { return Find(url, Hash(url)); }
    sElemList* Find(std::string_view url, std::uint64_t hash) const {
        return m_byUrl.Find(url, hash);
    }
    // Before a batch of searches: see UrlIndex::Prefetch.
    void Prefetch(std::span<const std::uint64_t> hashes) const { m_byUrl.Prefetch(hashes); }
    bool IsInList(const std::string& url) const { return Find(url) != nullptr; }

    // The worker's walk from the head: elements in work or done are passed over, a new element
    // with an empty address is marked done, a stored element with an empty address is passed
    // over; the first other element is marked in work and returned. nullptr when none is open.
    sElemList* TakeNext();
    // TakeNext for the first open element that may be taken now, looking at no more than
    // limit open elements; those passed over stay open.
    template <class May>
    sElemList* TakeNextIf(May may, std::size_t limit) {
        SkipClosed();
        for (std::size_t i = m_firstOpen; i < m_items.size() && limit > 0; ++i) {
            sElemList& element = *m_items[i];
            if (element.m_bInWork || element.m_bDone || element.m_Url.empty()) continue;
            --limit;
            if (!may(element)) continue;
            element.m_bInWork = 1;
            return &element;
        }
        return nullptr;
    }
    // True while TakeNext would take an element. Marks what a walk marks on its way.
    bool HasOpen();
    // Opens again, for this run, every element that was processed without a stored copy and
    // failed as failure says, so that the next walk takes it once more. Returns how many.
    std::size_t Reopen(FetchFailure failure);

    // Every element open again, as in a document just read: the next run takes each one, and
    // re-checks those stored.
    void ReopenAll();
    // Deletes every element.
    void Clear();

  private:
    void SkipClosed();

    Items m_items;
    // First element of each address; an element's m_Url never changes once it is listed.
    UrlIndex m_byUrl;
    std::size_t m_firstOpen = 0;  // every element before it is closed for this run
};
