// SPDX-License-Identifier: MIT
#include "engine/UserInfo.h"

#include "base/AsciiText.h"
#include "engine/InternetConstants.h"
#include "engine/PercentEscape.h"
#include "engine/SplitServer.h"
#include "engine/UrlUtils.h"

std::optional<AddressUserInfo> TakeUserInfo(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const std::size_t start = scheme + 3;
    const std::size_t end = address.find_first_of("/?#", start);
    const std::size_t authorityEnd = end == std::string::npos ? address.size() : end;
    // The last '@' ends the user part: a password may hold an unescaped '@'.
    const std::size_t at = address.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    if (at == std::string::npos || at < start) return std::nullopt;
    AddressUserInfo info;
    const std::string userInfo = address.substr(start, at - start);
    const std::size_t colon = userInfo.find(':');
    info.user = PercentDecode(userInfo.substr(0, colon));
    if (colon != std::string::npos) {
        info.password = PercentDecode(userInfo.substr(colon + 1));
        info.hasPassword = true;
    }
    info.address = address.substr(0, start) + address.substr(at + 1);
    return info;
}

bool HttpServerOf(const std::string& address, std::string& host, int& port) {
    const std::string normalized = NormalizeUrl(address);
    const UrlParts parts = SplitUrl(normalized, normalized);
    if (parts.host.size() <= 3) return false;
    const std::string server = parts.host.substr(2, parts.host.size() - 3);
    if (!SplitServer(server, host, port, ServerBrackets::Keep)) return false;
    if (port <= 0)
        port = ascii::EqualsNoCase(parts.scheme, "https:") ? kDefaultHttpsPort : kDefaultHttpPort;
    return true;
}
