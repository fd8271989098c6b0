// SPDX-License-Identifier: MIT
// The document file reader: any bytes are read or refused; what is read writes back to bytes
// that read the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ElemList.h"
#include "site/SiteFile.h"

// Feeds the bytes to ParseSite and, when they are accepted, checks the round trip: serialise,
// parse again, compare, serialise once more. A broken expectation aborts, which the fuzzer reports
// as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string start;
    ElemList list;
    SiteFileCounts counts;
    if (!ParseSite(bytes, "fuzz.tlx", start, list, counts).empty()) {
        // A refused input must leave no partial result behind: both the list and the start address
        // stay empty.
        if (!list.empty() || !start.empty()) std::abort();
        return 0;
    }
    const std::string written = SerializeSite(start, list);
    std::string again;
    ElemList reread;
    SiteFileCounts recount;
    if (!ParseSite(written, "fuzz.tlx", again, reread, recount).empty()) std::abort();
    if (again != start || reread.size() != list.size()) std::abort();
    for (std::size_t i = 0; i < list.size(); ++i) {
        const sElemList& a = *list[i];
        const sElemList& b = *reread[i];
        if (a.m_Url != b.m_Url || a.m_Extra != b.m_Extra || a.m_LocalPath != b.m_LocalPath ||
            a.m_nSize != b.m_nSize || a.m_nDepth != b.m_nDepth || a.m_bLoaded != b.m_bLoaded ||
            a.m_wReserved != b.m_wReserved)
            std::abort();
    }
    // Comparing the bytes also catches a difference in written data that the field comparison
    // above leaves out.
    if (SerializeSite(again, reread) != written) std::abort();
    return 0;
}
