// SPDX-License-Identifier: MIT
// The robots.txt reader: any bytes are read; every verdict comes from a rule of the file or
// from none, and a rule that decides matches the path it decided.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/RobotsTxt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The first line is the path asked about, the rest the file.
    const std::size_t end = text.find('\n');
    const std::string_view path = end == std::string_view::npos ? text : text.substr(0, end);
    const std::string_view file =
        end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const RobotsTxt robots = RobotsTxt::Parse(file);
    const RobotsTxt::Verdict verdict = robots.Check(path);
    if (verdict.rule) {
        if (verdict.allowed != verdict.rule->allow) std::abort();
        // An empty path is asked about as the root.
        const std::string_view asked = path.empty() ? std::string_view("/") : path;
        if (!RobotsTxt::Matches(verdict.rule->pattern, RobotsTxt::Normalise(asked))) std::abort();
    } else if (!verdict.allowed) {
        std::abort();
    }
    if (robots.CrawlDelaySeconds() < 0 || robots.CrawlDelaySeconds() > 30) std::abort();
    // Normalising twice changes nothing more.
    const std::string once = RobotsTxt::Normalise(path);
    if (RobotsTxt::Normalise(once) != once) std::abort();
    return 0;
}
