// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "base/AsciiText.h"

namespace {

TEST(AsciiText, FoldsOnlyAsciiLettersOnBothSides) {
    struct Case {
        std::string_view a, b;
        bool equal;
    };
    const Case cases[] = {
        {"HTTPS:", "https:", true},
        {"hTtP", "HtTp", true},
        {"", "", true},
        {"ftp", "ftps", false},
        {"\xC3\x89t\xC3\xA9", "\xC3\x89T\xC3\xA9", true},  // UTF-8 bytes compare as they are
        {"\xC3\x89", "\xC3\xA9", false},
        {"[", "{", false},  // 0x5B and 0x7B differ only in the case bit
        {"@", "`", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
        EXPECT_EQ(ascii::EqualsNoCase(c.a, c.b), c.equal);
        EXPECT_EQ(ascii::EqualsNoCase(c.b, c.a), c.equal);
        EXPECT_EQ(ascii::Lower(c.a) == ascii::Lower(c.b), c.equal);
    }
    EXPECT_EQ(ascii::Lower("A-Z\xC3\x89[]"), "a-z\xC3\x89[]");
}

TEST(AsciiText, PrefixesSuffixesAndSearches) {
    EXPECT_TRUE(ascii::StartsWithNoCase("HTTP://host/", "http://"));
    EXPECT_TRUE(ascii::StartsWithNoCase("http://host/", "HTTP://"));
    EXPECT_FALSE(ascii::StartsWithNoCase("http:", "http://"));
    EXPECT_TRUE(ascii::EndsWithNoCase("STYLE.CSS", ".css"));
    EXPECT_FALSE(ascii::EndsWithNoCase("css", ".css"));

    struct Case {
        std::string_view text, needle;
        std::size_t from, at;
    };
    constexpr std::size_t npos = std::string_view::npos;
    const Case cases[] = {
        {"<HTML><BODY>", "<body", 0, 6}, {"<html><body>", "<BODY", 0, 6},
        {"a url( URL(", "url(", 3, 7},   {"</STYLE", "</style", 0, 0},
        {"</styl", "</style", 0, npos},  {"abc", "", 1, 1},
        {"abc", "c", 4, npos},           {"xxxX", "x", 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.needle));
        EXPECT_EQ(ascii::FindNoCase(c.text, c.needle, c.from), c.at);
    }
}

TEST(AsciiText, TrimsBlanksAtBothEndsOnly) {
    EXPECT_EQ(ascii::Trim(" \t\r\n\v\fa b\t\r\n"), "a b");
    EXPECT_EQ(ascii::Trim(" \t "), "");
    EXPECT_EQ(ascii::Trim("\xC2\xA0x"), "\xC2\xA0x");  // a no-break space is no ASCII blank
}

}  // namespace
