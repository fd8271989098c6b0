// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using namespace std::string_literals;

// Runs small HTML pages through MyParser and compares the addresses it appends to an ElemList,
// with their depths where those matter. The fixture points the parser at its own list and counter;
// Scan writes the page to a temporary file, calls ParseFile and returns the entries that lie past
// the old end of the list. Table tests change the parser's public fields between rows and empty
// the list, since an address already listed is not appended again. Later tests call FillBuffer
// directly and place tags around the ends of the buffer.
struct Listed {
    std::string url;
    int depth;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& item, std::ostream* out) {
    *out << item.url << " (" << item.depth << ")";
}

class ScanTest : public ::testing::Test {
  protected:
    // The parser gets plain pointers to the fixture's list and counter. Both are declared before
    // it, so they are destroyed after it. GoogleTest builds a new fixture for each test, so field
    // changes do not leak into the next one.
    void SetUp() override {
        parser.m_Index = 5;
        parser.m_pList = &list;
        parser.m_pFound = &found;
        parser.m_Area = 1;
        parser.m_AreaBase = "//host/";
        // Mode 2 takes any file type, as the file type test shows, so the other tests can use
        // whatever extension they like.
        parser.m_FileTypes = 2;
    }

    // Stores the page, scans it and returns the addresses appended by the scan, in order.
    std::vector<std::string> Scan(const std::string& text,
                                  const std::string& page = "http://host/index.html") {
        const std::string path = tmp / "page.html";
        testsupport::WriteFile(path, text);
        // Entries that were there before the scan, such as those from Preload, are left out of the
        // result.
        const std::size_t before = list.size();
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and does
        // not compile in a function that returns one.
        EXPECT_EQ(parser.ParseFile(page, tmp.path(), path), 0);
        // By the time ParseFile returns, the file must be closed and its pointer reset.
        EXPECT_EQ(parser.m_ParseFile, nullptr);
        std::vector<std::string> added;
        for (std::size_t i = before; i < list.size(); ++i) added.push_back(list[i]->m_Url);
        return added;
    }

    // Leaves the checks to Scan, drops the addresses it returns and reads the same stretch of the
    // list again, this time with the depths.
    std::vector<Listed> ScanWithDepths(const std::string& text, const std::string& page) {
        const std::size_t before = list.size();
        Scan(text, page);
        std::vector<Listed> added;
        for (std::size_t i = before; i < list.size(); ++i) {
            added.push_back({list[i]->m_Url, list[i]->m_nDepth});
        }
        return added;
    }

    // Lists an address behind the parser's back: the list takes ownership of the element, and the
    // found counter stays as it is.
    void Preload(const std::string& url) {
        auto element = std::make_unique<sElemList>();
        element->m_Url = url;
        list.AddTail(std::move(element));
    }

    testsupport::TempDir tmp;
    ElemList list;
    std::atomic<int> found{0};
    MyParser parser;
};

