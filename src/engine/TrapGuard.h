// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Addresses that only a trap names: a directory that contains itself (/d/d/d/d/), pages that
// link one level deeper without end, relative links that pile up a run of segments
// (/a/b/a/b/a/b/a/b/). path is the address's path after its host: directory and file, with or
// without a leading '/'; a query or fragment after it is not looked at. True when the path has
// more than maxSegments segments, or when one segment or run of segments follows itself more
// than maxRepeats times in a row. 0 lifts either test.
bool IsTrapPath(std::string_view path, int maxSegments, int maxRepeats);
