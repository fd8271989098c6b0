// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "engine/FtpListing.h"
#include "engine/FtpListingLines.h"
#include "engine/FtpListingPage.h"

namespace {

// Checks both halves of showing an FTP directory as a web page: parsing the server's listing lines
// into entries, and writing entries as HTML links. The parser takes the current time as an
// argument, because Unix listings may leave out the year, and this fixed noon makes the guessed
// year repeatable. The tables compare whole entries, so a wrong flag, size or time fails as surely
// as a wrong name.
constexpr std::int64_t k18Dec2026Noon = 1797595200;  // Fri, 18 Dec 2026 12:00:00 UTC

// timegm reads the fields as UTC, so the machine's time zone has no influence. Years count from
// 1900 and months from 0: December 2026 goes in as 126 and 11.
std::int64_t Utc(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return static_cast<std::int64_t>(timegm(&tm));
}

// The first flag marks a directory and the second a symbolic link; File, Dir and Link differ in
// nothing else.
FtpEntry File(std::string name, std::uint64_t size, std::int64_t time) {
    return {std::move(name), false, false, size, true, time};
}
FtpEntry Dir(std::string name, std::uint64_t size, std::int64_t time) {
    return {std::move(name), true, false, size, true, time};
}
FtpEntry Link(std::string name, std::uint64_t size, std::int64_t time) {
    return {std::move(name), false, true, size, true, time};
}

// Dec 18 15:55 lies under four hours after the fixed noon, within the day allowed ahead, and stays
// in 2026; Dec 20 10:00 lies 46 hours ahead and falls back to 2025. Feb 29 exists in neither year,
// so that line is dropped. A size too large for 64 bits is held at the maximum instead of
// wrapping. Two-digit years split by century, 99 giving 1999 and 26 giving 2026, and 12:05AM is
// five past midnight. Blanks inside or before a Unix name belong to the name, but a trailing
// carriage return does not.
TEST(FtpListingTest, ReadsUnixAndDosLinesAndSkipsTheRest) {
    const struct {
        const char* line;
        std::optional<FtpEntry> entry;
    } cases[] = {
        // Unix style, as ls and most servers write it.
        {"-rw-r--r--   1 owner    group        1234 Dec 18 15:55 a.txt",
         File("a.txt", 1234, Utc(2026, 12, 18, 15, 55))},
        {"drwxr-xr-x   2 owner    group        4096 Jan 02 09:05 sub",
         Dir("sub", 4096, Utc(2026, 1, 2, 9, 5))},
        {"-rw-r--r--   1 owner    group         10 Mar  3  2019 old.zip",
         File("old.zip", 10, Utc(2019, 3, 3, 0, 0))},
        {"-rw-r--r--   1 owner    group          7 Dec 18 15:55 my file with  spaces.txt",
         File("my file with  spaces.txt", 7, Utc(2026, 12, 18, 15, 55))},
        {"-rw-r--r--   1 owner    group          7 Dec 18 15:55  leading blank",
         File(" leading blank", 7, Utc(2026, 12, 18, 15, 55))},
        {"lrwxrwxrwx   1 owner    group          9 Dec 18 15:55 latest -> a-1.2.tgz",
         Link("latest", 9, Utc(2026, 12, 18, 15, 55))},
        {"-rw-r--r--   1 owner    8 Nov 30 23:59 nogroup.c",
         File("nogroup.c", 8, Utc(2026, 11, 30, 23, 59))},
        {"-rw-r--r--+  1 owner    group        5 2025-06-07 08:09 iso.txt",
         File("iso.txt", 5, Utc(2025, 6, 7, 8, 9))},
        {"-rw-r--r--   1 o g 99999999999999999999999 Dec 18 15:55 huge",
         File("huge", UINT64_MAX, Utc(2026, 12, 18, 15, 55))},
        {"-rw-r--r--   1 owner    group        1 DEC 18 15:55 upper.txt\r",
         File("upper.txt", 1, Utc(2026, 12, 18, 15, 55))},
        // A date without a year more than a day ahead belongs to last year.
        {"-rw-r--r--   1 owner    group        1 Dec 20 10:00 lastyear",
         File("lastyear", 1, Utc(2025, 12, 20, 10, 0))},
        // No year of the past twelve months has this day.
        {"-rw-r--r--   1 owner    group        1 Feb 29 10:00 leap", std::nullopt},
        // MS-DOS style, as Windows servers write it.
        {"12-18-26  03:55PM                 1234 report.doc",
         File("report.doc", 1234, Utc(2026, 12, 18, 15, 55))},
        {"01-02-99  12:05AM       <DIR>          old stuff",
         Dir("old stuff", 0, Utc(1999, 1, 2, 0, 5))},
        {"06-07-2025  08:09                  5 four digit.txt",
         File("four digit.txt", 5, Utc(2025, 6, 7, 8, 9))},
        {"06-07-25  12:30 PM                 5 noon.txt",
         File("noon.txt", 5, Utc(2025, 6, 7, 12, 30))},
        // Not entries.
        {"total 12", std::nullopt},
        {"", std::nullopt},
        {"   \r", std::nullopt},
        {"drwxr-xr-x   2 owner    group        4096 Dec 18 15:55 .", std::nullopt},
        {"drwxr-xr-x   2 owner    group        4096 Dec 18 15:55 ..", std::nullopt},
        {"crw-rw-rw-   1 root     root       1,   3 Dec 18 15:55 null", std::nullopt},
        {"prw-r--r--   1 owner    group           0 Dec 18 15:55 fifo", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Dec 18 15:55", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Dec 18 15:55 ", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Foo 18 15:55 x", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Dec 32 15:55 x", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Dec 18 25:55 x", std::nullopt},
        {"-rw-r--r--   1 owner    group        12x4 Dec 18 15:55 x", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Dec 18 15:55 a/b", std::nullopt},
        {"-rw-r--r--   1 owner    group        1234 Dec 18 15:55 bell\a", std::nullopt},
        {"12-18-26  03:55PM                 1234", std::nullopt},
        {"13-18-26  03:55PM                 1234 x", std::nullopt},
        {"12-18-26  13:55PM                 1234 x", std::nullopt},
        {"12-18-26  03:55PM                 -1 x", std::nullopt},
        {"/pub:", std::nullopt},
        {"226 Transfer complete.", std::nullopt},
        {"<html><body>Not a listing</body></html>", std::nullopt},
        {"-rwxrwxrwx", std::nullopt},
        {"12-18-26", std::nullopt},
    };
    for (const auto& c : cases) {
        // The printed line tells which row failed, since the loop carries on after a mismatch.
        EXPECT_EQ(ParseFtpListingLine(c.line, k18Dec2026Noon), c.entry) << c.line;
    }
}

// The text mixes both line endings and both listing styles, so each line has to be recognised on
// its own. The total line and the garbage vanish without ending the parse, leaving three entries
// from five lines.
TEST(FtpListingTest, WholeListingKeepsTheServersOrder) {
    const std::string text =
        "total 3\r\n"
        "-rw-r--r--   1 o g 3 Dec 18 10:00 b.txt\r\n"
        "garbage line\n"
        "drwxr-xr-x   2 o g 4096 Dec 18 10:00 a\r\n"
        "12-18-26  10:00AM                 1 c.txt";  // the last line may lack its end
    const std::vector<FtpEntry> entries = ParseFtpListing(text, k18Dec2026Noon);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "b.txt");
    EXPECT_EQ(entries[1].name, "a");
    EXPECT_TRUE(entries[1].isDirectory);
    EXPECT_EQ(entries[2].name, "c.txt");
    EXPECT_TRUE(ParseFtpListing("", k18Dec2026Noon).empty());
}

TEST(FtpListingTest, LinesAreCutFromBlocksAndOverlongOnesSkipped) {
    constexpr std::size_t kMax = FtpListingLines::kMaxLine;
    const std::string longest(kMax, 'x');
    const std::string tooLong(kMax + 1, 'y');
    const std::string huge(1 << 20, 'z');  // a 1 MB line
    const struct {
        std::vector<std::string> blocks;
        std::vector<std::string> lines;
    } cases[] = {
        {{"a\nb\r\nc"}, {"a", "b\r", "c"}},
        {{"a", "b\nc", "", "d\n"}, {"ab", "cd"}},
        {{"\n\n"}, {"", ""}},
        {{longest + "\nnext\n"}, {longest, "next"}},
        {{longest.substr(0, 100), longest.substr(100) + "\nnext"}, {longest, "next"}},
        {{tooLong + "\nnext\n"}, {"next"}},
        {{"before\n" + tooLong.substr(0, 10), tooLong.substr(10), "\nafter"}, {"before", "after"}},
        {{"before\n", huge.substr(0, 4000), huge.substr(4000), "\nafter\n"}, {"before", "after"}},
        {{tooLong}, {}},  // cut at the end of the answer too
    };
    for (const auto& c : cases) {
        FtpListingLines splitter;
        std::vector<std::string> lines;
        const auto take = [&](std::string_view line) { lines.emplace_back(line); };
        for (const std::string& block : c.blocks) splitter.Add(block, take);
        splitter.Finish(take);
        EXPECT_EQ(lines, c.lines) << c.blocks.size() << " blocks, first " << c.blocks[0].size();
    }
    // The same rule holds for a whole answer.
    const std::vector<FtpEntry> entries = ParseFtpListing(
        "-rw-r--r-- 1 o g 3 Dec 18 10:00 " + huge + "\n-rw-r--r-- 1 o g 3 Dec 18 10:00 b.txt\n",
        k18Dec2026Noon);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "b.txt");
}

// The same name is written in two encodings: percent-encoded in the reference, HTML-escaped in the
// visible text. A directory gets a slash in both, which keeps relative links below it working. The
// colon is encoded because a bare c:evil would read as an address with the scheme c. Non-ASCII
// names are encoded byte by byte, so one accented letter in UTF-8 becomes %C3%A9.
TEST(FtpListingTest, PageLinksEachEntryOnceWithEncodedReferenceAndEscapedName) {
    const struct {
        FtpEntry entry;
        const char* reference;
        const char* shown;
    } cases[] = {
        {File("a.txt", 1, 0), "a.txt", "a.txt"},
        {Dir("sub", 0, 0), "sub/", "sub/"},
        {File("my file.zip", 1, 0), "my%20file.zip", "my file.zip"},
        {File("x&<y>\"'.txt", 1, 0), "x%26%3Cy%3E%22%27.txt", "x&amp;&lt;y&gt;&quot;&#39;.txt"},
        {File("100%.txt", 1, 0), "100%25.txt", "100%.txt"},
        {File("q?a#b,c.txt", 1, 0), "q%3Fa%23b%2Cc.txt", "q?a#b,c.txt"},
        {File("c:evil", 1, 0), "c%3Aevil", "c:evil"},
        {File("back\\slash", 1, 0), "back%5Cslash", "back\\slash"},
        {File("\xc3\xa9t\xc3\xa9", 1, 0), "%C3%A9t%C3%A9", "\xc3\xa9t\xc3\xa9"},
        {Link("latest", 1, 0), "latest", "latest"},
    };
    // Neither group can run past a raw quote or an opening angle bracket, so a name that was left
    // unescaped would break the match or shorten the captured text.
    const std::regex link("<a href=\"([^\"]*)\">([^<]*)</a>");
    for (const auto& c : cases) {
        const std::string line = FtpListingPageLine(c.entry);
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, link)) << line;
        EXPECT_EQ(match[1], c.reference);
        EXPECT_EQ(match[2], c.shown);
        // The search starts right behind the closing anchor tag, so any further markup on the line
        // is found.
        EXPECT_EQ(line.find('<', static_cast<std::size_t>(match.position(0) + match.length(0))),
                  std::string::npos)
            << "one tag per line: " << line;
    }
    const std::string head = FtpListingPageHead("host:2121", "/pub/<b>/");
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(head.rfind("<html>", 0), 0u);
    EXPECT_NE(head.find("/pub/&lt;b&gt;/ on host:2121"), std::string::npos);
    // Head and tail must carry no link of their own, or a reader collecting links from the page
    // would take them for entries.
    EXPECT_EQ(head.find("href"), std::string::npos);
    EXPECT_EQ(FtpListingPageTail().find("href"), std::string::npos);
}

}  // namespace
