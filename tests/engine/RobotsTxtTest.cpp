// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "engine/RobotsTxt.h"

namespace {

struct Case {
    const char* file;
    const char* path;
    bool allowed;
    int line;  // the deciding rule's line, 0 for none
};

TEST(RobotsTxt, GroupsLongestMatchWildcardsAndEscapes) {
    const char* groups =
        "User-agent: *\n"
        "Disallow: /\n"
        "\n"
        "User-agent: OtherBot\n"
        "User-Agent: trawlix/2.0   # our group\n"
        "Disallow: /private/\n"
        "Allow: /private/open\n"
        "\n"
        "user-agent: TRAWLIX\n"
        "disallow: /also/\n";
    const char* star = "User-agent: *\nDisallow: /tmp/\n\nUser-agent: Somebot\nDisallow: /\n";
    const char* ties = "User-agent: *\nDisallow: /page\nAllow: /page\nDisallow: /pag\n";
    const char* wild =
        "User-agent: *\nDisallow: /*.pdf$\nDisallow: /cgi-*/run\nAllow: /x$\nDisallow: /x\n";
    const char* escapes =
        "User-agent: *\nDisallow: /a%3cd\nDisallow: /%7Euser/\nDisallow: /caf\xC3\xA9/\n"
        "Disallow: /q?id=\n";
    const char* odd =
        "\xEF\xBB\xBF"
        "Disallow: /before-any-group\r\n"
        "User-agent: *\r\n"
        "Sitemap: http://h/s.xml\r\n"
        "Disallow:\r\n"
        "Allow: \r\n"
        "Disallow: /cr\r";
    const Case cases[] = {
        // The crawler's groups, merged, replace "*"; the product token is matched without case.
        {groups, "/", true, 0},
        {groups, "/private/x", false, 6},
        {groups, "/private/open/y", true, 7},
        {groups, "/also/z", false, 10},
        {star, "/tmp/a", false, 2},
        {star, "/tmp", true, 0},
        // The longest path wins; on a tie, allow.
        {ties, "/page", true, 3},
        {ties, "/pags", false, 4},
        // '*' runs, '$' ends.
        {wild, "/doc/a.pdf", false, 2},
        {wild, "/doc/a.pdf?x=1", true, 0},
        {wild, "/cgi-bin/run/now", false, 3},
        {wild, "/x", true, 4},
        {wild, "/xy", false, 5},
        // Escapes of unreserved characters are the characters; others compare as escapes,
        // octets beyond ASCII as their escapes; the query is part of the path.
        {escapes, "/a%3Cd", false, 2},
        {escapes, "/a<d", false, 2},
        {escapes, "/~user/x", false, 3},
        {escapes, "/%7euser/x", false, 3},
        {escapes, "/caf%C3%A9/menu", false, 4},
        {escapes, "/q?id=7", false, 5},
        // A byte order mark, CR and CRLF lines, rules outside a group and empty paths.
        {odd, "/before-any-group", true, 0},
        {odd, "/anything", true, 0},
        {odd, "/cr/x", false, 6},
        {odd, "/robots.txt", true, 0},
    };
    for (const Case& c : cases) {
        const RobotsTxt robots = RobotsTxt::Parse(c.file);
        const RobotsTxt::Verdict verdict = robots.Check(c.path);
        EXPECT_EQ(verdict.allowed, c.allowed) << c.path << " in\n" << c.file;
        EXPECT_EQ(verdict.rule ? verdict.rule->line : 0, c.line) << c.path << " in\n" << c.file;
    }
}

TEST(RobotsTxt, DisallowAllStillLetsTheFileItselfThroughOnlyWhenParsed) {
    EXPECT_FALSE(RobotsTxt::DisallowAll().Check("/").allowed);
    EXPECT_FALSE(RobotsTxt::DisallowAll().Check("/index.html").allowed);
    EXPECT_TRUE(RobotsTxt::AllowAll().Check("/anything").allowed);
    EXPECT_TRUE(RobotsTxt::Parse("User-agent: *\nDisallow: /\n").Check("/robots.txt").allowed);
}

TEST(RobotsTxt, CrawlDelayOfTheGroupInUseCappedAtThirtySeconds) {
    const struct {
        const char* file;
        double seconds;
    } cases[] = {
        {"User-agent: *\nCrawl-delay: 2\n", 2.0},
        {"User-agent: *\nCrawl-delay: 0.5\nDisallow: /x\n", 0.5},
        {"User-agent: *\nCrawl-delay: 3600\n", 30.0},
        {"User-agent: *\nCrawl-delay: soon\n", 0.0},
        {"User-agent: *\nCrawl-delay: -4\n", 0.0},
        {"User-agent: *\nCrawl-delay: 9\n\nUser-agent: Trawlix\nCrawl-delay: 1\n", 1.0},
        {"User-agent: Trawlix\nDisallow: /a\n\nUser-agent: *\nCrawl-delay: 9\n", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RobotsTxt::Parse(c.file).CrawlDelaySeconds(), c.seconds) << c.file;
}

TEST(RobotsTxt, OnlyTheFirst500KiBAreRead) {
    std::string file = "User-agent: *\n";
    while (file.size() < RobotsTxt::kMaxBytes) file += "# filler filler filler filler\n";
    const RobotsTxt robots = RobotsTxt::Parse(file + "Disallow: /late\n");
    EXPECT_TRUE(robots.Check("/late").allowed);
    EXPECT_FALSE(RobotsTxt::Parse("User-agent: *\nDisallow: /late\n" + file.substr(14))
                     .Check("/late")
                     .allowed);
}

}  // namespace
