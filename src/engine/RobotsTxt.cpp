// SPDX-License-Identifier: MIT
#include "engine/RobotsTxt.h"

#include <algorithm>
#include <charconv>

#include "base/AsciiText.h"

namespace {

// A pattern longer than this is cut: a cut disallow rule leaves more, never less, and the
// matching below costs the product of the two lengths.
constexpr std::size_t kMaxPattern = 4096;

bool Unreserved(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Characters an address may carry as they are ('*' and '$' among them, which patterns use).
bool Reserved(unsigned char c) {
    return c != 0 && std::string_view(":/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) !=
                         std::string_view::npos;
}

void AppendEscape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// The product token of a user-agent value: its leading letters, '_' and '-' ("Trawlix/2.0"
// names "Trawlix").
std::string_view ProductToken(std::string_view value) {
    std::size_t n = 0;
    while (n < value.size()) {
        const char c = value[n];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-')) break;
        ++n;
    }
    return value.substr(0, n);
}

struct Group {
    bool own = false;
    bool star = false;
    std::vector<RobotsTxt::Rule> rules;
    double crawlDelay = 0;
};

}  // namespace

RobotsTxt RobotsTxt::AllowAll() {
    return RobotsTxt();
}

RobotsTxt RobotsTxt::DisallowAll() {
    RobotsTxt robots;
    robots.m_disallowAll = true;
    return robots;
}

std::string RobotsTxt::Normalise(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto c = static_cast<unsigned char>(path[i]);
        const int high = c == '%' && i + 2 < path.size() ? ascii::HexValue(path[i + 1]) : -1;
        const int low = high >= 0 ? ascii::HexValue(path[i + 2]) : -1;
        if (low >= 0) {
            const auto decoded = static_cast<unsigned char>(high * 16 + low);
            if (Unreserved(decoded))
                out += static_cast<char>(decoded);
            else
                AppendEscape(out, decoded);
            i += 2;
        } else if (Unreserved(c) || Reserved(c)) {
            out += static_cast<char>(c);
        } else {
            AppendEscape(out, c);
        }
    }
    return out;
}

bool RobotsTxt::Matches(std::string_view pattern, std::string_view path) {
    const bool anchored = !pattern.empty() && pattern.back() == '$';
    if (anchored) pattern.remove_suffix(1);
    std::size_t p = 0;
    std::size_t s = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starS = 0;
    for (;;) {
        if (!anchored && p == pattern.size()) return true;
        if (s == path.size()) break;
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starS = s;
        } else if (p < pattern.size() && pattern[p] == path[s]) {
            ++p;
            ++s;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

RobotsTxt RobotsTxt::Parse(std::string_view body, std::string_view productToken) {
    if (body.size() > kMaxBytes) body = body.substr(0, kMaxBytes);
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);

    std::vector<Group> groups;
    bool inAgents = false;  // the last line that counted was a user-agent line
    int lineNumber = 0;
    while (!body.empty()) {
        const std::size_t end = body.find_first_of("\r\n");
        std::string_view line = body.substr(0, end);
        if (end == std::string_view::npos) {
            body = {};
        } else {
            const bool crlf = body[end] == '\r' && end + 1 < body.size() && body[end + 1] == '\n';
            body.remove_prefix(end + (crlf ? 2 : 1));
        }
        ++lineNumber;
        const std::string_view written = ascii::Trim(line);
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        const std::string_view key = ascii::Trim(line.substr(0, colon));
        const std::string_view value = ascii::Trim(line.substr(colon + 1));

        if (ascii::EqualsNoCase(key, "user-agent")) {
            if (!inAgents || groups.empty()) groups.emplace_back();
            inAgents = true;
            if (value == "*")
                groups.back().star = true;
            else if (!value.empty() && ascii::EqualsNoCase(ProductToken(value), productToken))
                groups.back().own = true;
            continue;
        }
        const bool allow = ascii::EqualsNoCase(key, "allow");
        if (allow || ascii::EqualsNoCase(key, "disallow")) {
            // Rules before the first user-agent line belong to no group.
            if (groups.empty()) continue;
            inAgents = false;
            // An empty path matches nothing: "Disallow:" allows everything.
            if (value.empty()) continue;
            Rule rule;
            rule.allow = allow;
            rule.pattern = Normalise(value.substr(0, std::min(value.size(), kMaxPattern)));
            rule.line = lineNumber;
            rule.text = std::string(written);
            groups.back().rules.push_back(std::move(rule));
            continue;
        }
        if (ascii::EqualsNoCase(key, "crawl-delay")) {
            if (groups.empty()) continue;
            inAgents = false;
            double seconds = 0;
            const auto [ptr, ec] =
                std::from_chars(value.data(), value.data() + value.size(), seconds);
            if (ec == std::errc() && ptr == value.data() + value.size() && seconds > 0)
                groups.back().crawlDelay =
                    std::max(groups.back().crawlDelay, std::min(seconds, kMaxCrawlDelaySeconds));
            continue;
        }
        // Any other line (Sitemap, unknown keys) belongs to no group and changes none.
    }

    const bool haveOwn = std::any_of(groups.begin(), groups.end(), [](auto& g) { return g.own; });
    RobotsTxt robots;
    for (Group& group : groups) {
        if (haveOwn ? !group.own : !group.star) continue;
        for (Rule& rule : group.rules) robots.m_rules.push_back(std::move(rule));
        robots.m_crawlDelay = std::max(robots.m_crawlDelay, group.crawlDelay);
    }
    return robots;
}

RobotsTxt::Verdict RobotsTxt::Check(std::string_view pathAndQuery) const {
    Verdict verdict;
    if (m_disallowAll) {
        verdict.allowed = false;
        return verdict;
    }
    if (pathAndQuery.empty()) pathAndQuery = "/";
    // The file itself is always allowed.
    if (pathAndQuery == "/robots.txt") return verdict;
    const std::string path = Normalise(pathAndQuery);
    std::size_t best = 0;
    for (const Rule& rule : m_rules) {
        if (!Matches(rule.pattern, path)) continue;
        const std::size_t length = rule.pattern.size();
        if (!verdict.rule || length > best || (length == best && rule.allow && !verdict.allowed)) {
            verdict.rule = &rule;
            verdict.allowed = rule.allow;
            best = length;
        }
    }
    return verdict;
}
