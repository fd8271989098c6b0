// SPDX-License-Identifier: MIT
#include "engine/PercentEscape.h"

#include "base/AsciiText.h"

// Escapes the chosen bytes in one pass: the high and then the low four bits index kHex, so '/'
// (0x2F) becomes "%2F".
std::string PercentEscape(std::string_view text, bool (*mustEscape)(unsigned char)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    // Unsigned, so that bytes from 0x80 up still index kHex within 0 to 15.
    for (unsigned char c : text) {
        if (mustEscape(c)) {
            escaped += '%';
            escaped += kHex[c >> 4];
            escaped += kHex[c & 15];
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

std::string PercentDecode(std::string_view text) {
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? ascii::HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? ascii::HexValue(text[i + 2]) : -1;
        if (low >= 0) {
            plain += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            plain += text[i];
        }
    }
    return plain;
}
