// SPDX-License-Identifier: MIT
// The real trawlix-cli against a site served on 127.0.0.1.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ctime>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"

namespace {

using clitest::CliProcess;
using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

// Runs the command line program as a child process against a small site served by the test, then
// compares exit status, output, copied files and the requests the server received. SetUp fills the
// server, Run starts the program with its private folder, and Copied lists the result without the
// host part. Server and folders belong to the fixture, so tests do not see each other's files or
// requests. This date is given to every page by default; being far in the past, it makes a page
// older than any copy stored during a test.
const std::int64_t kOld = 946684800;  // 1 January 2000

// Builds a response dated kOld. A test that needs a newer page changes lastModified on the result
// before serving it.
Response Page(const std::string& body, const std::string& type = "text/html") {
    Response response;
    response.body = body;
    response.contentType = type;
    response.lastModified = kOld;
    return response;
}

using testsupport::Contains;

class CliEndToEnd : public ::testing::Test {
  protected:
    // The links form loops: index.html and a.html point to each other, and sub/b.html points back
    // to a.html and pic.gif through "../". Only a.html leads to c.html, so a copy of c.html proves
    // that links are followed past the first page. The index also names an address on another
    // host.
    void SetUp() override {
        server.Serve("/index.html",
                     Page("<html><body><a href=\"a.html\">A</a> <a href=\"sub/b.html\">B</a>\n"
                          "<img src=\"pic.gif\"> <a href=\"file.pdf\">P</a>\n"
                          "<a href=\"http://127.0.0.2:9/out.html\">X</a></body></html>"));
        server.Serve("/a.html",
                     Page("<html><a href=\"index.html\">home</a> <a href=\"c.html\">C</a></html>"));
        server.Serve("/sub/b.html",
                     Page("<html><a href=\"../a.html\">A</a><img src=\"../pic.gif\"></html>"));
        server.Serve("/c.html", Page("<html><p>c</p></html>"));
        server.Serve("/pic.gif", Page("GIF89a-picture", "image/gif"));
        server.Serve("/file.pdf", Page("%PDF-1.4", "application/pdf"));
    }

    // The files of a folder, relative to the server's host directory.
    std::vector<std::string> Copied(const std::string& folder) const {
        std::vector<std::string> files;
        const std::string prefix = server.host() + "/";
        // With the host prefix removed, host/sub/b.html becomes sub/b.html. A file outside the
        // host folder keeps its full name, so a stray download fails the comparison.
        for (const auto& file : ListFiles(folder))
            files.push_back(file.rfind(prefix, 0) == 0 ? file.substr(prefix.size()) : file);
        return files;
    }

    ProcessResult Run(std::vector<std::string> args) { return RunCli(args, run.path()); }

