// SPDX-License-Identifier: MIT
#include "engine/LoginAddress.h"

#include <string_view>

#include "base/AsciiText.h"

namespace {

constexpr std::string_view kWords[] = {"login",  "log-in", "log_in",  "logon",
                                       "log-on", "signin", "sign-in", "sign_in"};
constexpr std::string_view kSegments[] = {"auth", "sso", "cas"};

bool IsSegmentEnd(std::string_view text, std::size_t at) {
    return at >= text.size() ||
           std::string_view("/?#&=.;").find(text[at]) != std::string_view::npos;
}

}  // namespace

bool LooksLikeLoginAddress(const std::string& address) {
    std::size_t from = address.find("://");
    from = from == std::string::npos ? 0 : address.find_first_of("/?#", from + 3);
    if (from == std::string::npos) return false;
    const std::string rest = ascii::Lower(std::string_view(address).substr(from));
    for (std::string_view word : kWords)
        if (rest.find(word) != std::string::npos) return true;
    for (std::string_view segment : kSegments) {
        for (std::size_t at = rest.find(segment); at != std::string::npos;
             at = rest.find(segment, at + 1)) {
            if (at > 0 && rest[at - 1] == '/' && IsSegmentEnd(rest, at + segment.size()))
                return true;
        }
    }
    return false;
}