// Within one tag the order follows the attribute's name and not its place: href='1.html'
// src='2.html' url='3.html' gives 3, 2, 1. In these rows a value is cut at '#', '?', ',' or '&'.
// An unquoted href=b.html directly before the closing bracket gives nothing, but gives b.html once
// a space follows it.
TEST_F(ScanTest, TagsYieldTheirReferencesInAppendOrder) {
    const std::string h = "http://host/";
    const struct {
        // A std::string, so that the row with a zero byte keeps the text after it; a plain C
        // string would end there.
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"<a href='page.html#sec'>", {h + "page.html"}},
        {"<a href='cgi/x.cgi?a=1'>", {h + "cgi/x.cgi"}},
        {"<a href='a.html,b.html'><a href=\"x.html&y=1\">", {h + "a.html", h + "x.html"}},
        {"<a href = 'b.html' target=x>", {h + "b.html"}},
        {"<a href=b.html>", {}},
        {"<a href=b.html target=x>", {h + "b.html"}},
        {"<img lowsrc='s.gif' src='b.gif'>", {h + "b.gif", h + "s.gif"}},
        {"<x href='1.html' src='2.html' url='3.html'>", {h + "3.html", h + "2.html", h + "1.html"}},
        {"<meta http-equiv='refresh' content='0; url=next.html'>", {h + "next.html"}},
        {"<body background='bg.jpg'>", {h + "bg.jpg"}},
        {"<applet codebase='cls/'><embed dynsrc='c.avi'><a onclick=\"location='l.html'\">",
         {h + "cls/", h + "c.avi", h + "l.html"}},
        {"<a title='href' href='x.html'>", {h + "x.html"}},
        {"<A HREF='Up.HTML'>", {h + "Up.HTML"}},
        {"<a\nhref=\n\t 'nl.html'>", {h + "nl.html"}},
        // The '=' must lie fewer than 5 characters after the name.
        {"<a href    ='four.html'>", {h + "four.html"}},
        {"<a href     ='five.html'>", {}},
        {"<!-- <a href='old.html'> -->", {h + "old.html"}},
        {"a < b <img src=x.gif>", {}},
        {"a < href='no.html' <img src='x.gif'>", {h + "x.gif"}},
        {"<a href='#top'>", {h + "index.html"}},
        {"<a href='a.html'><p>text</p><a href='b.html'><a href='a.html'>",
         {h + "a.html", h + "b.html"}},
        {"<a href='x\0.html'><a href='ok.html'>"s, {h + "ok.html"}},  // a tag ends at a zero byte
        {"", {}},
        {"no tags at all, < only > stray", {}},
    };
    for (const auto& c : cases) {
        // Several rows expect the same address, such as b.html, and a later one would get nothing
        // if the earlier entry were still listed.
        list.Clear();
        EXPECT_EQ(Scan(c.text), c.expected) << c.text;
    }
}

// Area 0 keeps what lies under the base directory, and area 1 what lies on the base's server. Area
// 2 also follows links to other servers, one level deeper than the page, until the limit is
// reached. The values 3 and -1 accept nothing.
TEST_F(ScanTest, AreaAndDepthDecideWhatIsAppended) {
    // The page links a/b.html (below it, on its own server) and http://host/other/c.html.
    const std::string home = "http://host/docs/index.html", away = "http://other/p.html";
    // Addresses inside the area get depth 0 whatever the depth of the page: the row with page
    // depth 1 still expects 0 for c.html.
    const Listed below{"http://host/docs/a/b.html", 0}, other{"http://host/other/c.html", 0};
    // The same relative link a/b.html, resolved against the page on the other server. From page
    // depth 0 it is listed with 1, from depth 1 with 2, and from depth 2 not at all.
    auto foreign = [](int depth) { return Listed{"http://other/a/b.html", depth}; };
    const struct {
        int area;
        std::string base;
        int depth;
        std::string page;
        std::vector<Listed> expected;
    } cases[] = {
        {0, "//host/docs/", 0, home, {below}},
        {1, "//host/", 0, home, {below, other}},
        {1, "//host/", 0, away, {other}},
        {2, "//host/", 0, away, {foreign(1), other}},
        {2, "//host/", 1, away, {foreign(2), other}},
        {2, "//host/", 2, away, {other}},  // "ReferDepth" 2 reached
        {3, "//host/", 0, home, {}},
        {-1, "//host/", 0, home, {}},
    };
    for (const auto& c : cases) {
        list.Clear();
        parser.m_Area = c.area;
        parser.m_AreaBase = c.base;
        parser.m_Depth = static_cast<std::uint16_t>(c.depth);
        parser.m_MaxDepth = 2;
        // The counter keeps adding up over scans and emptying the list does not touch it, so it is
        // reset for each row.
        found = 0;
        const std::vector<Listed> added =
            ScanWithDepths("<a href='a/b.html'><a href='http://host/other/c.html'>", c.page);
        EXPECT_EQ(added, c.expected) << c.area << " " << c.page << " depth " << c.depth;
        // Counts appended addresses, not links seen: the page has two links, but the row for area
        // 0 expects 1.
        EXPECT_EQ(found.load(), static_cast<int>(c.expected.size()));
    }
}

