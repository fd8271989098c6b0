// SPDX-License-Identifier: MIT
// A site whose images and style sheets are partly named only in style sheets, copied by the
// real trawlix-cli from a server on 127.0.0.1 with and without --css, then exported as a
// browsable copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "support/StyleSite.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"

namespace {

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

using testsupport::Contains;

// What the elements list, as paths on the server, and which of them were stored.
struct Listing {
    std::vector<std::string> paths;
    std::vector<std::string> stored;
};

class StyleSheetCopy : public ::testing::Test {
  protected:
    void SetUp() override { testsupport::ServeStyleSite(server); }

    // One worker, so the list's order is the order of finding; what the pages need comes
    // only by the rules under test.
    ProcessResult Copy(const std::string& ini, std::vector<std::string> extra = {}) {
        WriteFile(run / "setup.ini",
                  "[Setup]\nDelay=0\nNumberOfTreads=1\nPageRequisites=0\n" + ini);
        std::vector<std::string> args = {
            "--quiet",       "--types",         "2",        "--area",         "1",
            "--settings",    run / "setup.ini", "--folder", downloads.path(), "--save",
            run / "site.tlx"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(server.url("/"));
        return RunCli(args, run.path());
    }

    Listing Read() {
        Listing listing;
        std::string start;
        ElemList list;
        SiteFileCounts counts;
        EXPECT_EQ(ReadSiteFile(run / "site.tlx", start, list, counts), "");
        for (const auto& element : list) {
            const std::string path = element->m_Url.substr(server.url("").size());
            listing.paths.push_back(path);
            if (element->m_bLoaded) listing.stored.push_back(path);
        }
        return listing;
    }

    std::vector<std::pair<std::string, std::string>> Contents(const std::string& folder) {
        std::vector<std::pair<std::string, std::string>> contents;
        for (const std::string& file : ListFiles(folder))
            contents.emplace_back(file, ReadFile(folder + "/" + file));
        return contents;
    }

    TestHttpServer server;
    TempDir run;
    TempDir downloads;
};

// The references of pages only, in the order one worker finds them.
const std::vector<std::string> kPagesOnly = {
    "/",      "/css/main.css", "/js/app.js", "/img/logo.gif", "/docs/operator%3D.html",
    "/docs/", "/missing.html"};

TEST_F(StyleSheetCopy, WithoutTheSettingTheListIsThatOfPagesOnly) {
    for (const std::string ini : {"", "FollowStyleSheets=0\n"}) {
        SCOPED_TRACE(ini);
        const ProcessResult result = Copy(ini);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const Listing listing = Read();
        EXPECT_EQ(listing.paths, kPagesOnly);
        std::vector<std::string> stored = kPagesOnly;
        stored.pop_back();
        EXPECT_EQ(listing.stored, stored);
    }
}

TEST_F(StyleSheetCopy, WithCssEveryReferenceOfTheStyleIsFetchedByTheScannersRules) {
    for (const auto& [ini, extra] :
         {std::pair<std::string, std::vector<std::string>>{"", {"--css"}},
          {"FollowStyleSheets=1\n", {}}}) {
        SCOPED_TRACE(ini);
        const ProcessResult result = Copy(ini, extra);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::vector<std::string> expected = kPagesOnly;
        // The page's own style, then each sheet as it comes up; the data: address of
        // base.css is no reference, and no address is listed twice.
        for (const char* path : {"/img/inline.png", "/css/theme.css", "/img/bg.png",
                                 "/css/base.css", "/img/h1.png", "/img/base.png"})
            expected.push_back(path);
        EXPECT_EQ(Read().paths, expected);
    }
    // With text files only, the kinds-of-files test drops the images named in sheets, as it
    // drops those of pages (and the script).
    const ProcessResult result = Copy("FollowStyleSheets=1\nFileTypesArea=0\n", {"--types", "0"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Read().paths,
              (std::vector<std::string>{"/", "/css/main.css", "/docs/operator%3D.html", "/docs/",
                                        "/missing.html", "/css/theme.css", "/css/base.css"}));
}

TEST_F(StyleSheetCopy, TheExportLeadsToTheStoredFilesAndFetchesNothing) {
    ASSERT_EQ(Copy("", {"--css"}).exitCode, 0);
    const std::string host = server.host();
    const auto mirror = Contents(downloads.path());
    const std::string document = ReadFile(run / "site.tlx");
    const std::size_t requests = server.Requests().size();
    const std::string out = run / "export";

    for (int round = 0; round < 2; ++round) {
        const ProcessResult result =
            RunCli({"--quiet", "--open", run / "site.tlx", "--export", out}, run.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Contains(result.out, "12 files exported: 4 pages rewritten")) << result.out;
        EXPECT_TRUE(Contains(result.out, "1 left absolute")) << result.out;
    }
    // On a terminal the count of files is shown as it grows.
    const ProcessResult shown =
        clitest::CliProcess({"--open", run / "site.tlx", "--export", out}, run.path(), true).Wait();
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_TRUE(Contains(shown.out, "Exporting: 12 of 12 files")) << shown.out;

    EXPECT_EQ(server.Requests().size(), requests);
    EXPECT_EQ(Contents(downloads.path()), mirror);
    EXPECT_EQ(ReadFile(run / "site.tlx"), document);

    std::vector<std::string> files;
    for (const auto& [file, bytes] : mirror) files.push_back(file);
    files.push_back(".trawlix-export");
    files.push_back("index.html");
    std::sort(files.begin(), files.end());
    EXPECT_EQ(ListFiles(out), files);

    const std::string start = ReadFile(out + "/" + host + "/index_1.html");
    for (const char* reference :
         {"src=\"img/logo.gif\"", "href=\"docs/operator%253D.html\"", "href=\"docs/index_2.html\"",
          "url(img/inline.png)", "href=\"css/main.css\""})
        EXPECT_TRUE(Contains(start, reference)) << reference << "\n" << start;
    EXPECT_TRUE(Contains(start, "href=\"" + server.url("/missing.html") + "\"")) << start;
    EXPECT_TRUE(Contains(ReadFile(out + "/" + host + "/docs/operator%3D.html"),
                         "<a href=\"../index_1.html\">home</a>"));
    // The host's ':' would read as a scheme.
    const std::string hostLink = "127.0.0.1%3A" + std::to_string(server.port());
    EXPECT_TRUE(Contains(ReadFile(out + "/index.html"), "url=" + hostLink + "/index_1.html\""));
    EXPECT_EQ(ReadFile(out + "/" + host + "/css/theme.css"),
              "@import url(base.css);\nh1{background-image:url(\"../img/h1.png\");"
              "color:rgb(1, 2, 3)}\n");
    // A sheet whose references all lead to its neighbours keeps every byte.
    EXPECT_EQ(ReadFile(out + "/" + host + "/css/main.css"),
              ReadFile(downloads / (host + "/css/main.css")));
}

TEST_F(StyleSheetCopy, ExportTakesAnOpenedDocumentAndNoAddress) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--export", run / "e", server.url("/")},
          {"--open", run / "site.tlx", "--export", run / "e", server.url("/")},
          {"--open", run / "site.tlx", "--export", run / "e", "--save", run / "s.tlx"}}) {
        const ProcessResult result = RunCli(args, run.path());
        EXPECT_EQ(result.exitCode, 2) << result.err;
        EXPECT_TRUE(Contains(result.err, "--export")) << result.err;
    }
    ASSERT_EQ(Copy("").exitCode, 0);
    WriteFile(run / "busy/own.txt", "mine");
    const ProcessResult refused =
        RunCli({"--open", run / "site.tlx", "--export", run / "busy"}, run.path());
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(Contains(refused.err, "is not empty")) << refused.err;
    EXPECT_EQ(ListFiles(run / "busy"), std::vector<std::string>{"own.txt"});
}

}  // namespace
