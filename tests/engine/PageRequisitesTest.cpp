// SPDX-License-Identifier: MIT
// What a stored page needs to display is listed outside the area's folder and whatever the
// kinds of files, one level deep; with the setting off the scanner keeps its strict rules.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/ElemList.h"
#include "engine/MyParser.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

struct Listed {
    std::string url;
    int depth;
    bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& item, std::ostream* out) {
    *out << item.url << " (" << item.depth << ")";
}

class PageRequisites : public ::testing::Test {
  protected:
    void SetUp() override {
        parser.m_pList = &list;
        parser.m_pFound = &found;
    }

    void Settle(int area, const std::string& base, int types, int requisites) {
        parser.m_Area = area;
        parser.m_AreaBase = base;
        parser.m_FileTypes = types;
        parser.m_PageRequisites = requisites;
    }

    // The elements the scan of the stored text appended, in order.
    std::vector<Listed> Scan(const std::string& text, const std::string& page,
                             bool styleSheet = false) {
        const std::string path = tmp / (styleSheet ? "s.css" : "p.html");
        testsupport::WriteFile(path, text);
        list.Clear();
        if (styleSheet) {
            EXPECT_EQ(parser.ParseStyles(page, path, true), 0);
        } else {
            EXPECT_EQ(parser.ParseFile(page, tmp.path(), path), 0);
        }
        std::vector<Listed> added;
        for (const auto& element : list) added.push_back({element->m_Url, element->m_nDepth});
        return added;
    }

    testsupport::TempDir tmp;
    ElemList list;
    std::atomic<int> found{0};
    MyParser parser;
};

TEST_F(PageRequisites, NeedsComeFromAboveTheAreaAndWhateverTheKindsButPagesDoNot) {
    // A page below its site's top, as documentation often is: its style, scripts and
    // pictures live in folders above it.
    const std::string page = "http://host/docs/api/index.html";
    const std::string text =
        "<link rel=stylesheet href='../../static/s.css'><script src='/static/app.js'></script>"
        "<img src='../../img/a.png' srcset='../../img/a2.webp 2x'><a href='../../other.html'>"
        "<img src='http://cdn/x.png'><a href='b.html'><a href='pic.png'>";
    auto at = [](const std::string& path) { return Listed{"http://host/" + path, 0}; };
    const Listed css = at("static/s.css"), js = at("static/app.js"), png = at("img/a.png"),
                 webp = at("img/a2.webp"), other = at("other.html"), b = at("docs/api/b.html"),
                 pic = at("docs/api/pic.png");
    const struct {
        int area;
        std::string base;
        int types;
        int requisites;
        std::vector<Listed> expected;
    } cases[] = {
        {0, "//host/docs/api/", 0, 1, {css, js, webp, png, b}},
        {0, "//host/docs/api/", 0, 0, {b}},
        // A link to a picture is no need of the page: it passes by its kind alone, which the
        // tables know only with the setting on.
        {0, "//host/docs/api/", 1, 1, {css, js, webp, png, b, pic}},
        {0, "//host/docs/api/", 1, 0, {b}},
        {1, "//host/", 0, 1, {css, js, webp, png, other, b}},
        {1, "//host/", 0, 0, {css, other, b}},
        {-1, "//host/", 2, 1, {}},
    };
    for (const auto& c : cases) {
        Settle(c.area, c.base, c.types, c.requisites);
        EXPECT_EQ(Scan(text, page), c.expected)
            << "area " << c.area << " types " << c.types << " requisites " << c.requisites;
    }
}

