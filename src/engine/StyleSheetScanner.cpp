// SPDX-License-Identifier: MIT
// Reads style sheets the way a browser's tokenizer does, as far as references go: strings and
// comments are tokens of their own, so "url(" inside either is no reference, and an escaped
// quote does not end a string.
#include "engine/StyleSheetScanner.h"

#include "base/AsciiText.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool IsNewline(char c) {
    return c == '\n' || c == '\r' || c == '\f';
}

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsNameChar(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || byte >= 0x80;
}

using ascii::FindNoCase;
using ascii::Lower;

bool HasAtNoCase(std::string_view text, std::size_t at, std::string_view needle) {
    return at <= text.size() && ascii::StartsWithNoCase(text.substr(at), needle);
}

void AppendUtf8(std::string& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The escape whose backslash stands at text[at], not followed by a line break: its character
// goes to out, and the position after the escape is returned.
std::size_t DecodeEscape(std::string_view text, std::size_t at, std::string& out) {
    std::size_t i = at + 1;
    if (i >= text.size()) {
        AppendUtf8(out, 0xFFFD);
        return i;
    }
    if (!IsHex(text[i])) {
        out += text[i];
        return i + 1;
    }
    unsigned long code = 0;
    for (int digits = 0; digits < 6 && i < text.size() && IsHex(text[i]); ++digits, ++i)
        code = code * 16 + static_cast<unsigned long>(ascii::HexValue(text[i]));
    AppendUtf8(out, code);
    if (i < text.size() && IsSpace(text[i])) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        ++i;
    }
    return i;
}

class SheetScan {
  public:
    SheetScan(std::string_view text, std::vector<StyleReference>& out, std::size_t offset)
        : m_text(text), m_out(out), m_offset(offset) {}

    void Run() {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '/' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '*') {
                SkipComment();
            } else if (c == '"' || c == '\'') {
                String(false);
            } else if (c == '\\') {
                m_at += 2;
            } else if (c == '@' && HasAtNoCase(m_text, m_at + 1, "import") &&
                       (m_at + 7 >= m_text.size() || !IsNameChar(m_text[m_at + 7]))) {
                m_at += 7;
                SkipBlanksAndComments();
                if (m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\''))
                    String(true);
            } else if ((c | 0x20) == 'u' && HasAtNoCase(m_text, m_at, "url(") &&
                       (m_at == 0 || !IsNameChar(m_text[m_at - 1]))) {
                m_at += 4;
                Url();
            } else {
                ++m_at;
            }
        }
    }

  private:
    void SkipComment() {
        const std::size_t end = m_text.find("*/", m_at + 2);
        m_at = end == npos ? m_text.size() : end + 2;
    }

    void SkipBlanksAndComments() {
        for (;;) {
            while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
            if (m_text.substr(m_at, 2) != "/*") return;
            SkipComment();
        }
    }

    // A string token at m_at; taken as a reference when asked and when it is well formed.
    void String(bool reference) {
        const char quote = m_text[m_at];
        const std::size_t start = ++m_at;
        std::string value;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == quote) {
                if (reference) Add(start, m_at, std::move(value));
                ++m_at;
                return;
            }
            if (IsNewline(c)) return;  // a bad string: it ends here and names nothing
            if (c == '\\') {
                if (m_at + 1 < m_text.size() && IsNewline(m_text[m_at + 1])) {
                    m_at += 2;
                    if (m_text[m_at - 1] == '\r' && m_at < m_text.size() && m_text[m_at] == '\n')
                        ++m_at;
                } else {
                    m_at = DecodeEscape(m_text, m_at, value);
                }
                continue;
            }
            value += c;
            ++m_at;
        }
        // A string cut by the end of the sheet still counts.
        if (reference) Add(start, m_at, std::move(value));
    }

    // The rest of a url( token, m_at just after its parenthesis.
    void Url() {
        while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
        if (m_at < m_text.size() && (m_text[m_at] == '"' || m_text[m_at] == '\'')) {
            String(true);
            return;
        }
        const std::size_t start = m_at;
        std::string value;
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            const auto byte = static_cast<unsigned char>(c);
            if (c == ')') {
                Add(start, m_at, std::move(value));
                ++m_at;
                return;
            }
            if (IsSpace(c)) {
                const std::size_t end = m_at;
                while (m_at < m_text.size() && IsSpace(m_text[m_at])) ++m_at;
                if (m_at >= m_text.size() || m_text[m_at] == ')') {
                    Add(start, end, std::move(value));
                    if (m_at < m_text.size()) ++m_at;
                    return;
                }
                break;
            }
            if (c == '"' || c == '\'' || c == '(' || byte < 0x09 || byte == 0x0B ||
                (byte >= 0x0E && byte < 0x20) || byte == 0x7F)
                break;
            if (c == '\\') {
                if (m_at + 1 < m_text.size() && IsNewline(m_text[m_at + 1])) break;
                m_at = DecodeEscape(m_text, m_at, value);
                continue;
            }
            value += c;
            ++m_at;
        }
        if (m_at >= m_text.size()) {
            Add(start, m_at, std::move(value));
            return;
        }
        // A bad url: the rest up to its ')' belongs to it and names nothing.
        while (m_at < m_text.size() && m_text[m_at] != ')') m_at += m_text[m_at] == '\\' ? 2 : 1;
        if (m_at < m_text.size()) ++m_at;
    }

    void Add(std::size_t start, std::size_t end, std::string value) {
        std::size_t lead = 0;
        while (lead < value.size() && IsSpace(value[lead])) ++lead;
        const std::string_view kept = std::string_view(value).substr(lead);
        if (kept.empty() || kept.front() == '#' || HasAtNoCase(kept, 0, "data:")) return;
        m_out.push_back({m_offset + start, end - start, std::move(value)});
    }

    std::string_view m_text;
    std::vector<StyleReference>& m_out;
    std::size_t m_offset;
    std::size_t m_at = 0;
};

}  // namespace

