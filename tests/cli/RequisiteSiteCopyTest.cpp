// SPDX-License-Identifier: MIT
// A guide below its site's top, in today's markup (a minified start page, srcset lists, a
// picture element, lazy images, preloads, icons, a poster, an object, SVG and a refresh),
// whose style, scripts, fonts and pictures live in a folder above it. The real trawlix-cli
// copies it from a server on 127.0.0.1 and exports the copy.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

namespace fs = std::filesystem;

namespace {

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

const std::string kSite = std::string(TRAWLIX_TEST_DATA) + "/requisite-site";

std::string TypeOf(const std::string& path) {
    const std::string extension = fs::path(path).extension().string();
    for (const auto& [known, type] : std::vector<std::pair<std::string, std::string>>{
             {".html", "text/html"},
             {".php", "text/html"},
             {".css", "text/css"},
             {".js", "text/javascript"},
             {".mjs", "text/javascript"},
             {".png", "image/png"},
             {".svg", "image/svg+xml"},
             {".ico", "image/x-icon"},
             {".woff2", "font/woff2"},
             {".woff", "font/woff"},
             {".webmanifest", "application/manifest+json"}}) {
        if (extension == known) return type;
    }
    return "application/octet-stream";
}

class RequisiteSiteCopy : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::string& file : ListFiles(kSite)) {
            const Response response{.body = ReadFile(kSite + "/" + file),
                                    .contentType = TypeOf(file)};
            server.Serve("/" + file, response);
        }
        server.Serve("/docs/guide/", {.body = ReadFile(kSite + "/docs/guide/index.html")});
        server.Serve("/docs/guide/page.php?id=3",
                     {.body = ReadFile(kSite + "/docs/guide/page.php")});
        WriteFile(run / "setup.ini", "[Setup]\nDelay=0\nNumberOfTreads=2\n");
    }

    ProcessResult Copy(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--quiet",       "--settings",     run / "setup.ini",
                                         "--folder",      downloads.path(), "--save",
                                         run / "site.tlx"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(server.url("/docs/guide/"));
        return RunCli(args, run.path());
    }

    // The stored files below the server's folder.
    std::vector<std::string> Stored() { return ListFiles(downloads / server.host()); }

    TestHttpServer server;
    TempDir run;
    TempDir downloads;
};

const std::vector<std::string> kGuidePages = {"docs/guide/index_1.html", "docs/guide/page.php",
                                              "docs/guide/page2.html", "docs/guide/page3.html"};

TEST_F(RequisiteSiteCopy, ANewInstallCopiesWhatThePagesNeedFromAboveTheStart) {
    const ProcessResult result = Copy();
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Everything of the site but the page outside the guide.
    std::vector<std::string> expected = kGuidePages;
    for (const std::string& file : ListFiles(kSite + "/static"))
        expected.push_back("static/" + file);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Stored(), expected);
    EXPECT_TRUE(server.RequestsFor("/other/outside.html").empty());
    for (const std::string& file : expected) {
        const std::string original =
            file == "docs/guide/index_1.html" ? "docs/guide/index.html" : file;
        EXPECT_EQ(ReadFile(downloads / (server.host() + "/" + file)),
                  ReadFile(kSite + "/" + original))
            << file;
        const std::string target = file == "docs/guide/index_1.html" ? "/docs/guide/" : "/" + file;
        EXPECT_EQ(server.RequestsFor(target).size(), 1u) << file;
    }
}

TEST_F(RequisiteSiteCopy, WithoutRequisitesOnlyTheGuidesPagesAreCopied) {
    for (const auto& extra : {std::vector<std::string>{"--no-requisites"}, {}}) {
        if (extra.empty()) WriteFile(run / "setup.ini", "[Setup]\nDelay=0\nPageRequisites=0\n");
        const ProcessResult result = Copy(extra);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // The strict scanner takes no unquoted value at the end of a tag, as the minified
        // start page writes its link to page2.html; the query's link ends at its '?'.
        EXPECT_EQ(Stored(),
                  (std::vector<std::string>{"docs/guide/index_1.html", "docs/guide/page.php"}));
        fs::remove_all(downloads / server.host());
    }
}

TEST_F(RequisiteSiteCopy, TheExportLoadsEveryNeedFromTheCopyAndKeptQueriesHaveTheirOwnFile) {
    ASSERT_EQ(Copy({"--keep-queries"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(downloads / (server.host() + "/docs/guide/page@id=3.php")));
    EXPECT_FALSE(fs::exists(downloads / (server.host() + "/docs/guide/page.php")));
    const std::size_t asked = server.Requests().size();
    const ProcessResult result = RunCli({"--quiet", "--settings", run / "setup.ini", "--open",
                                         run / "site.tlx", "--export", run / "export"},
                                        run.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(server.Requests().size(), asked);

    const std::string host = server.host();
    const std::string guide = ReadFile(run / ("export/" + host + "/docs/guide/index_1.html"));
    for (const char* reference :
         {"href=../../static/style.css>", "href=../../static/favicon.ico>",
          "href=../../static/font.woff2 ", "href=../../static/mod.mjs>",
          "href=../../static/site.webmanifest>", "src=../../static/app.js>",
          "srcset=\"../../static/logo.png 1x, ../../static/logo,2x.png 2x\"",
          "srcset=\"../../static/pic.svg\"", "data-src=../../static/lazy.png ",
          "poster=../../static/poster.png ", "data=../../static/diagram.svg ",
          "href=../../static/shape.png ", "href=page2.html>", "href=page@id=3.php>"})
        EXPECT_NE(guide.find(reference), std::string::npos) << reference << "\n" << guide;
    // The page outside the guide was not copied: its link leads back to the site.
    EXPECT_NE(guide.find("href=" + server.url("/other/outside.html") + ">"), std::string::npos);
    EXPECT_NE(ReadFile(run / ("export/" + host + "/docs/guide/page2.html"))
                  .find("content=\"0; url=page3.html\""),
              std::string::npos);
    EXPECT_EQ(ReadFile(run / ("export/" + host + "/static/style.css")),
              ReadFile(kSite + "/static/style.css"));
}

}  // namespace