TEST_F(PageRequisites, ANeedsOwnNeedsComeButNoPagesReachedFromIt) {
    Settle(0, "//host/docs/", 0, 1);
    // A style sheet above the area, fetched for a page: its imports, fonts and pictures.
    EXPECT_EQ(Scan("@import 't.css'; @font-face{src:url(f.woff2)} b{background:url(/i/bg.png)}",
                   "http://host/static/s.css", true),
              (std::vector<Listed>{{"http://host/static/t.css", 0},
                                   {"http://host/static/f.woff2", 0},
                                   {"http://host/i/bg.png", 0}}));
    // A frame's document above the area: what it shows, not the pages it leads to.
    EXPECT_EQ(
        Scan("<img src='h.png'><a href='g.html'><a href='/docs/in.html'>",
             "http://host/frames/f.html"),
        (std::vector<Listed>{{"http://host/frames/h.png", 0}, {"http://host/docs/in.html", 0}}));
    parser.m_PageRequisites = 0;
    EXPECT_EQ(
        Scan("@import 't.css'; b{background:url(/i/bg.png)}", "http://host/static/s.css", true),
        std::vector<Listed>{});
}

TEST_F(PageRequisites, AtTheDepthOfAllReferencesAPageStillGetsWhatItShows) {
    const std::string text = "<img src='i.png'><a href='q.html'><a href='http://host/r.html'>";
    const struct {
        int requisites;
        int depth;
        std::vector<Listed> expected;
    } cases[] = {
        {1, 2, {{"http://cdn/i.png", 2}, {"http://host/r.html", 0}}},
        {0, 2, {{"http://host/r.html", 0}}},
        {1, 1, {{"http://cdn/i.png", 2}, {"http://cdn/q.html", 2}, {"http://host/r.html", 0}}},
    };
    for (const auto& c : cases) {
        Settle(2, "//host/", 2, c.requisites);
        parser.m_MaxDepth = 2;
        parser.m_Depth = static_cast<std::uint16_t>(c.depth);
        EXPECT_EQ(Scan(text, "http://cdn/p.html"), c.expected)
            << "requisites " << c.requisites << " depth " << c.depth;
    }
}

TEST_F(PageRequisites, TheKindsTablesLearnBrowserFormatsOnlyWithTheSetting) {
    const struct {
        int mode;
        std::string file;
        int strict, learned;
    } cases[] = {
        {0, "a.js", 0, 1},   {0, "a.mjs", 0, 1},  {0, "a.json", 0, 1},  {0, "a.png", 0, 0},
        {0, "a.css", 1, 1},  {0, "a.jsx", 0, 0},  {1, "a.png", 0, 1},   {1, "A.PNG", 0, 1},
        {1, "a.svg", 0, 1},  {1, "a.webp", 0, 1}, {1, "a.avif", 0, 1},  {1, "a.ico", 1, 1},
        {1, "a.jpeg", 0, 1}, {1, "a.woff", 0, 1}, {1, "a.woff2", 0, 1}, {1, "a.ttf", 0, 1},
        {1, "a.otf", 0, 1},  {1, "a.mp4", 0, 1},  {1, "a.webm", 0, 1},  {1, "a.js", 0, 1},
        {1, "a.pdf", 0, 0},  {1, "a.gif", 1, 1},  {3, "a.png", 0, 0},
    };
    for (const auto& c : cases) {
        parser.m_FileTypes = c.mode;
        parser.m_PageRequisites = 0;
        EXPECT_EQ(parser.IsWantedType(c.file, ""), c.strict) << c.mode << " " << c.file;
        parser.m_PageRequisites = 1;
        EXPECT_EQ(parser.IsWantedType(c.file, ""), c.learned) << c.mode << " " << c.file;
    }
}

TEST_F(PageRequisites, KeptQueriesMakeElementsOfTheirOwn) {
    Settle(1, "//host/", 2, 1);
    const std::string text =
        "<a href='page.php?id=3'><a href='page.php?id=4&amp;x=y#f'><a href='page.php?id=3'>";
    EXPECT_EQ(Scan(text, "http://host/"), (std::vector<Listed>{{"http://host/page.php", 0}}));
    parser.m_KeepQueries = 1;
    EXPECT_EQ(Scan(text, "http://host/"),
              (std::vector<Listed>{{"http://host/page.php?id=3", 0},
                                   {"http://host/page.php?id=4&x=y", 0}}));
}

}  // namespace