void ScanStyleSheet(std::string_view sheet, std::vector<StyleReference>& out, std::size_t offset) {
    SheetScan(sheet, out, offset).Run();
}

void ScanPageStyles(std::string_view page, std::vector<StyleReference>& out) {
    std::size_t at = 0;
    while ((at = page.find('<', at)) != npos) {
        if (page.substr(at, 4) == "<!--") {
            const std::size_t end = page.find("-->", at + 4);
            if (end == npos) return;
            at = end + 3;
            continue;
        }
        std::size_t i = at + 1;
        const bool letter = i < page.size() && ((page[i] | 0x20) >= 'a' && (page[i] | 0x20) <= 'z');
        if (!letter) {
            at = i;
            continue;
        }
        while (i < page.size() && !IsSpace(page[i]) && page[i] != '/' && page[i] != '>') ++i;
        std::string name(page.substr(at + 1, i - at - 1));
        for (char& c : name) c = Lower(c);

        // Attributes up to the '>' that ends the tag; a '>' inside a quoted value does not.
        for (;;) {
            while (i < page.size() && (IsSpace(page[i]) || page[i] == '/')) ++i;
            if (i >= page.size()) return;
            if (page[i] == '>') {
                ++i;
                break;
            }
            const std::size_t nameStart = i++;
            while (i < page.size() && !IsSpace(page[i]) && page[i] != '/' && page[i] != '>' &&
                   page[i] != '=')
                ++i;
            const std::string_view attribute = page.substr(nameStart, i - nameStart);
            while (i < page.size() && IsSpace(page[i])) ++i;
            if (i >= page.size() || page[i] != '=') continue;
            ++i;
            while (i < page.size() && IsSpace(page[i])) ++i;
            std::size_t valueStart = i, valueEnd = i;
            if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
                valueStart = i + 1;
                valueEnd = page.find(page[i], valueStart);
                if (valueEnd == npos) valueEnd = page.size();
                i = valueEnd + 1;
            } else {
                while (i < page.size() && !IsSpace(page[i]) && page[i] != '>') ++i;
                valueEnd = i;
            }
            if (attribute.size() == 5 && HasAtNoCase(attribute, 0, "style")) {
                ScanStyleSheet(page.substr(valueStart, valueEnd - valueStart), out, valueStart);
            }
        }
        at = i;
        if (name == "style" || name == "script") {
            const std::size_t end = FindNoCase(page, name == "style" ? "</style" : "</script", at);
            if (name == "style")
                ScanStyleSheet(page.substr(at, (end == npos ? page.size() : end) - at), out, at);
            if (end == npos) return;
            at = end;
        }
    }
}

bool IsStyleSheetFile(std::string_view localPath, std::string_view contentType) {
    if (contentType == "text/css") return true;
    return localPath.size() >= 4 && HasAtNoCase(localPath, localPath.size() - 4, ".css");
}
