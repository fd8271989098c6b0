// SPDX-License-Identifier: MIT
#include "engine/RenderCookies.h"

#include <charconv>
#include <cstdint>

#include "engine/HttpDate.h"

namespace {

constexpr std::string_view kHttpOnly = "#HttpOnly_";

bool HasAny(std::string_view text, std::string_view unwanted) {
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7f || unwanted.find(static_cast<char>(c)) != std::string_view::npos)
            return true;
    return false;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

}  // namespace

std::vector<RenderCookie> RenderCookiesOf(std::string_view netscape) {
    std::vector<RenderCookie> cookies;
    while (!netscape.empty()) {
        const std::size_t end = netscape.find('\n');
        std::string_view line = netscape.substr(0, end);
        netscape.remove_prefix(end == std::string_view::npos ? netscape.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool httpOnly = line.substr(0, kHttpOnly.size()) == kHttpOnly;
        if (httpOnly)
            line.remove_prefix(kHttpOnly.size());
        else if (line.empty() || line.front() == '#')
            continue;
        // domain, whether its subdomains share it, path, secure, expiry, name, value
        std::vector<std::string_view> fields = Fields(line);
        if (fields.size() == 6) fields.emplace_back();
        if (fields.size() != 7) continue;
        std::string_view host = fields[0];
        const bool shared = fields[1] == "TRUE";
        const std::string_view path = fields[2];
        const bool secure = fields[3] == "TRUE";
        const std::string_view name = fields[5];
        const std::string_view value = fields[6];
        if (!host.empty() && host.front() == '.') host.remove_prefix(1);
        std::int64_t expiry = 0;
        const auto [at, error] =
            std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expiry);
        if (host.empty() || HasAny(host, " ;,/\\?#@") || path.empty() || path.front() != '/' ||
            HasAny(path, " ;,") || name.empty() || HasAny(name, " ;,=") || HasAny(value, ";") ||
            error != std::errc() || at != fields[4].data() + fields[4].size())
            continue;
        RenderCookie cookie;
        cookie.address =
            std::string(secure ? "https://" : "http://") + std::string(host) + std::string(path);
        cookie.setCookie = std::string(name) + "=" + std::string(value);
        if (shared) cookie.setCookie += "; Domain=" + std::string(host);
        cookie.setCookie += "; Path=" + std::string(path);
        if (expiry > 0)
            if (const std::string date = FormatHttpDate(expiry); !date.empty())
                cookie.setCookie += "; Expires=" + date;
        if (secure) cookie.setCookie += "; Secure";
        if (httpOnly) cookie.setCookie += "; HttpOnly";
        cookies.push_back(std::move(cookie));
    }
    return cookies;
}
