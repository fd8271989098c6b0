// SPDX-License-Identifier: MIT
// References found in style go through the scanner's own rules: combination with the sheet's
// address, area, kinds of files, depth, the duplicate test and the trap guards.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "engine/ElemList.h"
#include "engine/Globals.h"
#include "engine/MyParser.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

class StyleLinks : public ::testing::Test {
  protected:
    void SetUp() override {
        parser.m_pList = &list;
        parser.m_pFound = &found;
        parser.m_Area = 0;
        parser.m_AreaBase = "//host/site/";
        parser.m_FileTypes = 2;
        parser.m_Limits.maxPathSegments = 8;
        parser.m_Limits.maxSegmentRepeats = 3;
    }

    std::vector<std::string> Scan(const std::string& text, bool sheet, const std::string& address) {
        const std::string path = tmp / (sheet ? "s.css" : "p.html");
        testsupport::WriteFile(path, text);
        const std::size_t before = list.size();
        EXPECT_EQ(parser.ParseStyles(address, path, sheet), 0);
        std::vector<std::string> added;
        for (std::size_t i = before; i < list.size(); ++i) added.push_back(list[i]->m_Url);
        return added;
    }

    testsupport::TempDir tmp;
    ElemList list;
    std::atomic<int> found{0};
    MyParser parser;
};

TEST_F(StyleLinks, SheetReferencesMeetTheScannersRules) {
    auto listed = std::make_unique<sElemList>();
    listed->m_Url = "http://host/site/img/known.png";
    list.AddTail(std::move(listed));
    const std::vector<std::string> added = Scan(
        "@import 'theme.css';\n"
        "a{background:url(../img/a.png)} b{background:url(/site/img/known.png)}\n"
        "c{background:url(/other/outside.png)} d{background:url(http://elsewhere/x.png)}\n"
        "e{background:url(../img/a.png)} f{background:url(d/d/d/d/d/trap.png)}\n",
        true, "http://host/site/css/main.css");
    EXPECT_EQ(added, (std::vector<std::string>{"http://host/site/css/theme.css",
                                               "http://host/site/img/a.png"}));
    EXPECT_EQ(found.load(), 2);
}

TEST_F(StyleLinks, KindsOfFilesAndDepthApply) {
    parser.m_FileTypes = 1;
    EXPECT_EQ(Scan("a{background:url(a.png)} b{background:url(b.gif)} c{x:url(c.css)}", true,
                   "http://host/site/main.css"),
              (std::vector<std::string>{"http://host/site/b.gif", "http://host/site/c.css"}));

    parser.m_FileTypes = 2;
    parser.m_Area = 2;
    parser.m_AreaBase = "//host/";
    parser.m_MaxDepth = 1;
    parser.m_Depth = 1;
    EXPECT_EQ(Scan("<p style=\"background:url(http://far/x.png)\">"
                   "<style>q{background:url(http://host/back.png)}</style>",
                   false, "http://near/page.html"),
              (std::vector<std::string>{"http://host/back.png"}));
    EXPECT_EQ(list[list.size() - 1]->m_nDepth, 0);
    EXPECT_EQ(parser.ParseStyles("http://host/", tmp / "none.css", true), -1);
}

}  // namespace
