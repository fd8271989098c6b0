// SPDX-License-Identifier: MIT
// The rule line and the matcher: any line is read, the rules it yields are written back to a
// line that reads as the same rules, and matching any text ends.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/RuleList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t end = text.find('\n');
    const std::string_view line = end == std::string_view::npos ? text : text.substr(0, end);
    const std::string_view address =
        end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    std::string problem;
    const auto split = RuleList::SplitLine(line, problem);
    std::string again;
    if (RuleList::SplitLine(RuleList::JoinLine(split), again) != split || !again.empty())
        std::abort();
    const RuleList rules = RuleList::FromLine(line, problem);
    const RuleList::Rule* rule = rules.MatchAddress(address);
    if (rule && (rule->type || !RuleList::WildcardMatch(rule->pattern, address))) std::abort();
    (void)rules.MatchType(address);
    return 0;
}
