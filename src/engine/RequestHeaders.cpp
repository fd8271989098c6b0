// SPDX-License-Identifier: MIT
#include "engine/RequestHeaders.h"

#include <algorithm>
#include <string_view>

#include "base/AsciiText.h"

namespace {

constexpr std::string_view kSeparator = "\\n";

// The request's own lines, set from the settings and the element: a user line of the same
// name would change what the copy asks for behind its back.
constexpr const char* kOwnLines[] = {"Host", "If-Modified-Since", "Accept-Charset"};

bool IsTokenChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

}  // namespace

std::string ExtraHeaderProblem(const std::string& line) {
    if (line.find_first_of("\r\n") != std::string::npos)
        return "the header line \"" + line + "\" holds a line break";
    const std::size_t colon = line.find(':');
    const std::string_view name = colon == std::string::npos
                                      ? std::string_view()
                                      : ascii::Trim(std::string_view(line).substr(0, colon));
    if (name.empty() || name.size() != colon || !std::all_of(name.begin(), name.end(), IsTokenChar))
        return "the header line \"" + line + "\" is not of the form \"Name: value\"";
    for (const char* own : kOwnLines) {
        if (ascii::EqualsNoCase(name, own))
            return "the header line \"" + line + "\" is refused: the request sets " + own +
                   " itself";
    }
    return "";
}

std::vector<std::string> SplitHeaderSetting(const std::string& text) {
    std::vector<std::string> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find(kSeparator);
        const std::string_view line = ascii::Trim(rest.substr(0, end));
        if (!line.empty()) lines.emplace_back(line);
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + kSeparator.size());
    }
    return lines;
}

std::string JoinHeaderSetting(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += kSeparator;
        text += line;
    }
    return text;
}
