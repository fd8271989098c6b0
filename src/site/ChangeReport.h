// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/RobotsCache.h"

class ElemList;
struct sElemList;

// What a run found of the elements it took (sElemList::m_nChange), for the user.
struct ChangeCounts {
    std::size_t added = 0;
    std::size_t changed = 0;
    std::size_t unchanged = 0;
    std::size_t gone = 0;
    std::size_t failed = 0;
};

// The lists are read without ElementLock: no worker may be running.
ChangeCounts CountChanges(const ElemList& list);

// "N new, M changed, K unchanged, G gone, F failed".
std::string ChangeLine(const ChangeCounts& counts);

// "new", "changed", "unchanged", "gone", "failed"; "" for an element the run did not take.
const char* ChangeName(const sElemList& element);

// One JSON object per line for every element the run took, in list order:
// {"url": ..., "status": ..., "local": ..., "bytes": ...}; bytes is the size of the stored copy,
// 0 when the element has none. Texts that are not UTF-8 have their stray bytes replaced by
// U+FFFD, so that every JSON reader takes the lines.
std::string ReportLines(const ElemList& list);
// The same for each address robots.txt refused, which never became an element:
// {"url": ..., "status": "refused by robots.txt", "local": "", "bytes": 0, "rule": ...}.
std::string RefusedReportLines(const std::vector<RobotsCache::Refusal>& refused);
// A run that rendered its pages adds to each element's line "rendered" (how the renderer took
// the page: "quiet", "cut", "failed" or "stopped") and "found_by_scripts": true (no markup
// named the address), each only where it applies, and ends with one line of the totals:
// {"summary": "rendering", "pages": ..., "quiet": ..., "cut": ..., "failed": ...,
//  "stopped": ..., "found_by_scripts": ..., "message": why rendering stopped, or ""}.
std::string RenderReportLine(const ElemList& list, const std::string& stopMessage);
