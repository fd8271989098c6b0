// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// One server's robots.txt as it applies to one crawler (RFC 9309). The groups whose
// user-agent line names the crawler's product token (without regard to case) apply, all of
// them merged; without one, the "*" groups do. Of the rules of those groups the longest
// matching path wins, an allow rule on a tie; no matching rule allows.
class RobotsTxt {
  public:
    // At most this much of a file is read; the rest is ignored.
    static constexpr std::size_t kMaxBytes = 500 * 1024;
    static constexpr double kMaxCrawlDelaySeconds = 30.0;

    struct Rule {
        bool allow = false;
        std::string pattern;  // the path as normalised for matching
        int line = 0;         // 1-based line in the file
        std::string text;     // the line as written, for explaining a verdict
    };

    struct Verdict {
        bool allowed = true;
        const Rule* rule = nullptr;  // the rule that decided; null when none matched
    };

    // Everything allowed: no file, or an answer of 4xx.
    static RobotsTxt AllowAll();
    // Nothing allowed: the server answered 5xx or not at all.
    static RobotsTxt DisallowAll();
    static RobotsTxt Parse(std::string_view body, std::string_view productToken = "Trawlix");

    // pathAndQuery is the address's path with its query ("/a/b?c"); "" counts as "/".
    Verdict Check(std::string_view pathAndQuery) const;
    // Seconds the crawler's group asks between requests, at most 30; 0 when none.
    double CrawlDelaySeconds() const { return m_crawlDelay; }
    bool DisallowsAll() const { return m_disallowAll; }
    const std::vector<Rule>& Rules() const { return m_rules; }

    // The path in the form both sides are compared in: percent-escapes of unreserved
    // characters decoded, other escapes in upper case, octets outside ASCII escaped.
    static std::string Normalise(std::string_view path);
    // RFC 9309 matching: '*' any run of octets, '$' at the end of the pattern anchors it;
    // otherwise the pattern need only match a prefix of the path.
    static bool Matches(std::string_view pattern, std::string_view path);

  private:
    std::vector<Rule> m_rules;
    double m_crawlDelay = 0;
    bool m_disallowAll = false;
};
