// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The user's ordered take and leave rules. "+PATTERN" takes, "-PATTERN" leaves an address
// whose whole text PATTERN matches ('*' any run of characters, '?' one character, letters
// without regard to case); "+type:MIME" and "-type:MIME" do the same for the media type of an
// answer ("-type:video/*"). Of the rules that match, the last one decides; when none does,
// the area, kinds of files and depth decide as without rules.
class RuleList {
  public:
    struct Rule {
        bool take = false;
        bool type = false;    // matched against the media type, not the address
        std::string pattern;  // after the sign (and "type:")
        std::string text;     // the rule as written
        int index = 0;        // 1-based position in the list
    };

    RuleList() = default;
    // Each entry one rule as written. problem names the first that is no rule ("" when all
    // are); the rules before it are kept.
    static RuleList FromRules(const std::vector<std::string>& rules, std::string& problem);
    // The "Rules" setting: rules separated by blanks, a rule with a blank or a quotation mark
    // in it written in quotation marks with \" and \\ inside.
    static RuleList FromLine(std::string_view line, std::string& problem);
    static std::vector<std::string> SplitLine(std::string_view line, std::string& problem);
    static std::string JoinLine(const std::vector<std::string>& rules);
    // "" when text is a rule, else what is wrong with it.
    static std::string RuleProblem(std::string_view text);

    // The last address rule matching address; null when none does.
    const Rule* MatchAddress(std::string_view address) const;
    // The last type rule matching the media type (lower case, without parameters); null
    // when none does.
    const Rule* MatchType(std::string_view mediaType) const;
    bool HasTypeRules() const { return m_typeRules; }
    bool empty() const { return m_rules.empty(); }
    const std::vector<Rule>& Rules() const { return m_rules; }

    // Whole-text match with '*' and '?', letters without regard to case.
    static bool WildcardMatch(std::string_view pattern, std::string_view text);

  private:
    std::vector<Rule> m_rules;
    bool m_typeRules = false;
};