TEST_F(ScanTest, TrapGuardsRefuseEndlessAddressesOfEveryScheme) {
    parser.m_Limits.maxPathSegments = 4;
    parser.m_Limits.maxSegmentRepeats = 3;
    parser.m_Area = 2;
    parser.m_AreaBase = "//host/";
    const struct {
        std::string page;
        std::string text;
        std::vector<std::string> expected;
    } cases[] = {
        {"http://host/d/d/d/index.html",
         "<a href='d/'><a href='../d/'><a href='x.html'>",
         {"http://host/d/d/d/", "http://host/d/d/d/x.html"}},
        {"ftp://host/d/d/d/", "<a href=\"d/\"><a href=\"f.txt\">", {"ftp://host/d/d/d/f.txt"}},
        {"http://host/a/b/c/",
         "<a href='d/'><a href='d/e/'><a href='d/e.html'>",
         {"http://host/a/b/c/d/"}},
    };
    for (const auto& c : cases) {
        list.Clear();
        EXPECT_EQ(Scan(c.text, c.page), c.expected) << c.page;
    }
    parser.m_Limits.maxPathSegments = 0;
    parser.m_Limits.maxSegmentRepeats = 0;
    list.Clear();
    EXPECT_EQ(Scan("<a href='d/'>", "http://host/d/d/d/d/"),
              std::vector<std::string>{"http://host/d/d/d/d/d/"});
}

TEST_F(ScanTest, AddressWithoutHostIsJudgedByItsDirectoryAndGainsSlashes) {
    const struct {
        int area;
        std::string base;
        std::string reference;
        std::vector<Listed> expected;
    } cases[] = {
        // The area base must begin the address after its scheme, not merely occur in it.
        {0, "//host/docs/", "mailto:x//host/docs/y", {}},
        {0, "//host/docs/", "mailto:a/b", {}},
        {1, "//host/", "mailto:x//host/y", {}},
        {2, "//host/", "mailto:me@host", {{"mailto://me@host", 1}}},
        {2, "//host/", "news:a//host/", {{"news://a//host/", 1}}},
    };
    for (const auto& c : cases) {
        list.Clear();
        parser.m_Area = c.area;
        parser.m_AreaBase = c.base;
        parser.m_MaxDepth = 2;
        EXPECT_EQ(ScanWithDepths("<a href='" + c.reference + "'>", "http://host/docs/p.html"),
                  c.expected)
            << c.area << " " << c.reference;
    }
}

// The page names x.html, which is already listed, and X.html twice. One new entry results, so
// duplicates are caught both against older entries and within the same page.
TEST_F(ScanTest, ListedAddressesAreNotAddedAgainAndCaseCounts) {
    Preload("http://host/x.html");
    EXPECT_EQ(Scan("<a href='x.html'><a href='X.html'><img src='X.html'>"),
              std::vector<std::string>{"http://host/X.html"});
    EXPECT_EQ(found.load(), 1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(MyParser::IsInList(list, "http://host/x.html"), 1);
    EXPECT_EQ(MyParser::IsInList(list, "http://host/X.html"), 1);
    // A mere beginning of a listed address does not count as listed; the whole text has to match.
    EXPECT_EQ(MyParser::IsInList(list, "http://host/x.htm"), 0);

    // The counter is optional: with a null pointer the scan still appends.
    parser.m_pFound = nullptr;
    EXPECT_EQ(Scan("<a href='y.html'>"), std::vector<std::string>{"http://host/y.html"});
}

TEST_F(ScanTest, APageOfManyReferencesIsAppendedInOrderOnceEach) {
    // More references than the scanner collects before it appends, with repeats across the
    // batches and an address listed before the scan.
    Preload("http://host/r7.html");
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; i < 1500; ++i) {
        text += "<a href='r" + std::to_string(i) + ".html'>";
        if (i % 3 == 0) text += "<a href='r" + std::to_string(i / 2) + ".html'>";
        if (i != 7) expected.push_back("http://host/r" + std::to_string(i) + ".html");
    }
    EXPECT_EQ(Scan(text), expected);
    EXPECT_EQ(found.load(), 1499);
}

