// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

namespace testsupport {

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// How often part stands in text, overlapping runs counted each.
inline std::size_t Count(std::string_view text, std::string_view part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string_view::npos;
         at = text.find(part, at + 1))
        ++count;
    return count;
}

}  // namespace testsupport
