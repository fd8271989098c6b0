// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Text helpers for protocol and file-format text. One contract for all of them: only the ASCII
// letters A-Z and a-z fold, on both sides of a comparison; every other byte, including those of
// UTF-8 sequences, compares as it is. Nothing depends on the C locale.
namespace ascii {

constexpr char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = Lower(c);
    return lower;
}

// The value of a hexadecimal digit of either case, -1 for any other byte.
constexpr int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Space, tab, line feed, carriage return, vertical tab and form feed.
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

constexpr std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

constexpr bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The first place at or after from where needle stands in text without regard to case, or npos.
constexpr std::size_t FindNoCase(std::string_view text, std::string_view needle,
                                 std::size_t from = 0) {
    if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
    const char first = Lower(needle.front());
    const bool cased = first >= 'a' && first <= 'z';
    for (std::size_t at = from; at < text.size() && text.size() - at >= needle.size(); ++at) {
        if (!cased) {
            // A first byte without case is looked for with find, which is much faster.
            at = text.find(first, at);
            if (at == std::string_view::npos || text.size() - at < needle.size()) break;
        } else if (Lower(text[at]) != first) {
            continue;
        }
        if (EqualsNoCase(text.substr(at, needle.size()), needle)) return at;
    }
    return std::string_view::npos;
}

}  // namespace ascii
