// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/ElemList.h"
#include "site/BrowsableExport.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::WriteFile;

class ExportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(mirror + "host/docs");
        std::filesystem::create_directories(mirror + "host/img");
        Store("http://host/", "host/index_1.html",
              "<html><body><a href=\"docs/a.html\">a</a> <a href=\"http://host/gone.html\">g</a>"
              "</body></html>");
        Store("http://host/docs/a.html", "host/docs/a.html",
              "<html><head><link rel=stylesheet href=\"/docs/s.css\"></head><body>"
              "<img src=\"../img/p.png\"></body></html>");
        Store("http://host/docs/s.css", "host/docs/s.css", "a{background:url(../img/p.png)}");
        Store("http://host/img/p.png", "host/img/p.png", std::string("\x89PNG\0\x01", 6));
        // Listed but never stored: no file, no place.
        auto open = std::make_unique<sElemList>();
        open->m_Url = "http://host/gone.html";
        list.AddTail(std::move(open));
    }

    void Store(const std::string& url, const std::string& place, const std::string& body) {
        WriteFile(mirror + place, body);
        auto element = std::make_unique<sElemList>();
        element->m_Url = url;
        element->m_LocalPath = mirror + place;
        element->m_bLoaded = 1;
        list.AddTail(std::move(element));
    }

    ExportSummary Export(const std::string& folder, ExportProgress* progress = nullptr) {
        return ExportBrowsableCopy(SnapshotForExport(list, "http://host/", mirror), folder,
                                   progress);
    }

    std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
        std::vector<std::pair<std::string, std::string>> contents;
        for (const std::string& file : ListFiles(folder))
            contents.emplace_back(file, ReadFile(folder + "/" + file));
        return contents;
    }

    testsupport::TempDir tmp;
    const std::string mirror = tmp / "mirror/";
    const std::string out = tmp / "out";
    ElemList list;
};

TEST_F(ExportTest, WritesTheStoredTreeWithLocalReferencesAndLeavesTheMirrorAlone) {
    const auto before = Contents(mirror);
    const ExportSummary summary = Export(out);
    ASSERT_EQ(summary.error, "");
    EXPECT_EQ(Contents(mirror), before);

    EXPECT_EQ(ListFiles(out),
              (std::vector<std::string>{".trawlix-export", "host/docs/a.html", "host/docs/s.css",
                                        "host/img/p.png", "host/index_1.html", "index.html"}));
    EXPECT_EQ(ReadFile(out + "/host/index_1.html"),
              "<html><body><a href=\"docs/a.html\">a</a> <a href=\"http://host/gone.html\">g</a>"
              "</body></html>");
    EXPECT_EQ(ReadFile(out + "/host/docs/a.html"),
              "<html><head><link rel=stylesheet href=\"s.css\"></head><body>"
              "<img src=\"../img/p.png\"></body></html>");
    EXPECT_EQ(ReadFile(out + "/host/img/p.png"), std::string("\x89PNG\0\x01", 6));
    EXPECT_NE(ReadFile(out + "/index.html").find("url=host/index_1.html\""), std::string::npos);

    EXPECT_EQ(summary.files, 4u);
    EXPECT_EQ(summary.pagesRewritten, 1u);   // only a.html's "/docs/s.css" changed
    EXPECT_EQ(summary.referencesLocal, 4u);  // docs/a.html, s.css, p.png twice
    EXPECT_EQ(summary.referencesAbsolute, 1u);
    EXPECT_EQ(summary.missing, 0u);
}

TEST_F(ExportTest, ExportingAgainReplacesTheEarlierExport) {
    ASSERT_EQ(Export(out).error, "");
    WriteFile(out + "/host/stale.html", "left from before");
    std::filesystem::remove(mirror + "host/img/p.png");
    const ExportSummary summary = Export(out);
    ASSERT_EQ(summary.error, "");
    EXPECT_EQ(summary.missing, 1u);
    EXPECT_EQ(ListFiles(out),
              (std::vector<std::string>{".trawlix-export", "host/docs/a.html", "host/docs/s.css",
                                        "host/index_1.html", "index.html"}));
}

TEST_F(ExportTest, RefusesAFolderThatIsNotAnExportOrOverlapsTheMirror) {
    WriteFile(tmp / "busy/mine.txt", "the user's own");
    const auto mirrorBefore = Contents(mirror);
    for (const std::string& folder :
         {tmp / "busy", mirror + "host/export", tmp.path(), mirror, tmp / "mirror/../mirror/x"}) {
        const ExportSummary summary = Export(folder);
        EXPECT_NE(summary.error, "") << folder;
        EXPECT_EQ(summary.files, 0u) << folder;
    }
    EXPECT_EQ(Contents(tmp / "busy"),
              (std::vector<std::pair<std::string, std::string>>{{"mine.txt", "the user's own"}}));
    EXPECT_EQ(Contents(mirror), mirrorBefore);
    WriteFile(tmp / "file", "x");
    EXPECT_NE(Export(tmp / "file").error, "");
}

TEST_F(ExportTest, AStoppedExportLeavesTheEarlierOneAsItWas) {
    ASSERT_EQ(Export(out).error, "");
    const auto earlier = Contents(out);
    struct StopAfterTwo : ExportProgress {
        void ExportStep(std::size_t done, std::size_t) override { steps = done; }
        bool ExportCancelled() override { return steps >= 2; }
        std::size_t steps = 0;
    } stop;
    WriteFile(mirror + "host/docs/s.css", "changed");
    const ExportSummary summary = Export(out, &stop);
    EXPECT_TRUE(summary.cancelled);
    EXPECT_EQ(Contents(out), earlier);
}

}  // namespace