TEST_F(ScanTest, TheElementLimitStopsAPageMidway) {
    parser.m_Limits.maxElements = 600;
    Preload("http://host/");
    std::string text;
    for (int i = 0; i < 1500; ++i) text += "<a href='m" + std::to_string(i) + ".html'>";
    const auto added = Scan(text);
    ASSERT_EQ(added.size(), 599u);
    EXPECT_EQ(added.front(), "http://host/m0.html");
    EXPECT_EQ(added.back(), "http://host/m598.html");
    EXPECT_EQ(list.size(), 600u);
}

// Mode 0 takes page and text types, mode 1 also takes types such as gif and zip, mode 2 takes
// everything, and mode 3 refuses both named files in its rows. An empty name passes in modes 0 and
// 3, whereas "a." with an empty extension fails in mode 0.
TEST_F(ScanTest, FileTypeTablesMatchBySubstringWithCase) {
    const struct {
        int mode;
        std::string file;
        int wanted;
    } cases[] = {
        {0, "a.htm", 1},   {0, "a.doc", 1}, {0, "a.css", 1},  {0, "a.php3", 1}, {0, "a.shtm", 1},
        {0, "a.b.txt", 1}, {0, "a.asp", 0}, {0, "a.jpeg", 0}, {0, "a.png", 0},  {0, "a.pdf", 0},
        {0, "a.HTM", 0},   {0, "a.gif", 0}, {0, "README", 0}, {0, "a.", 0},     {0, "", 1},
        {1, "a.gif", 1},   {1, "a.zip", 1}, {1, "a.html", 1}, {1, "a.jpeg", 0}, {1, "a.png", 0},
        {1, "a.pdf", 0},   {1, "a.asp", 0}, {2, "a.pdf", 1},  {2, "README", 1}, {3, "a.html", 0},
        {3, "README", 0},  {3, "", 1},
    };
    for (const auto& c : cases) {
        parser.m_FileTypes = c.mode;
        EXPECT_EQ(parser.IsWantedType(c.file, "dir/"), c.wanted) << c.mode << " " << c.file;
    }

    // The same rule seen through a whole scan: a.gif and c.pdf are dropped, while dir/ stays
    // because its file name is empty.
    parser.m_FileTypes = 0;
    EXPECT_EQ(Scan("<img src='a.gif'><a href='b.html'><a href='dir/'><a href='c.pdf'>"),
              (std::vector<std::string>{"http://host/b.html", "http://host/dir/"}));
}

// A parser that records the worker's activity while it looks at tags.
class WatchingParser : public MyParser {
  public:
    // Samples the worker's slot from inside ParseFile, the one moment when the parsing value can
    // be seen, since the slot is back at 0 after the return. The real lookup then runs unchanged.
    int FindTagLink(const std::string& tag, std::string& value, const std::string& page,
                    const std::string& folder, const std::string& localPath) override {
        seen = ThreadActivity[m_Index].load();
        return MyParser::FindTagLink(tag, value, page, folder, localPath);
    }
    // Stays -1 as long as no tag has been looked at.
    int seen = -1;
};

