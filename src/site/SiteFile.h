// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "engine/ElemList.h"

// The site document file (.tlx): the start address, then the element list as the archive's
// count and one record per element (class tag, m_Url, m_Extra, m_LocalPath, m_Time, m_nSize,
// m_wReserved, m_nDepth, m_bLoaded), little-endian. m_bInWork, m_bDone and m_hTreeItem are not
// stored. Texts keep their bytes; a text stored in 2-byte characters reads as UTF-8.

// What a file read restores to the transfer counters.
struct SiteFileCounts {
    int found = 0;           // elements read
    int fetched = 0;         // of them stored (m_bLoaded not 0)
    std::int64_t bytes = 0;  // sum of m_nSize over the stored ones
};

// The bytes of the file. Takes ElementLock from the count to the last record, so the caller
// must not hold it; workers may keep running meanwhile.
std::string SerializeSite(const std::string& startAddress, const ElemList& list);

// Writes the file to a temporary file in the same folder and renames it into place, so a
// failed save leaves the old file as it was. "" on success, else the message to show.
std::string WriteSiteFile(const std::string& path, const std::string& startAddress,
                          const ElemList& list);

// Reads a file into an empty list: elements appended in file order with m_bInWork and
// m_bDone 0. "" on success, else the message to show, naming nameForMessages; on failure
// startAddress is empty, counts are 0 and the list is left as it was.
std::string ParseSite(std::string_view bytes, const std::string& nameForMessages,
                      std::string& startAddress, ElemList& list, SiteFileCounts& counts);
std::string ReadSiteFile(const std::string& path, std::string& startAddress, ElemList& list,
                         SiteFileCounts& counts);
