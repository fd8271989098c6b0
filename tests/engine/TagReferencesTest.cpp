// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/TagReferences.h"

namespace {

struct Found {
    std::string value;
    bool requisite;
    bool operator==(const Found&) const = default;
};

void PrintTo(const Found& found, std::ostream* out) {
    *out << found.value << (found.requisite ? " (needed)" : " (page)");
}

std::vector<Found> References(const std::string& tag, bool keepQueries = false,
                              bool unquotedLast = false) {
    std::vector<TagReference> references;
    TagReferences(tag, keepQueries, unquotedLast, references);
    std::vector<Found> found;
    for (const TagReference& reference : references) {
        EXPECT_TRUE(reference.value.data() >= tag.data() &&
                    reference.value.data() + reference.value.size() <= tag.data() + tag.size())
            << "not a view into the tag: " << tag;
        found.push_back({std::string(reference.value), reference.requisite});
    }
    return found;
}

TEST(TagReferences, TodaysMarkupIsReadAndEachValueKnowsWhetherThePageNeedsIt) {
    const struct {
        std::string tag;
        std::vector<Found> expected;
    } cases[] = {
        // The eight names keep their rules; what the value is for decides its kind.
        {"a href='page.html#s'", {{"page.html", false}}},
        {"img lowsrc='s.gif' src='b.gif'", {{"s.gif", true}, {"b.gif", true}}},
        {"script src=\"app.js\" type=module", {{"app.js", true}}},
        {"iframe src=\"frame.html\" title=x", {{"frame.html", true}}},
        {"body background='bg.jpg'", {{"bg.jpg", true}}},
        {"area href='map.html' alt=x", {{"map.html", false}}},
        // Link types: only those whose target the page loads.
        {"link rel=\"stylesheet\" href=\"a.css\"", {{"a.css", true}}},
        {"link rel='shortcut icon' href='/favicon.ico'", {{"/favicon.ico", true}}},
        {"link REL=Preload as=font href=\"f.woff2\" crossorigin", {{"f.woff2", true}}},
        {"link rel=modulepreload href=\"m.mjs\" x", {{"m.mjs", true}}},
        {"link rel=\"apple-touch-icon\" href=\"t.png\"", {{"t.png", true}}},
        {"link rel=\"manifest\" href=\"site.webmanifest\"", {{"site.webmanifest", true}}},
        {"link rel=\"next\" href=\"p2.html\"", {{"p2.html", false}}},
        {"link href=\"alt.html\" rel=alternate", {{"alt.html", false}}},
        // srcset lists: every candidate; a comma inside an address stays, descriptors go.
        {"img src=a.png srcset=\"a.png 1x, b,c.png 2x,d.png\"",
         {{"a.png", true}, {"a.png", true}, {"b,c.png", true}, {"d.png", true}}},
        {"img srcset='x.png,y.png 100w,z.png'", {{"x.png,y.png", true}, {"z.png", true}}},
        {"img srcset=\"s.png 1x (odd, descriptor), t.png#frag 2x, u.png?v=1 3x\"",
         {{"s.png", true}, {"t.png", true}, {"u.png", true}}},
        {"source type=image/avif srcset=\"pic.avif\"", {{"pic.avif", true}}},
        {"link rel=preload as=image imagesrcset=\"w1.webp 1x, w2.webp 2x\" href=w1.webp x",
         {{"w1.webp", true}, {"w2.webp", true}, {"w1.webp", true}}},
        {"img data-src=\"lazy.jpg\" data-srcset=\"l1.jpg 1x, l2.jpg 2x\"",
         {{"lazy.jpg", true}, {"l1.jpg", true}, {"l2.jpg", true}}},
        // Media, objects and SVG.
        {"video poster=\"cover.webp\" src=\"v.mp4\"", {{"cover.webp", true}, {"v.mp4", true}}},
        {"object data=\"doc.svg\" type=image/svg+xml", {{"doc.svg", true}}},
        {"div data=\"not-a-reference\"", {}},
        {"use href=\"#icon\"", {{"", true}}},
        {"use xlink:href=\"sprite.svg#i\"", {{"sprite.svg", true}}},
        {"image href=\"pic.png\" width=2", {{"pic.png", true}}},
        {"a xlink:href=\"svg-link.html\"", {{"svg-link.html", false}}},
        // Refresh addresses, in every spelling a browser follows.
        {"meta http-equiv='refresh' content='0; url=next.html'", {{"next.html", false}}},
        {"meta http-equiv=\"Refresh\" content=\"5;URL='q.html?x=1'\"", {{"q.html", false}}},
        {"meta content=\"0, url = a,b.html\" http-equiv=refresh", {{"a,b.html", false}}},
        {"meta http-equiv=refresh content=\"1.5; there.html\"", {{"there.html", false}}},
        {"meta http-equiv=refresh content=\"30\"", {}},
        {"meta name=x content=\"0; url=not-a-refresh.html\"", {{"not-a-refresh.html", false}}},
    };
    for (const auto& c : cases) EXPECT_EQ(References(c.tag), c.expected) << c.tag;
}

TEST(TagReferences, KeptQueriesStayWithTheirValues) {
    const struct {
        std::string tag;
        std::vector<Found> cut, kept;
    } cases[] = {
        {"a href='page.php?id=3&amp;p=2#top'",
         {{"page.php", false}},
         {{"page.php?id=3&amp;p=2", false}}},
        {"img srcset=\"i.png?w=1 1x, j.png?w=2 2x\"",
         {{"i.png", true}, {"j.png", true}},
         {{"i.png?w=1", true}, {"j.png?w=2", true}}},
        {"meta http-equiv=refresh content=\"0;url=go.cgi?to=1\"",
         {{"go.cgi", false}},
         {{"go.cgi?to=1", false}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(References(c.tag, false), c.cut) << c.tag;
        EXPECT_EQ(References(c.tag, true), c.kept) << c.tag;
    }
}

TEST(TagReferences, SrcsetAndRefreshParsersStandAlone) {
    const struct {
        std::string list;
        std::vector<std::string> expected;
    } lists[] = {
        {"", {}},
        {" , ,", {}},
        {"a.png", {"a.png"}},
        {"a.png,,b.png", {"a.png,,b.png"}},  // one run of non-blanks
        {"\ta.png\n2x,\nb.png 3x", {"a.png", "b.png"}},
        {"data:image/png;base64,AAA= 1x, c.png 2x", {"data:image/png;base64,AAA=", "c.png"}},
    };
    for (const auto& c : lists) {
        std::vector<std::string_view> views;
        SrcsetAddresses(c.list, views);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.expected) << c.list;
    }
    const struct {
        std::string content, expected;
    } refreshes[] = {
        {"0; url=a.html", "a.html"},
        {"0;URL=\"b.html\"", "b.html"},
        {"  3 ,c.html  ", "c.html"},
        {"0; url='d e.html", "d e.html"},
        {"7", ""},
        {"", ""},
        {"0; url=", ""},
    };
    for (const auto& c : refreshes) EXPECT_EQ(RefreshAddress(c.content), c.expected) << c.content;
}

TEST(TagReferences, APageIsCutIntoTagsAsTheScannerCutsThem) {
    const std::string page =
        "<!doctype html><meta charset=utf-8><title>t</title>"
        "<picture><source srcset=\"p.webp 1x, p2.webp 2x\"><img src=p.png alt=x></picture>"
        "a < b <a href='x.html'>x</a>";
    std::vector<TagReference> references;
    PageTagReferences(page, false, false, references);
    std::vector<std::string> values;
    for (const TagReference& reference : references) values.emplace_back(reference.value);
    EXPECT_EQ(values, (std::vector<std::string>{"p.webp", "p2.webp", "p.png", "x.html"}));
}

}  // namespace

TEST(TagReferences, UnquotedValuesAtTheEndOfATagAreTakenAsABrowserTakesThem) {
    const struct {
        std::string tag;
        std::vector<Found> expected;
        bool strictFindsIt;  // the eight-name search alone: only where an end character follows
    } cases[] = {
        {"a href=b.html", {{"b.html", false}}, false},
        {"link rel=stylesheet href=../s.css", {{"../s.css", true}}, false},
        {"img data-src=lazy.png", {{"lazy.png", true}}, false},
        {"use xlink:href=s.svg#i", {{"s.svg", true}}, true},
        {"a href=p.php?x=1", {{"p.php", false}}, true},
        {"a href='quoted.html'", {{"quoted.html", false}}, true},
        {"a href=x.html target=_top", {{"x.html", false}}, true},
        {"a title=href", {}, false},
        {"a onclick=go", {}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(References(c.tag, false, true), c.expected) << c.tag;
        EXPECT_EQ(References(c.tag, false, false),
                  c.strictFindsIt ? c.expected : std::vector<Found>{})
            << c.tag;
    }
    EXPECT_EQ(References("a href=p.php?x=1", true, true),
              (std::vector<Found>{{"p.php?x=1", false}}));
}
