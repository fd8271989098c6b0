// SPDX-License-Identifier: MIT
#include "engine/SplitServer.h"

#include <algorithm>

// Cuts a server text into host and port and checks both. A bracketed address ends at its ']',
// other text at its last ':'. The port is reset first and host is written only after the port has
// passed, so the outputs count only when the result is true.
bool SplitServer(std::string_view server, std::string& host, int& port, ServerBrackets brackets) {
    port = 0;
    std::size_t colon = std::string_view::npos;
    std::string_view name;
    if (!server.empty() && server.front() == '[') {
        const std::size_t close = server.find(']');
        if (close == std::string_view::npos) return false;
        name = brackets == ServerBrackets::Keep ? server.substr(0, close + 1)
                                                : server.substr(1, close - 1);
        // Only a port may follow the bracket: in "[::1]:80" close is 4 and colon 5.
        if (close + 1 < server.size()) {
            if (server[close + 1] != ':') return false;
            colon = close + 1;
        }
    } else {
        // Without a ':' this is npos, and the name is the whole text.
        colon = server.rfind(':');
        name = server.substr(0, colon);
    }
    if (colon != std::string_view::npos) {
        const std::string_view digits = server.substr(colon + 1);
        // Five digits reach 99999 at most, so the sum cannot overflow before the range check.
        if (digits.empty() || digits.size() > 5) return false;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + (c - '0');
        }
        if (port == 0 || port > 65535) return false;
    }
    host = std::string(name);
    if (host.empty()) return false;
    // A name with a line break, a blank, a slash or an at-sign would change the address.
    return std::none_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == '/' || c == '@' || c == '?' ||
               c == '#' || c == '\\';
    });
}
