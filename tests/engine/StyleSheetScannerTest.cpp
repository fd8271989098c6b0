// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/StyleSheetScanner.h"

namespace {

// The values found, and for each the text it was taken from.
struct Found {
    std::vector<std::string> values;
    std::vector<std::string> spans;
};

Found Sheet(const std::string& text) {
    std::vector<StyleReference> references;
    ScanStyleSheet(text, references);
    Found found;
    for (const StyleReference& reference : references) {
        found.values.push_back(reference.value);
        found.spans.push_back(text.substr(reference.offset, reference.length));
    }
    return found;
}

TEST(StyleSheetScanner, FindsUrlsAndImportsAsABrowserReadsThem) {
    using V = std::vector<std::string>;
    const struct {
        const char* sheet;
        V values;
        V spans;  // empty: the same as values
    } cases[] = {
        {"a{background:url(bg.png)}", {"bg.png"}, {}},
        {"a{background:url('q1.png')} b{background:URL(\"q2.png\")}", {"q1.png", "q2.png"}, {}},
        {"a{background:url(  spaced.png  )}", {"spaced.png"}, {}},
        {"a{background:url( \"spaced.png\" )}", {"spaced.png"}, {}},
        {"@import 'a.css';@import \"b.css\" screen;@import url(c.css);@IMPORT url('d.css');",
         {"a.css", "b.css", "c.css", "d.css"},
         {}},
        {"@import/*x*/'after-comment.css';", {"after-comment.css"}, {}},
        // Strings that no @import or url() holds name nothing.
        {"a{content:'x.png'} b{font-family:\"f.woff\"}", {}, {}},
        {"a{content:\"url(in-string.png)\"} b{background:url(real.png)}", {"real.png"}, {}},
        {"/* url(commented.png) @import 'c.css'; */ a{background:url(kept.png)}", {"kept.png"}, {}},
        {"/* never closed url(x.png)", {}, {}},
        // A function whose name only ends in "url" is not url().
        {"a{x:myurl(no.png); y:-url(no2.png); z:url(yes.png)}", {"yes.png"}, {}},
        // Escapes are decoded in the value; the span is the text as written.
        {"a{background:url(a\\(b\\).png)}", {"a(b).png"}, {"a\\(b\\).png"}},
        {"a{background:url('it\\'s.png')}", {"it's.png"}, {"it\\'s.png"}},
        {"a{background:url(\\62 g.png)}", {"bg.png"}, {"\\62 g.png"}},
        {"a{background:url('line\\\ncontinued.png')}",
         {"linecontinued.png"},
         {"line\\\ncontinued.png"}},
        // An escaped quote outside a string starts none.
        {"a{x:\\\"} b{background:url(after.png)}", {"after.png"}, {}},
        // data: addresses, bare fragments and empty values are no references.
        {"a{background:url(data:image/png;base64,AAAA)} b{background:url(\"DATA:x\")} "
         "c{filter:url(#f)} d{background:url()} e{background:url('')} f{background:url(ok.png)}",
         {"ok.png"},
         {}},
        // A bad url (a quote or a blank inside) names nothing and ends at its ')'.
        {"a{background:url(bad\"q.png)} b{background:url(two words.png)} c{background:url(ok.png)}",
         {"ok.png"},
         {}},
        // A line break ends a string without a reference (and the quote after it opens the
        // next string, to the end of its line).
        {"@import 'broken\n.css';\na{background:url(ok.png)}", {"ok.png"}, {}},
        // Cut off at the end of the text, a url() or string still counts.
        {"a{background:url(cut.png", {"cut.png"}, {}},
        {"@import 'cut.css", {"cut.css"}, {}},
        {"a{background:image-set(url(x1.png) 1x, url(\"x2.png\") 2x)}", {"x1.png", "x2.png"}, {}},
        {"", {}, {}},
    };
    for (const auto& c : cases) {
        const Found found = Sheet(c.sheet);
        EXPECT_EQ(found.values, c.values) << c.sheet;
        EXPECT_EQ(found.spans, c.spans.empty() ? c.values : c.spans) << c.sheet;
    }
}

TEST(StyleSheetScanner, FindsTheStyleOfAPage) {
    using V = std::vector<std::string>;
    const struct {
        const char* page;
        V values;
    } cases[] = {
        {"<html><head><style>body{background:url(bg.png)}</style></head></html>", {"bg.png"}},
        {"<STYLE type='text/css'>@import 'a.css';</STYLE><style media=\"x>y\">b{x:url(b.png)}"
         "</style>",
         {"a.css", "b.png"}},
        {"<div style=\"background:url('d.png')\">x</div><p STYLE='x:url(p.png)'>"
         "<span style=x:url(bare.png)>",
         {"d.png", "p.png", "bare.png"}},
        // The text between tags, comments and scripts hold no style.
        {"<p>url(text.png)</p><!-- <style>a{x:url(c.png)}</style> --><script>var s = "
         "'<style>a{x:url(s.png)}</style>';</script><style>a{x:url(real.png)}</style>",
         {"real.png"}},
        {"<a title=\"style=x:url(no.png)\" href='h.html'>", {}},
        // An unclosed style element runs to the end of the page.
        {"<style>a{x:url(open.png)}", {"open.png"}},
        {"<div style=\"x:url(cut.png)", {"cut.png"}},
        {"<", {}},
    };
    for (const auto& c : cases) {
        std::vector<StyleReference> references;
        const std::string page = c.page;
        ScanPageStyles(page, references);
        V values;
        for (const StyleReference& reference : references) {
            values.push_back(reference.value);
            EXPECT_EQ(page.substr(reference.offset, reference.length), reference.value) << page;
        }
        EXPECT_EQ(values, c.values) << page;
    }
}

TEST(StyleSheetScanner, KnowsAStyleSheetByItsAnswerOrItsName) {
    EXPECT_TRUE(IsStyleSheetFile("/d/host/a.css", ""));
    EXPECT_TRUE(IsStyleSheetFile("/d/host/A.CSS", ""));
    EXPECT_TRUE(IsStyleSheetFile("/d/host/style.php", "text/css"));
    EXPECT_FALSE(IsStyleSheetFile("/d/host/style.php", "text/html"));
    EXPECT_FALSE(IsStyleSheetFile("/d/host/a.css.html", ""));
    EXPECT_FALSE(IsStyleSheetFile("css", ""));
}

}  // namespace
