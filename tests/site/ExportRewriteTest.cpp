// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "site/ExportPaths.h"
#include "site/ReferenceRewriter.h"

namespace {

TEST(ExportPaths, RelativeLinksCrossDirectoriesAndKeepStoredNamesFindable) {
    const struct {
        const char* from;
        const char* to;
        const char* link;
    } cases[] = {
        {"host/a.html", "host/b.html", "b.html"},
        {"host/a.html", "host/a.html", "a.html"},
        {"host/docs/api/a.html", "host/img/b.png", "../../img/b.png"},
        {"host/a.html", "host/docs/api/b.html", "docs/api/b.html"},
        {"host/docs/a.html", "other:8080/x/y.css", "../../other%3A8080/x/y.css"},
        {"host/a.html", "host/operator%3D.html", "operator%253D.html"},
        {"host/a.html", "host/what?x=1", "what%3Fx=1"},
        {"host/a.html", "host/sp ace#hash.html", "sp%20ace%23hash.html"},
        {"host/a.html", "host/it's (1).png", "it%27s%20%281%29.png"},
        {"host/a.html", "host/caf\xc3\xa9.html", "caf%C3%A9.html"},
        {"host/a.html", "host/%2e%2e/x.html", "%252e%252e/x.html"},
        // A first segment with ':' would read as a scheme.
        {"host/a.html", "host/c:x.html", "c%3Ax.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(RelativeLink(c.from, c.to), c.link) << c.to;
}

TEST(ExportPaths, MirrorPlaceComesFromTheAddressOrTheFolder) {
    const struct {
        const char* address;
        const char* localPath;
        const char* folder;
        const char* place;  // nullptr: none
    } cases[] = {
        {"http://host/docs/a.html", "/dl/host/docs/a.html", "/elsewhere/", "host/docs/a.html"},
        {"http://host/docs/", "/dl/host/docs/index_3.html", "/dl/", "host/docs/index_3.html"},
        {"http://host:8080/a%3D.html", "/dl/host:8080/a%3D.html", "", "host:8080/a%3D.html"},
        // A path folded for its length is placed by the folder.
        {"http://host/a/b/c.html", "/dl/host/~0123456789abcdef/c.html", "/dl",
         "host/~0123456789abcdef/c.html"},
        // A document naming a file outside every mirror gets no place.
        {"http://host/a.html", "/etc/passwd", "/dl/", nullptr},
        {"http://host/a.html", "/dl/../etc/a.html", "/dl/", nullptr},
        {"http://host/a.html", "host/a.html", "", nullptr},
    };
    for (const auto& c : cases) {
        const auto place = MirrorRelativePath(c.address, c.localPath, c.folder);
        if (c.place) {
            ASSERT_TRUE(place.has_value()) << c.localPath;
            EXPECT_EQ(*place, c.place);
        } else {
            EXPECT_FALSE(place.has_value()) << c.localPath << " -> " << place.value_or("");
        }
    }
}

TEST(ReferenceRewriter, RewritesOnlyTheReferences) {
    const ExportTargets targets = {
        {"http://host/docs/page.html", "host/docs/page.html"},
        {"http://host/docs/other.html", "host/docs/other.html"},
        {"http://host/img/a.png", "host/img/a.png"},
        {"http://host/docs/operator%3D.html", "host/docs/operator%3D.html"},
        {"http://host/docs/sub/", "host/docs/sub/index_2.html"},
        {"http://host/", "host/index_1.html"},
        {"http://host/css/site.css", "host/css/site.css"},
        {"http://host/css/x.woff?v=2", "host/css/x.woff?v=2"},
        {"http://cdn/lib.js", "cdn/lib.js"},
        {"http://host/cgi/x.cgi", "host/cgi/x.cgi"},
    };
    const std::string page = "http://host/docs/page.html";
    const std::string place = "host/docs/page.html";
    const struct {
        RewriteKind kind;
        const char* text;
        const char* expected;
        std::size_t local;
        std::size_t absolute;
    } cases[] = {
        {RewriteKind::HtmlPage, "<a href=\"other.html\">x</a>", "<a href=\"other.html\">x</a>", 1,
         0},
        {RewriteKind::HtmlPage, "<a href='http://host/docs/other.html'>x</a>",
         "<a href='other.html'>x</a>", 1, 0},
        {RewriteKind::HtmlPage, "<img src=\"/img/a.png\" alt=\"\">",
         "<img src=\"../img/a.png\" alt=\"\">", 1, 0},
        {RewriteKind::HtmlPage, "<A HREF = \"operator%3D.html\">",
         "<A HREF = \"operator%253D.html\">", 1, 0},
        // Fragments and queries after the reference stay.
        {RewriteKind::HtmlPage, "<a href=\"http://host/docs/other.html#sec\">",
         "<a href=\"other.html#sec\">", 1, 0},
        {RewriteKind::HtmlPage, "<a href=\"../cgi/x.cgi?a=1\">", "<a href=\"../cgi/x.cgi?a=1\">", 1,
         0},
        // A directory leads to its stored index file, with or without its closing '/'.
        {RewriteKind::HtmlPage, "<a href=\"sub/\">", "<a href=\"sub/index_2.html\">", 1, 0},
        {RewriteKind::HtmlPage, "<a href=\"http://host/docs/sub\">",
         "<a href=\"sub/index_2.html\">", 1, 0},
        {RewriteKind::HtmlPage, "<a href=\"http://host\">", "<a href=\"../index_1.html\">", 1, 0},
        {RewriteKind::HtmlPage, "<script src=\"http://cdn/lib.js\"></script>",
         "<script src=\"../../cdn/lib.js\"></script>", 1, 0},
        // What was not stored stays, or becomes, absolute.
        {RewriteKind::HtmlPage, "<a href=\"missing.html\">",
         "<a href=\"http://host/docs/missing.html\">", 0, 1},
        {RewriteKind::HtmlPage, "<a href=\"http://elsewhere/x.html\">",
         "<a href=\"http://elsewhere/x.html\">", 0, 1},
        // Not web addresses, empty references and same-page fragments are left alone.
        {RewriteKind::HtmlPage,
         "<a href=\"mailto:a@b\"><a href=\"javascript:go('x.html')\"><a href=\"#top\"><a "
         "href=\"\">",
         "<a href=\"mailto:a@b\"><a href=\"javascript:go('x.html')\"><a href=\"#top\"><a "
         "href=\"\">",
         0, 0},
        // Every other byte stays, the style of the page included.
        {RewriteKind::HtmlPage,
         "<!DOCTYPE html>\r\n<p class=x>t\xff</p><div style=\"background:url('/img/a.png')\">"
         "<style>\n@import \"../css/site.css\";\nb{x:url(gone.png)}</style>",
         "<!DOCTYPE html>\r\n<p class=x>t\xff</p><div style=\"background:url('../img/a.png')\">"
         "<style>\n@import \"../css/site.css\";\nb{x:url(http://host/docs/gone.png)}</style>",
         2, 1},
        {RewriteKind::StyleSheet,
         "@import url(\"http://host/css/site.css\");\n/* url(/img/a.png) */\n"
         "a{background:url( /img/a.png )}\n@font-face{src:url(/css/x.woff?v=2#iefix)}\n"
         "i{background:url(data:image/png;base64,AA)}",
         "@import url(\"../css/site.css\");\n/* url(/img/a.png) */\n"
         "a{background:url( ../img/a.png )}\n@font-face{src:url(../css/x.woff%3Fv=2#iefix)}\n"
         "i{background:url(data:image/png;base64,AA)}",
         3, 0},
        // An absolute address written in place is escaped where it would end the url().
        {RewriteKind::StyleSheet, "a{background:url(my\\ pic.png)}",
         "a{background:url(http://host/docs/my%20pic.png)}", 0, 1},
    };
    for (const auto& c : cases) {
        RewriteCounts counts;
        EXPECT_EQ(RewriteReferences(c.text, c.kind, page, place, targets, counts), c.expected)
            << c.text;
        EXPECT_EQ(counts.local, c.local) << c.text;
        EXPECT_EQ(counts.absolute, c.absolute) << c.text;
    }
}

}  // namespace

TEST(ReferenceRewriter, RewritesEveryFormOfTodaysMarkupAndKeptQueries) {
    const ExportTargets targets = {
        {"http://host/img/a.png", "host/img/a.png"},
        {"http://host/img/a,2x.png", "host/img/a,2x.png"},
        {"http://host/docs/cover.webp", "host/docs/cover.webp"},
        {"http://host/docs/doc.svg", "host/docs/doc.svg"},
        {"http://host/sprite.svg", "host/sprite.svg"},
        {"http://host/favicon.ico", "host/favicon.ico"},
        {"http://host/docs/next.html", "host/docs/next.html"},
        {"http://host/docs/page.php?id=3&x=y", "host/docs/page@id=3&x=y.php"},
        {"http://host/docs/list.php", "host/docs/list.php"},
        {"http://host/docs/app.html", "host/docs/app.html"},
        {"http://host/docs/app.html#/about", "host/docs/app@%23%2Fabout.html"},
    };
    const std::string page = "http://host/docs/page.html";
    const std::string place = "host/docs/page.html";
    const struct {
        const char* text;
        const char* expected;
        std::size_t local, absolute;
    } cases[] = {
        {"<img srcset=\"/img/a.png 1x, /img/a,2x.png 2x\">",
         "<img srcset=\"../img/a.png 1x, ../img/a,2x.png 2x\">", 2, 0},
        {"<picture><source srcset='/img/a,2x.png'><img src=/img/a.png alt=x></picture>",
         "<picture><source srcset='../img/a,2x.png'><img src=../img/a.png alt=x></picture>", 2, 0},
        {"<img data-src=\"../img/a.png\" data-srcset=\"../img/a.png 1x,gone.png 2x\">",
         "<img data-src=\"../img/a.png\" data-srcset=\"../img/a.png 1x,"
         "http://host/docs/gone.png 2x\">",
         2, 1},
        {"<link rel=preload as=image imagesrcset=\"/img/a.png 1x\" href=/img/a.png x>",
         "<link rel=preload as=image imagesrcset=\"../img/a.png 1x\" href=../img/a.png x>", 2, 0},
        {"<link rel=icon href=\"/favicon.ico\">", "<link rel=icon href=\"../favicon.ico\">", 1, 0},
        {"<video poster=\"cover.webp\"></video><object data=\"doc.svg\"></object>",
         "<video poster=\"cover.webp\"></video><object data=\"doc.svg\"></object>", 2, 0},
        {"<video poster=\"http://host/docs/cover.webp\"><object data='/docs/doc.svg'>",
         "<video poster=\"cover.webp\"><object data='doc.svg'>", 2, 0},
        {"<use href=\"/sprite.svg#i\"/><use xlink:href=\"/sprite.svg#j\"/>",
         "<use href=\"../sprite.svg#i\"/><use xlink:href=\"../sprite.svg#j\"/>", 2, 0},
        {"<meta http-equiv=refresh content=\"0; url=http://host/docs/next.html\">",
         "<meta http-equiv=refresh content=\"0; url=next.html\">", 1, 0},
        {"<meta http-equiv=refresh content=\"0;URL='/docs/next.html#top'\">",
         "<meta http-equiv=refresh content=\"0;URL='next.html#top'\">", 1, 0},
        // An address stored with its query is linked whole; one stored without it keeps its
        // query behind the link, as before.
        {"<a href=\"page.php?id=3&amp;x=y#s\">", "<a href=\"page@id=3%26x=y.php#s\">", 1, 0},
        {"<a href=\"list.php?p=2\">", "<a href=\"list.php?p=2\">", 1, 0},
        {"<a href=\"page.php?id=4\">", "<a href=\"http://host/docs/page.php?id=4\">", 0, 1},
        {"<a href=\"?sort=1\">", "<a href=\"?sort=1\">", 0, 0},
        // A hash route stored as a page of its own is linked to its file, its route kept.
        {"<a href=\"app.html#/about\">", "<a href=\"app@%2523%252Fabout.html#/about\">", 1, 0},
        {"<a href=\"app.html#/gone\">", "<a href=\"app.html#/gone\">", 1, 0},
        {"<a href=\"app.html#top\">", "<a href=\"app.html#top\">", 1, 0},
    };
    for (const auto& c : cases) {
        RewriteCounts counts;
        EXPECT_EQ(RewriteReferences(c.text, RewriteKind::HtmlPage, page, place, targets, counts),
                  c.expected)
            << c.text;
        EXPECT_EQ(counts.local, c.local) << c.text;
        EXPECT_EQ(counts.absolute, c.absolute) << c.text;
    }
}