TEST_F(ScanTest, ActivityShowsParsingAndMissingFileLeavesEverythingAlone) {
    WatchingParser watching;
    // A slot other than the fixture's 5, so that the two parsers do not share one.
    watching.m_Index = 7;
    watching.m_pList = &list;
    watching.m_Area = 2;
    watching.m_FileTypes = 2;
    const std::string path = tmp / "p.html";
    testsupport::WriteFile(path, "<a href='x.html'>");
    EXPECT_EQ(watching.ParseFile("http://host/", tmp.path(), path), 0);
    EXPECT_EQ(watching.seen, 3);
    EXPECT_EQ(ThreadActivity[7].load(), 0);
    EXPECT_EQ(list.size(), 1u);

    watching.seen = -1;
    // A value that neither parsing (3) nor a finished scan (0) would leave, so any write to the
    // slot after the failed open would show.
    ThreadActivity[7] = 1;
    EXPECT_EQ(watching.ParseFile("http://host/", tmp.path(), tmp / "missing.html"), -1);
    EXPECT_EQ(watching.seen, -1);
    EXPECT_EQ(ThreadActivity[7].load(), 1);
    EXPECT_EQ(list.size(), 1u);
    // ThreadActivity outlives the fixture, so the slot is put back for later tests.
    ThreadActivity[7] = 0;
}

// Sets m_Fill by hand to pretend that the scan has used up part of the buffer, then checks how
// much the next call adds.
TEST_F(ScanTest, FillBufferTopsUpOnlyAtOrBelowTheMark) {
    const std::string path = tmp / "p.html";
    testsupport::WriteFile(path, std::string(20000, 'x'));
    EXPECT_EQ(parser.OpenParseFile(tmp / "missing.html"), 0);
    ASSERT_EQ(parser.OpenParseFile(path), 1);
    EXPECT_EQ(parser.m_Fill, 0);
    EXPECT_EQ(parser.FillBuffer(), 1);
    EXPECT_EQ(parser.m_Fill, MyParser::kBufferSize);
    // A zero byte follows the last byte held, so the array needs one byte more than kBufferSize.
    EXPECT_EQ(parser.m_Buffer[MyParser::kBufferSize], 0);
    parser.m_Fill = MyParser::kRefillMark + 1;
    EXPECT_EQ(parser.FillBuffer(), 1);
    EXPECT_EQ(parser.m_Fill, MyParser::kRefillMark + 1);
    parser.m_Fill = MyParser::kRefillMark;
    EXPECT_EQ(parser.FillBuffer(), 1);
    // The first call took 16384 of the 20000 bytes, which leaves 3616. Added to the 8192 still
    // held, that makes 11808.
    EXPECT_EQ(parser.m_Fill, MyParser::kRefillMark + 20000 - MyParser::kBufferSize);
    EXPECT_EQ(parser.FillBuffer(), 1);  // above the mark now: nothing read, nothing closed
    parser.m_Fill = 0;
    // With nothing held and the file used up, the call returns 0 and closes the file; a further
    // call with no file open gives 0 again.
    EXPECT_EQ(parser.FillBuffer(), 0);
    EXPECT_EQ(parser.m_ParseFile, nullptr);
    EXPECT_EQ(parser.FillBuffer(), 0);
}

