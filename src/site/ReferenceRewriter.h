// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

// The place in a browsable export of every stored element, by the address the element list
// knows it under.
using ExportTargets = std::unordered_map<std::string, std::string>;

struct RewriteCounts {
    std::size_t local = 0;     // references that now lead to a file of the export
    std::size_t absolute = 0;  // references to elements not stored, written as absolute
};

enum class RewriteKind { HtmlPage, StyleSheet };

// The text of a stored page or style sheet with its references rewritten for the export: a
// reference that the reference scanner (and, for the style of a page or a sheet, the
// style-sheet scanner) finds and that leads to a stored element becomes the relative path
// from `place` (the page's own place in the export) to that element's file; a reference to
// an address that was not stored becomes that absolute address. A reference to a directory
// leads to the directory's stored index file. The fragment of a reference is kept. Every
// other byte stays as it was; references that are not web addresses (mailto:, javascript:,
// data:) and empty ones are left alone.
std::string RewriteReferences(std::string_view text, RewriteKind kind, const std::string& address,
                              const std::string& place, const ExportTargets& targets,
                              RewriteCounts& counts);
