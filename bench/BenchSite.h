// SPDX-License-Identifier: MIT
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/ElemList.h"

namespace bench {

// Addresses shaped like a real site's: a few hundred folders of pages.
inline std::string Address(std::int64_t i) {
    return "http://www.example.org/section" + std::to_string(i % 397) + "/page" +
           std::to_string(i) + ".html";
}

inline std::unique_ptr<sElemList> Element(std::int64_t i) {
    auto element = std::make_unique<sElemList>();
    element->m_Url = Address(i);
    return element;
}

// A site after a finished download: every element stored, with its path, time and size.
inline void FillStoredSite(ElemList& list, std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
        auto element = Element(i);
        element->m_LocalPath = "/home/user/Downloads/Trawlix/www.example.org/section" +
                               std::to_string(i % 397) + "/page" + std::to_string(i) + ".html";
        element->m_Time = 1700000000 + i;
        element->m_nSize = static_cast<std::int32_t>(1000 + i % 50000);
        element->m_nDepth = static_cast<std::uint16_t>(i % 3);
        element->m_bLoaded = 1;
        list.AddTail(std::move(element));
    }
}

// Seconds per element, shown next to the time per iteration.
inline benchmark::Counter PerElement(std::int64_t elementsPerIteration) {
    return benchmark::Counter(
        static_cast<double>(elementsPerIteration),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace bench