    TestHttpServer server;
    TempDir run;        // the program's output, home and temporary folder
    TempDir downloads;  // the download folder
    // What a run with --types 1 must leave behind: the pages and the picture, without file.pdf.
    // Vectors compare element by element, so the order counts as well.
    const std::vector<std::string> textAndGraphics = {"a.html", "c.html", "index.html", "pic.gif",
                                                      "sub/b.html"};
};

TEST_F(CliEndToEnd, CopiesTheSiteIntoTheFolder) {
    const ProcessResult result = Run({"--folder", downloads.path(), "--threads", "3", "--types",
                                      "1", server.url("/index.html")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    // Five files are stored but four are known, because this line leaves the start page out of the
    // known count. All pages together are a few hundred bytes, which shows as 0000 KB.
    EXPECT_EQ(result.out, "Trawlix: 4 known, 5 stored, 0000 KB received\n");
    EXPECT_EQ(Copied(downloads.path()), textAndGraphics);
    EXPECT_EQ(ReadFile(downloads / (server.host() + "/sub/b.html")),
              "<html><a href=\"../a.html\">A</a><img src=\"../pic.gif\"></html>");
    // a.html and pic.gif are linked from two pages and index.html from a.html, yet each may be
    // requested only once, even with three threads at work.
    for (const char* path : {"/index.html", "/a.html", "/sub/b.html", "/c.html", "/pic.gif"})
        EXPECT_EQ(server.RequestsFor(path).size(), 1u) << path;
    EXPECT_TRUE(server.RequestsFor("/file.pdf").empty());
    // The private settings copy is gone.
    EXPECT_EQ(ListFiles(run / "tmp"), std::vector<std::string>{});
}

TEST_F(CliEndToEnd, OptionsReplaceOnlyTheSettingsTheyName) {
    TempDir other;
    const std::string ini = "[Setup]\nDownloadFolder=" + downloads.path() +
                            "\nFileTypesArea=1\nNumberOfTreads=2\nPageRequisites=0\n";
    WriteFile(run / "my.ini", ini);

    ProcessResult result = Run({"--settings", run / "my.ini", server.url("/index.html")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(downloads.path()), textAndGraphics);

    result = Run({"--settings", run / "my.ini", "--types", "0", "--folder", other.path(),
                  server.url("/index.html")});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(other.path()),
              (std::vector<std::string>{"a.html", "c.html", "index.html", "sub/b.html"}));
    EXPECT_EQ(Copied(downloads.path()), textAndGraphics);
    EXPECT_EQ(ReadFile(run / "my.ini"), ini);
}

TEST_F(CliEndToEnd, SavedDocumentBringsTheCopyUpToDate) {
    const std::string tlx = run / "site.tlx";
    ProcessResult result = Run(
        {"--folder", downloads.path(), "--types", "1", "--save", tlx, server.url("/index.html")});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    std::string startAddress;
    ElemList list;
    SiteFileCounts counts;
    ASSERT_EQ(ReadSiteFile(tlx, startAddress, list, counts), "");
    EXPECT_EQ(startAddress, server.url("/index.html"));
    EXPECT_EQ(counts.found, 5);
    EXPECT_EQ(counts.fetched, 5);

    Response changed = Page("<p>c, changed</p>");
    changed.lastModified = static_cast<std::int64_t>(std::time(nullptr)) + 3600;
    server.Serve("/c.html", changed);
    server.ClearRequests();

    // Only the elements' own requests are counted: robots.txt stays out of the way.
    result = Run({"--folder", downloads.path(), "--types", "1", "--no-robots", "--open", tlx});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(downloads.path()), textAndGraphics);
    EXPECT_EQ(ReadFile(downloads / (server.host() + "/c.html")), "<p>c, changed</p>");
    const auto requests = server.Requests();
    EXPECT_EQ(requests.size(), 5u);
    for (const auto& request : requests)
        EXPECT_TRUE(request.HasHeader("If-Modified-Since")) << request.target;
}

TEST_F(CliEndToEnd, ExitStatuses) {
    WriteFile(run / "garbage.tlx", "this is no site document");
    struct {
        std::vector<std::string> args;
        int exitCode;
        std::string errPart;
        std::string outPart;
    } cases[] = {
        {{"--open", run / "missing.tlx"}, 1, "missing.tlx", ""},
        {{"--open", run / "garbage.tlx"}, 1, "garbage.tlx", ""},
        // Refused before anything is fetched.
        {{"--folder", downloads.path(), "--save", run / "no/such/dir/site.tlx",
          server.url("/c.html")},
         2,
         "site.tlx: its folder",
         ""},
        {{"--area", "5", server.url("/index.html")},
         2,
         "trawlix-cli: --area takes 0, 1 or 2, not \"5\"; see trawlix-cli --help\n",
         ""},
        {{"--bogus", server.url("/index.html")},
         2,
         "trawlix-cli: unknown option: --bogus; see trawlix-cli --help\n",
         ""},
        {{}, 2, "no start address: give a URL or --open FILE; see trawlix-cli --help\n", ""},
        {{"--help"}, 0, "", "Usage: trawlix-cli [options] [URL]"},
        {{"--version"}, 0, "", "trawlix-cli 1.1.0\n"},
    };
    for (const auto& c : cases) {
        const ProcessResult result = Run(c.args);
        const std::string name = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(result.exitCode, c.exitCode) << name << ": " << result.err;
        EXPECT_TRUE(Contains(result.err, c.errPart)) << name << ": " << result.err;
        EXPECT_TRUE(Contains(result.out, c.outPart)) << name << ": " << result.out;
        if (c.exitCode == 2) {
            EXPECT_EQ(result.out, "") << name;
            EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << name;
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(result.err, "") << name;
        }
    }
}

TEST_F(CliEndToEnd, SignalStopsTheDownloadAfterTheElementsInWork) {
    Response slow = Page(std::string(40, 's'), "application/octet-stream");
    slow.hostile = testsupport::Hostile::Trickle;
    slow.trickleInterval = std::chrono::milliseconds(50);
    server.Serve("/slow.bin", slow);
    server.Serve("/index.html", Page("<html><a href=\"slow.bin\">slow</a></html>"));

    for (const auto& [number, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        TempDir folder, runFolder;
        const std::string tlx = runFolder / "site.tlx";
        server.ClearRequests();
        CliProcess cli({"--folder", folder.path(), "--types", "2", "--threads", "2", "--no-robots",
                        "--save", tlx, server.url("/index.html")},
                       runFolder.path());
        ASSERT_TRUE(server.WaitForRequests(2, std::chrono::seconds(20)));
        cli.Signal(number);
        const ProcessResult result = cli.Wait();
        EXPECT_EQ(result.exitCode, status) << result.err;
        EXPECT_TRUE(Contains(result.out, "(interrupted)")) << result.out;
        // The worker finished the transfer it was in and marked its element.
        EXPECT_EQ(ReadFile(folder / (server.host() + "/slow.bin")), std::string(40, 's'));
        std::string startAddress;
        ElemList list;
        SiteFileCounts counts;
        ASSERT_EQ(ReadSiteFile(tlx, startAddress, list, counts), "");
        EXPECT_EQ(counts.found, 2);
        EXPECT_EQ(counts.fetched, 2);
    }
}

TEST_F(CliEndToEnd, TerminalShowsTheDisplayInPlace) {
    // Slow answers make the copy outlast several redraws, however fast the machine.
    server.SetDelay(std::chrono::milliseconds(300));
    ProcessResult result =
        CliProcess({"--folder", downloads.path(), "--threads", "2", server.url("/index.html")},
                   run.path(), true)
            .Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string& out = result.out;
    EXPECT_TRUE(Contains(out, " 1 [")) << out;
    EXPECT_TRUE(Contains(out, " 2 [")) << out;
    // The defaults: the text pages and the picture they show.
    EXPECT_TRUE(Contains(out, "known 0004  stored 0005")) << out;
    EXPECT_TRUE(Contains(out, "Trawlix: 4 known, 5 stored")) << out;
    // Two workers, the statistics and the status: every frame after the first moves up four
    // lines and writes four, so the display never scrolls.
    std::size_t frames = 1, newlines = 0;
    for (std::size_t at = out.find("\x1b[4A"); at != std::string::npos;
         at = out.find("\x1b[4A", at + 1))
        ++frames;
    for (char c : out) newlines += c == '\n';
    EXPECT_GE(frames, 2u);
    EXPECT_EQ(newlines, 4 * frames + 1);

    result = CliProcess({"--quiet", "--folder", downloads.path(), server.url("/c.html")},
                        run.path(), true)
                 .Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Trawlix: 0 known, 1 stored, 0000 KB received\r\n");
}

}  // namespace
