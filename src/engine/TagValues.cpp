// SPDX-License-Identifier: MIT
#include "engine/TagValues.h"

#include <array>
#include <cstring>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The five characters skipped at the start of a value.
bool IsValueStart(char c) {
    return c == '<' || c == '>' || c == '"' || c == '\'' || c == ' ';
}

// The nine characters that end a value; with keepQueries '?' and '&' do not.
bool IsValueEnd(char c, bool keepQueries) {
    switch (c) {
        case '?':
        case '&':
            return !keepQueries;
        case '<':
        case '>':
        case '"':
        case '\'':
        case ' ':
        case '#':
        case ',':
            return true;
        default:
            return false;
    }
}

size_t FindValueEnd(std::string_view tag, size_t from, bool keepQueries) {
    for (size_t i = from; i < tag.size(); ++i) {
        if (IsValueEnd(tag[i], keepQueries)) return i;
    }
    return std::string_view::npos;
}

// Compares with the lower-case name, the text's 'A'-'Z' taken as 'a'-'z'.
bool IsNameAt(std::string_view text, size_t at, std::string_view name) {
    if (text.size() - at < name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = text[at + i];
        // name holds only lower-case letters, so c | 0x20 matches it only for that letter in
        // either case.
        if (static_cast<char>(c | 0x20) != name[i]) return false;
    }
    return true;
}

// The first letters of the reference names, in either case.
constexpr std::array<bool, 256> kNameStart = [] {
    std::array<bool, 256> table{};
    for (char c : std::string_view("hscbdlu")) {
        table[static_cast<unsigned char>(c)] = true;
        table[static_cast<unsigned char>(c - 'a' + 'A')] = true;
    }
    return table;
}();

// Length of the reference name that begins at text[at], 0 when none does. No name is the
// start of another, so at most one matches, and the first position where any name matches
// is the earliest of the names' first occurrences.
size_t NameAt(std::string_view text, size_t at) {
    switch (text[at] | 0x20) {
        case 'h':
            return IsNameAt(text, at, "href") ? 4 : 0;
        case 's':
            return IsNameAt(text, at, "src") ? 3 : 0;
        case 'c':
            return IsNameAt(text, at, "codebase") ? 8 : 0;
        case 'b':
            return IsNameAt(text, at, "background") ? 10 : 0;
        case 'd':
            return IsNameAt(text, at, "dynsrc") ? 6 : 0;
        case 'l':
            return IsNameAt(text, at, "lowsrc") ? 6 : IsNameAt(text, at, "location") ? 8 : 0;
        case 'u':
            return IsNameAt(text, at, "url") ? 3 : 0;
        default:
            return 0;
    }
}

// Every reference value of one tag, left to right by position, as views into the tag.
//
// Each failed or taken occurrence restarts the search on the rest of the tag. Restarts only
// move forward, so one pass over the tag finds every name, and the next '=' and end character
// are kept until the search passes them: a tag of 16 KB full of attribute names costs linear
// time.
}  // namespace

void TagValues(std::string_view tag, std::vector<std::string_view>& values, bool keepQueries) {
    constexpr size_t npos = std::string_view::npos;
    values.clear();
    size_t nextEqual = tag.find('=');
    size_t nextEnd = FindValueEnd(tag, 0, keepQueries);

    size_t from = 0;
    for (;;) {
        size_t name = from, nameLength = 0;
        for (; name < tag.size(); ++name) {
            if (kNameStart[static_cast<unsigned char>(tag[name])] &&
                (nameLength = NameAt(tag, name)) != 0) {
                break;
            }
        }
        if (nameLength == 0) break;
        const size_t afterName = name + nameLength;
        from = afterName;

        if (nextEqual != npos && nextEqual < afterName) nextEqual = tag.find('=', afterName);
        if (nextEqual == npos || nextEqual - afterName >= 5) continue;

        size_t start = nextEqual + 1;
        while (start < tag.size() && IsBlank(tag[start])) ++start;
        while (start < tag.size() && IsValueStart(tag[start])) ++start;

        if (nextEnd != npos && nextEnd < start) nextEnd = FindValueEnd(tag, start, keepQueries);
        if (nextEnd == npos) continue;

        values.push_back(tag.substr(start, nextEnd - start));
        from = nextEnd;
    }
}
