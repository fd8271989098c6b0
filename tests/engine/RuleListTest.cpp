// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/RuleList.h"

namespace {

TEST(RuleList, TheLastMatchingRuleDecides) {
    std::string problem;
    const RuleList rules = RuleList::FromLine(
        "-*.mp4 +http://host/docs/* -http://host/docs/forum/* +*/forum/faq.html "
        "\"-*/a b/*\" -type:video/* +type:video/webm +other.org/img/??.png",
        problem);
    ASSERT_EQ(problem, "");
    const struct {
        const char* address;
        int rule;  // index of the deciding rule, 0 for none
    } cases[] = {
        {"http://host/docs/intro.html", 2},
        {"http://host/docs/clip.mp4", 2},
        {"http://host/media/clip.MP4", 1},
        {"http://host/docs/forum/topic.html", 3},
        {"http://host/docs/forum/faq.html", 4},
        {"HTTP://HOST/DOCS/X", 2},
        {"http://host/docs/a b/c", 5},
        {"http://elsewhere/", 0},
        // Type rules never decide an address; '?' is one character.
        {"http://other.org/img/ab.png", 0},
    };
    for (const auto& c : cases) {
        const RuleList::Rule* rule = rules.MatchAddress(c.address);
        EXPECT_EQ(rule ? rule->index : 0, c.rule) << c.address;
    }
    EXPECT_FALSE(rules.MatchType("video/mp4")->take);
    EXPECT_TRUE(rules.MatchType("video/webm")->take);
    EXPECT_EQ(rules.MatchType("text/html"), nullptr);
    EXPECT_TRUE(rules.HasTypeRules());
}

TEST(RuleList, WildcardsMatchTheWholeText) {
    const struct {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"*", "", true},          {"*", "anything", true},
        {"a?c", "abc", true},     {"a?c", "ac", false},
        {"a*c", "abbbc", true},   {"a*c", "abcd", false},
        {"*.png", "x.PNG", true}, {"http://h/*", "http://h", false},
        {"**a**", "bab", true},   {"?", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RuleList::WildcardMatch(c.pattern, c.text), c.match)
            << c.pattern << " " << c.text;
}

TEST(RuleList, LineSplitsOnBlanksAndQuotesRoundTrip) {
    const std::vector<std::string> rules = {"+a", "-b c", "-say \"hi\"", "+back\\slash", "-x"};
    const std::string line = RuleList::JoinLine(rules);
    EXPECT_EQ(line, R"(+a "-b c" "-say \"hi\"" +back\slash -x)");
    std::string problem;
    EXPECT_EQ(RuleList::SplitLine(line, problem), rules);
    EXPECT_EQ(problem, "");

    const struct {
        const char* line;
        std::size_t kept;
        const char* problem;
    } bad[] = {
        {"+a *.png", 1, "\"*.png\" is no rule: a rule begins with + or -"},
        {"+a -type:", 1, "\"-type:\" has nothing to match"},
        {"+a \"-b c", 1, "a quoted rule has no closing quotation mark"},
        {"  ", 0, ""},
    };
    for (const auto& c : bad) {
        const RuleList list = RuleList::FromLine(c.line, problem);
        EXPECT_EQ(list.Rules().size(), c.kept) << c.line;
        EXPECT_EQ(problem, c.problem) << c.line;
    }
}

}  // namespace
