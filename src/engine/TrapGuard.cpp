// SPDX-License-Identifier: MIT
#include "engine/TrapGuard.h"

#include <cstddef>
#include <vector>

namespace {

// The segments between '/'; the empty one after a closing '/' is not counted.
std::vector<std::string_view> Segments(std::string_view path) {
    const std::size_t end = path.find_first_of("?#");
    if (end != std::string_view::npos) path = path.substr(0, end);
    if (path.starts_with('/')) path.remove_prefix(1);
    std::vector<std::string_view> segments;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

// A run of length L repeated k times in a row makes (k - 1) * L consecutive positions i
// where segment i equals segment i + L; so more than maxRepeats repeats show as maxRepeats * L
// such positions.
bool RepeatsTooOften(const std::vector<std::string_view>& segments, std::size_t maxRepeats) {
    const std::size_t n = segments.size();
    for (std::size_t length = 1; length * (maxRepeats + 1) <= n; ++length) {
        std::size_t matching = 0;
        for (std::size_t i = 0; i + length < n; ++i) {
            matching = segments[i] == segments[i + length] ? matching + 1 : 0;
            if (matching >= maxRepeats * length) return true;
        }
    }
    return false;
}

}  // namespace

bool IsTrapPath(std::string_view path, int maxSegments, int maxRepeats) {
    const std::vector<std::string_view> segments = Segments(path);
    if (maxSegments > 0 && segments.size() > static_cast<std::size_t>(maxSegments)) return true;
    return maxRepeats > 0 && RepeatsTooOften(segments, static_cast<std::size_t>(maxRepeats));
}
