// SPDX-License-Identifier: MIT
#include "site/IniFile.h"

#include "base/AsciiText.h"
#include "base/WholeFile.h"

namespace {

// Holds a configuration file as a list of lines, so that changing one value keeps the text of the
// others, comments included. The constructor splits the text, Get and Set classify the lines anew
// on each call, and Text joins them again. Section and key names match without regard to ASCII
// case, and the first matching entry counts. Changes stay in memory until Save, which writes a
// temporary file and renames it over the target, so a reader finds either the old content or the
// new.
constexpr std::string_view kBom = "\xEF\xBB\xBF";

using ascii::IsBlank;
using ascii::Trim;

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

// What one line of the file is.
struct LineKind {
    enum { Other, Section, Entry } kind = Other;
    std::string_view name;       // section or key name, trimmed
    std::size_t valueBegin = 0;  // entries: first non-blank character after '='
};

// The name is a view into text, so the line must outlive the result. Blank lines, comments, and
// lines with no '=' or nothing before it stay Other. Example: " Size = 10" is an entry named
// "Size" with valueBegin 8.
LineKind Classify(std::string_view text) {
    LineKind line;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == ';' || trimmed.front() == '#') return line;
    if (trimmed.front() == '[') {
        std::string_view name = trimmed.substr(1);
        // Text after ']' is ignored. Without a ']' find gives npos and the rest of the line is the
        // name, so "[Main" still opens section Main.
        name = name.substr(0, name.find(']'));
        line.kind = LineKind::Section;
        line.name = Trim(name);
        return line;
    }
    // Splits at the first '=', so a value may contain more of them. The position is taken in the
    // untrimmed text, because Set cuts the original line at valueBegin.
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return line;
    line.name = Trim(text.substr(0, equals));
    if (line.name.empty()) return line;
    line.kind = LineKind::Entry;
    line.valueBegin = equals + 1;
    while (line.valueBegin < text.size() && IsBlank(text[line.valueBegin])) ++line.valueBegin;
    return line;
}

std::string ReadValue(std::string_view text, std::size_t valueBegin) {
    std::string_view value = Trim(text.substr(valueBegin));
    // Removes one matching pair only. The size test keeps a lone quote from counting as both ends.
    // Comments are not split off: "10 ; note" is read whole.
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

// Counterpart of ReadValue: a value that would lose its outer blanks or quotes on reading gets one
// more pair. "a" with its quotes is stored as ""a"" and reads back as "a" with its quotes.
std::string EncodeValue(std::string_view value) {
    const bool needsQuotes =
        !value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) ||
         (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    if (!needsQuotes) return std::string(value);
    return "\"" + std::string(value) + "\"";
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length 3 is needed to include the NUL, where a plain literal would end.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

IniFile::IniFile(std::string_view text) {
    if (text.starts_with(kBom)) {
        // Kept apart from the lines: left in front of "[Main]" it would hide the bracket and the
        // section would not be recognised. Text puts it back.
        m_bom = kBom;
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        if (newline == std::string_view::npos) {
            // An empty end records that the last line had no line break. "a\r\nb" becomes "a" with
            // "\r\n" and "b" with "", which Text joins to the same bytes.
            m_lines.push_back({std::string(text), ""});
            break;
        }
        std::string_view line = text.substr(0, newline);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
            m_lines.push_back({std::string(line), "\r\n"});
        } else {
            m_lines.push_back({std::string(line), "\n"});
        }
        text.remove_prefix(newline + 1);
    }
}

IniFile IniFile::Load(const std::string& path, std::error_code& ec) {
    std::string text;
    ec = ReadWholeFile(path, text);
    return ec ? IniFile() : IniFile(text);
}

bool IniFile::Save(const std::string& path, bool ownerOnly) const {
    return !WriteFileAtomically(path, Text(), {.makeFolder = true, .ownerOnly = ownerOnly});
}

long IniFile::FindEntry(std::string_view section, std::string_view key) const {
    bool inSection = false;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineKind line = Classify(m_lines[i].text);
        if (line.kind == LineKind::Section)
            inSection = ascii::EqualsNoCase(line.name, section);
        else if (inSection && line.kind == LineKind::Entry && ascii::EqualsNoCase(line.name, key))
            return static_cast<long>(i);
    }
    return -1;
}

std::optional<std::string> IniFile::Get(std::string_view section, std::string_view key) const {
    const long at = FindEntry(section, key);
    // nullopt means that there is no such entry, while a line "key=" gives an empty string.
    if (at < 0) return std::nullopt;
    const std::string& text = m_lines[static_cast<std::size_t>(at)].text;
    return ReadValue(text, Classify(text).valueBegin);
}

bool IniFile::Set(std::string_view section, std::string_view key, std::string_view value) {
    if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos)
        return false;
    section = Trim(section);
    key = Trim(key);
    // A key that the reader would take for a comment or a section could never be read back.
    if (key.empty() || key.front() == ';' || key.front() == '#' || key.front() == '[') return false;

    const std::string encoded = EncodeValue(value);
    if (const long at = FindEntry(section, key); at >= 0) {
        std::string& text = m_lines[static_cast<std::size_t>(at)].text;
        text = text.substr(0, Classify(text).valueBegin) + encoded;
        return true;
    }

    const std::string entry = std::string(key) + "=" + encoded;
    long sectionLine = -1;
    std::size_t insertAt = 0;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        const LineKind line = Classify(m_lines[i].text);
        if (line.kind == LineKind::Section) {
            if (sectionLine >= 0) break;
            if (ascii::EqualsNoCase(line.name, section)) {
                sectionLine = static_cast<long>(i);
                insertAt = i + 1;
            }
        } else if (sectionLine >= 0 && line.kind == LineKind::Entry) {
            insertAt = i + 1;
        }
    }
    if (sectionLine < 0) {
        insertAt = m_lines.size();
        InsertLine(insertAt++, "[" + std::string(section) + "]");
    }
    InsertLine(insertAt, entry);
    return true;
}

// Takes the first line break found in the file, so that added lines match a file with "\r\n".
std::string IniFile::NewLineEnd() const {
    for (const Line& line : m_lines)
        if (!line.end.empty()) return line.end;
    return "\n";
}

void IniFile::InsertLine(std::size_t at, std::string text) {
    const std::string end = NewLineEnd();
    // A last line without a line break gets one first; otherwise "x=1" and a new "y=2" would run
    // together as "x=1y=2".
    if (at > 0 && m_lines[at - 1].end.empty()) m_lines[at - 1].end = end;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), end});
}

std::string IniFile::Text() const {
    std::string text = m_bom;
    for (const Line& line : m_lines) text += line.text + line.end;
    return text;
}
