// SPDX-License-Identifier: MIT
#include "engine/PercentEscape.h"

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