// A tag's '>' must arrive in the buffer: after the '<' is dropped the buffer is topped up
// only when at most 8192 bytes are left, so how long a tag may be depends on where it starts.
TEST_F(ScanTest, TagsAcrossBufferBoundaries) {
    const std::string big = "http://host/big.html";
    const std::string after = "http://host/after.html";
    // A tag whose text (between '<' and '>') is exactly `length` bytes.
    auto tag = [](std::size_t length) {
        std::string text = "a href='big.html' ";
        text.append(length - text.size(), 'y');
        return "<" + text + ">";
    };
    const std::string x100(100, 'x');
    // Its '>' leaves exactly 8192 bytes held: the next '<' is found before any top-up.
    const std::string leaves8192 = "<b" + std::string(8189, 'z') + ">";
    // 17 bytes of tag text, 8174 fillers and the closing bracket make 8192 again, but this tag
    // also appends a reference before the long one is reached.
    const std::string refLeaves8192 = "<a href='r.html' " + std::string(8174, 'z') + ">";
    const struct {
        // Decides how much is held once the '<' is dropped. After 100 fillers 16283 bytes remain,
        // so there is no top-up and 16282 bytes plus the '>' just fit. After 9000 only 7383
        // remain, the buffer is filled to 16384, and 16383 bytes plus the '>' fit.
        std::string before;
        std::string tag;
        std::vector<std::string> expected;
    } cases[] = {
        {std::string(16380, 'x'), "<a href='big.html'>", {big, after}},
        {std::string(8190, 'x'), "<a href='big.html'>", {big, after}},
        {x100, tag(16282), {big, after}},  // '>' is the last byte held
        {x100, tag(16283), {after}},
        {std::string(9000, 'x'), tag(16383), {big, after}},  // topped up to a full buffer
        {std::string(9000, 'x'), tag(16384), {after}},
        {leaves8192, tag(16383), {big, after}},
        {leaves8192, tag(16384), {after}},
        {refLeaves8192, tag(16383), {"http://host/r.html", big, after}},
        {x100, "<a href='" + std::string(100000, 'v') + "'>", {after}},
        {x100, std::string(20000, '<') + "a href='big.html'>", {big, after}},
        {"x",
         "<a href='" + std::string(12000, 'v') + ".html'>",
         {"http://host/" + std::string(12000, 'v') + ".html", after}},
    };
    for (const auto& c : cases) {
        list.Clear();
        // The link at the end is expected in every row, which shows that the scan goes on after a
        // tag too long to hold.
        EXPECT_EQ(Scan(c.before + c.tag + "<a href='after.html'>"), c.expected)
            << c.before.size() << " + tag of " << c.tag.size();
    }
}

// Both pages are larger than the buffer and never close a tag. The scan has to come to an end and
// list nothing, even when every byte opens a new tag.
TEST_F(ScanTest, PageWithoutClosingBracketEnds) {
    std::string text;
    while (text.size() < 50000) text += "< a href='x.html' <img src='y.gif' ";
    EXPECT_TRUE(Scan(text).empty());
    EXPECT_TRUE(Scan(std::string(40000, '<')).empty());
}

// On Linux ru_maxrss is in kilobytes. It is a high-water mark that does not fall again, so a
// difference shows just the growth beyond the earlier peak.
long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

TEST_F(ScanTest, LargePageIsScannedInConstantMemory) {
    const std::string path = tmp / "large.html";
    constexpr int kBlocks = 50;
    std::string block;
    // A piece is 4008 bytes, so the loop stops after 262 of them at 1050096 bytes; fifty blocks
    // give a page of about 50 MiB.
    while (block.size() < (1 << 20) - 200) {
        block += "<p>" + std::string(4000, 't') + "</p>\n";
    }
    {
        // Written block by block, because building the whole page in memory would raise the peak
        // beforehand and hide what the parser uses.
        std::FILE* out = std::fopen(path.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        for (int i = 0; i < kBlocks; ++i) {
            // One link after each block, so the complete list in order proves that the page was
            // read to its end.
            const std::string reference = "<a href='p" + std::to_string(i) + ".html'>";
            std::fwrite(block.data(), 1, block.size(), out);
            std::fwrite(reference.data(), 1, reference.size(), out);
        }
        std::fclose(out);
    }
    const long peakBefore = PeakKilobytes();
    ASSERT_EQ(parser.ParseFile("http://host/", tmp.path(), path), 0);
    // Allows 8 MiB of growth, far less than the page itself.
    EXPECT_LT(PeakKilobytes() - peakBefore, 8 * 1024);

    ASSERT_EQ(list.size(), static_cast<std::size_t>(kBlocks));
    for (int i = 0; i < kBlocks; ++i) {
        EXPECT_EQ(list[i]->m_Url, "http://host/p" + std::to_string(i) + ".html");
    }
    EXPECT_EQ(found.load(), kBlocks);
}

}  // namespace
