// SPDX-License-Identifier: MIT
#include "engine/RuleList.h"

#include "base/AsciiText.h"

namespace {

constexpr std::string_view kTypePrefix = "type:";

}  // namespace

bool RuleList::WildcardMatch(std::string_view pattern, std::string_view text) {
    std::size_t p = 0;
    std::size_t t = 0;
    std::size_t starP = std::string_view::npos;
    std::size_t starT = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starT = t;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || ascii::Lower(pattern[p]) == ascii::Lower(text[t]))) {
            ++p;
            ++t;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string RuleList::RuleProblem(std::string_view text) {
    if (text.empty()) return "an empty rule";
    if (text[0] != '+' && text[0] != '-')
        return "\"" + std::string(text) + "\" is no rule: a rule begins with + or -";
    std::string_view pattern = text.substr(1);
    if (ascii::StartsWithNoCase(pattern, kTypePrefix)) pattern.remove_prefix(kTypePrefix.size());
    if (pattern.empty()) return "\"" + std::string(text) + "\" has nothing to match";
    return {};
}

RuleList RuleList::FromRules(const std::vector<std::string>& rules, std::string& problem) {
    problem.clear();
    RuleList list;
    for (const std::string& text : rules) {
        if (std::string wrong = RuleProblem(text); !wrong.empty()) {
            problem = std::move(wrong);
            break;
        }
        Rule rule;
        rule.take = text[0] == '+';
        std::string_view pattern = std::string_view(text).substr(1);
        if (ascii::StartsWithNoCase(pattern, kTypePrefix)) {
            rule.type = true;
            pattern.remove_prefix(kTypePrefix.size());
            list.m_typeRules = true;
        }
        rule.pattern = std::string(pattern);
        rule.text = text;
        rule.index = static_cast<int>(list.m_rules.size()) + 1;
        list.m_rules.push_back(std::move(rule));
    }
    return list;
}

std::vector<std::string> RuleList::SplitLine(std::string_view line, std::string& problem) {
    problem.clear();
    std::vector<std::string> rules;
    std::size_t i = 0;
    while (i < line.size()) {
        if (ascii::IsBlank(line[i])) {
            ++i;
            continue;
        }
        std::string rule;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                    rule += line[i++];
                } else {
                    rule += c;
                }
            }
            if (!closed) {
                problem = "a quoted rule has no closing quotation mark";
                break;
            }
        } else {
            while (i < line.size() && !ascii::IsBlank(line[i])) rule += line[i++];
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

std::string RuleList::JoinLine(const std::vector<std::string>& rules) {
    std::string line;
    for (const std::string& rule : rules) {
        if (!line.empty()) line += ' ';
        bool quote = rule.empty();
        for (const char c : rule) quote = quote || ascii::IsBlank(c) || c == '"';
        if (!quote) {
            line += rule;
            continue;
        }
        line += '"';
        for (const char c : rule) {
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

RuleList RuleList::FromLine(std::string_view line, std::string& problem) {
    std::string splitProblem;
    const std::vector<std::string> rules = SplitLine(line, splitProblem);
    RuleList list = FromRules(rules, problem);
    if (problem.empty()) problem = std::move(splitProblem);
    return list;
}

const RuleList::Rule* RuleList::MatchAddress(std::string_view address) const {
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it)
        if (!it->type && WildcardMatch(it->pattern, address)) return &*it;
    return nullptr;
}

const RuleList::Rule* RuleList::MatchType(std::string_view mediaType) const {
    if (!m_typeRules) return nullptr;
    for (auto it = m_rules.rbegin(); it != m_rules.rend(); ++it)
        if (it->type && WildcardMatch(it->pattern, mediaType)) return &*it;
    return nullptr;
}
