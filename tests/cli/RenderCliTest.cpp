// SPDX-License-Identifier: MIT
// trawlix-cli with trawlix-render against sites whose scripts build them, served on 127.0.0.1.
// The renderer is started through a wrapper that records its pid and holds it to 127.0.0.1.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "support/ScriptSite.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"
#include "support/WaitFor.h"

#ifdef TRAWLIX_RENDER_PATH

namespace {

using clitest::CliProcess;
using clitest::ProcessResult;
using testsupport::Contains;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;
using testsupport::WriteFile;

Response Html(const std::string& body) {
    Response response;
    response.body = "<!DOCTYPE html><html><body>" + body + "</body></html>";
    return response;
}

class RenderCli : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string wrapper = run / "render.sh";
        WriteFile(wrapper, "#!/bin/sh\necho $$ >> " + run.path() + "pids\nexec " +
                               TRAWLIX_RENDER_PATH + " --only-host=127.0.0.1 \"$@\"\n");
        ::chmod(wrapper.c_str(), 0755);
    }

    // Runs the CLI with every file of the site wanted; settings: lines of the ini that come
    // before (and so win over) the tests' own.
    CliProcess* Start(int render, const std::string& start, const std::string& settings = {}) {
        // The tests run as root in CI, where the sandbox cannot: they take the unsafe way on
        // purpose.
        WriteFile(run / "dnld.ini",
                  "[Setup]\n" + settings + "RenderWithoutSandbox=1\nRenderSeconds=10\n");
        process = std::make_unique<CliProcess>(
            std::vector<std::string>{"--settings", run / "dnld.ini", "--folder", downloads.path(),
                                     "--types", "2", "--threads", "4", "--quiet", "--save",
                                     run / "site.tlx", "--report", run / "report.jsonl",
                                     "--render=" + std::to_string(render), start},
            run.path(), false, std::vector<std::string>{"TRAWLIX_RENDER=" + run / "render.sh"});
        return process.get();
    }

    ProcessResult Run(int render, const std::string& start, const std::string& settings = {}) {
        return Start(render, start, settings)->Wait(std::chrono::seconds(120));
    }

    std::vector<std::string> Copied() const {
        std::vector<std::string> files;
        const std::string prefix = server.host() + "/";
        for (const auto& file : ListFiles(downloads.path()))
            files.push_back(file.rfind(prefix, 0) == 0 ? file.substr(prefix.size()) : file);
        return files;
    }

    std::string Stored(const std::string& path) const {
        return ReadFile(downloads / (server.host() + "/" + path));
    }

    std::vector<std::string> Listed() const {
        std::string startAddress;
        ElemList list;
        SiteFileCounts counts;
        std::vector<std::string> addresses;
        if (ReadSiteFile(run / "site.tlx", startAddress, list, counts).empty())
            for (const auto& element : list) addresses.push_back(element->m_Url);
        return addresses;
    }

    // The --report line of the address at path, or its summary line (path "summary"); ""
    // when the report has none.
    std::string ReportLine(const std::string& path) const {
        const std::string head = path == "summary"
                                     ? "{\"summary\": \"rendering\","
                                     : "{\"url\": \"" + server.url("/" + path) + "\",";
        std::istringstream lines(ReadFile(run / "report.jsonl"));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(head, 0) == 0) return line;
        return "";
    }

    std::vector<pid_t> RendererPids() const {
        std::vector<pid_t> pids;
        std::istringstream lines(ReadFile(run / "pids"));
        for (pid_t pid; lines >> pid;) pids.push_back(pid);
        return pids;
    }

    TestHttpServer server;
    TestHttpServer outside;  // reached only as "localhost", a host the renderer must refuse
    TempDir run;
    TempDir downloads;
    std::unique_ptr<CliProcess> process;
};

// One row per "RenderScripts" value, so that the three copies run in parallel.
class RenderScriptSite : public RenderCli, public ::testing::WithParamInterface<int> {};

TEST_P(RenderScriptSite, CopiesWhatTheScriptsBuildOnlyWhenRendering) {
    const int render = GetParam();
    testsupport::ServeScriptSite(server, "http://localhost:" + std::to_string(outside.port()));
    ProcessResult result = Run(render, server.url("/index.html"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(), testsupport::ScriptSiteFiles(render > 0));
    // Found only by running scripts: nav.json, 20 pages, 8 images, 5 routes, 5 data files.
    EXPECT_EQ(Contains(result.out, "39 addresses found by running scripts"), render > 0)
        << result.out;
    const bool rendered =
        Contains(Stored("menu.html"), "<!-- Rendered by Trawlix from " + server.url("/menu.html"));
    EXPECT_EQ(rendered, render == 2);
    if (render == 2) {
        EXPECT_TRUE(Contains(Stored("menu.html"), ">Page 20</a>"));
        for (int route = 1; route <= 5; ++route)
            EXPECT_TRUE(Contains(Stored("spa/r" + std::to_string(route)),
                                 testsupport::ScriptRouteText(route)))
                << route;
        // The note goes after the doctype, so the copy is not shown in quirks mode.
        EXPECT_EQ(Stored("gallery.html").rfind("<!DOCTYPE html>\n<!-- Rendered by", 0), 0u);
        EXPECT_TRUE(Contains(Stored("gallery.html"), "src=\"img/g8.gif\""));
    } else {
        EXPECT_EQ(Stored("menu.html").find("<a "), std::string::npos);
    }
    EXPECT_TRUE(outside.Requests().empty());

    // The report says how each page was rendered and which addresses only the scripts named;
    // without rendering its lines are as they always were.
    const std::string report = ReadFile(run / "report.jsonl");
    if (render == 0) {
        EXPECT_FALSE(Contains(report, "\"rendered\"") || Contains(report, "found_by_scripts") ||
                     Contains(report, "summary"))
            << report;
        return;
    }
    for (const char* page : {"index.html", "menu.html", "pages/p07.html", "spa/r3"})
        EXPECT_TRUE(Contains(ReportLine(page), ", \"rendered\": \"quiet\"")) << page;
    EXPECT_FALSE(Contains(ReportLine("logo.gif"), "rendered"));
    for (const char* found : {"nav.json", "pages/p07.html", "img/g8.gif", "spa/data/r3.json"})
        EXPECT_TRUE(Contains(ReportLine(found), ", \"found_by_scripts\": true}")) << found;
    for (const char* named : {"plain.html", "menu.html", "menu.js", "logo.gif"})
        EXPECT_FALSE(Contains(ReportLine(named), "found_by_scripts")) << named;
    const std::string summary = ReportLine("summary");
    std::size_t pages = 0;
    for (std::size_t at = 0; (at = report.find("\"rendered\": ", at)) != std::string::npos; ++at)
        ++pages;
    EXPECT_TRUE(Contains(summary, "\"pages\": " + std::to_string(pages) + ", ")) << summary;
    EXPECT_TRUE(Contains(summary,
                         "\"failed\": 0, \"stopped\": 0, \"found_by_scripts\": 39, "
                         "\"message\": \"\"}"))
        << summary;
}

INSTANTIATE_TEST_SUITE_P(Render, RenderScriptSite, ::testing::Values(0, 1, 2));

// A single-page site that routes by fragment: each route is listed and stored as a page of its
// own, rendered with its content; an anchor in the page is no route.
TEST_F(RenderCli, HashRoutesArePagesOfTheirOwn) {
    server.Serve("/app.html",
                 Html("<a href=\"#top\">top</a><nav id=\"menu\"></nav><main id=\"view\"></main>"
                      "<script>"
                      "menu.innerHTML = ['a', 'b', 'c'].map(n => `<a href=\"#/${n}\">${n}</a>`)"
                      ".join(' ');"
                      "function show() {"
                      "  const m = location.hash.match(/^#\\/(\\w+)$/);"
                      "  if (!m) { view.textContent = 'Home'; return; }"
                      "  fetch('data/' + m[1] + '.json').then(r => r.json())"
                      "      .then(d => { view.textContent = d.text; });"
                      "}"
                      "addEventListener('hashchange', show); show();"
                      "</script>"));
    for (const char* route : {"a", "b", "c"})
        server.Serve(
            "/data/" + std::string(route) + ".json",
            Response{.body = "{\"text\": \"Content of hash route " + std::string(route) + "\"}",
                     .contentType = "application/json"});
    const ProcessResult result = Run(2, server.url("/app.html"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(), (std::vector<std::string>{"app.html", "app@%23%2Fa.html",
                                                  "app@%23%2Fb.html", "app@%23%2Fc.html",
                                                  "data/a.json", "data/b.json", "data/c.json"}));
    for (const char* route : {"a", "b", "c"}) {
        const std::string stored = Stored("app@%23%2F" + std::string(route) + ".html");
        EXPECT_TRUE(
            Contains(stored, "<!-- Rendered by Trawlix from " + server.url("/app.html#/") + route))
            << route;
        EXPECT_TRUE(Contains(stored, "Content of hash route " + std::string(route))) << stored;
    }
    EXPECT_TRUE(Contains(Stored("app.html"), ">Home</main>"));
    const std::vector<std::string> listed = Listed();
    EXPECT_NE(std::find(listed.begin(), listed.end(), server.url("/app.html#/b")), listed.end());
    EXPECT_EQ(std::find(listed.begin(), listed.end(), server.url("/app.html#top")), listed.end());
}

TEST_F(RenderCli, TheRenderedCopyLeavesOutTheScriptsThatBuiltIt) {
    // Each script that runs adds a line; run again over the copy it would add it twice.
    const std::string add = "document.getElementById('out').append('built ";
    server.Serve("/index.html",
                 Html("<p id=\"out\"></p><script>" + add +
                      "inline;');</script>"
                      "<script src=\"add.js\"></script>"
                      "<script type=\"module\">" +
                      add +
                      "module;');</script>"
                      "<script type=\" Text/JavaScript \">" +
                      add +
                      "typed;');</script>"
                      "<svg><script>" +
                      add +
                      "svg;');</script></svg>"
                      "<script type=\"application/json\" id=\"data\">{\"kept\": 1}</script>"));
    server.Serve("/add.js",
                 Response{.body = add + "external;');", .contentType = "text/javascript"});

    const ProcessResult result = Run(2, server.url("/index.html"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string stored = Stored("index.html");
    EXPECT_TRUE(Contains(stored, "built inline;built external;built typed;built svg;built module;"))
        << stored;
    EXPECT_FALSE(Contains(stored, "append(")) << stored;
    EXPECT_FALSE(Contains(stored, "add.js")) << stored;
    EXPECT_TRUE(
        Contains(stored, "<script type=\"application/json\" id=\"data\">{\"kept\": 1}</script>"))
        << stored;
    // The scripts the page ran are still copied, as everything it asked for.
    EXPECT_EQ(Copied(), (std::vector<std::string>{"add.js", "index.html"}));
}

TEST_F(RenderCli, APageThatNeverGoesQuietIsCutAtItsCap) {
    server.Serve("/index.html", Html("<a href=\"busy.html\">b</a>"));
    // A request every 100 ms for ever. The link its script writes is still found.
    server.Serve("/busy.html", Html("<script>setInterval(() => fetch('tick.json'), 100);"
                                    "document.write('<a href=\"after.html\">a</a>');</script>"));
    server.Serve("/tick.json", Response{.body = "{}", .contentType = "application/json"});
    server.Serve("/after.html", Html("after"));

    const ProcessResult result = Run(1, server.url("/index.html"), "RenderSeconds=5\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Copied(),
              (std::vector<std::string>{"after.html", "busy.html", "index.html", "tick.json"}));
    // The page was closed at its cap (about 50 ticks; without the cap it would tick until
    // the renderer is given up, some 200): its ticks stopped with it.
    const std::size_t ticks = server.RequestsFor("/tick.json").size();
    EXPECT_LT(ticks, 100u);
    EXPECT_FALSE(WaitFor([&] { return server.RequestsFor("/tick.json").size() > ticks; },
                         std::chrono::milliseconds(500)));
    EXPECT_TRUE(Contains(ReportLine("busy.html"), "\"rendered\": \"cut\""))
        << ReportLine("busy.html");
    // after.html is in the markup as well, inside the script's text: the scanner named it.
    EXPECT_FALSE(Contains(ReportLine("after.html"), "found_by_scripts"))
        << ReportLine("after.html");
    EXPECT_TRUE(Contains(ReportLine("tick.json"), ", \"found_by_scripts\": true}"))
        << ReportLine("tick.json");
    EXPECT_TRUE(Contains(ReportLine("summary"),
                         "\"pages\": 3, \"quiet\": 2, \"cut\": 1, \"failed\": 0, "
                         "\"stopped\": 0, \"found_by_scripts\": 1, "))
        << ReportLine("summary");
}

TEST_F(RenderCli, AnAddressAPageNamesAfterTheScriptsIsNotFoundOnlyByThem) {
    server.Serve("/index.html", Html("<a href=\"menu.html\">m</a>"));
    // The script builds its links from parts, so that its text names neither.
    server.Serve("/menu.html", Html("<script>for (const name of ['more', 'both']) {"
                                    "const a = document.createElement('a');"
                                    "a.href = name + '.' + 'html'; a.textContent = name;"
                                    "document.body.appendChild(a); }</script>"));
    server.Serve("/more.html", Html("<a href=\"both.html\">b</a>"));
    server.Serve("/both.html", Html("both"));

    const ProcessResult result = Run(1, server.url("/index.html"));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.out, "\n1 address found by running scripts\n")) << result.out;
    EXPECT_TRUE(Contains(ReportLine("more.html"), "\"found_by_scripts\": true"))
        << ReportLine("more.html");
    EXPECT_FALSE(Contains(ReportLine("both.html"), "found_by_scripts")) << ReportLine("both.html");
    EXPECT_TRUE(Contains(ReportLine("summary"), "\"found_by_scripts\": 1, "))
        << ReportLine("summary");
}

TEST_F(RenderCli, PopUpsDownloadsPermissionsAndLocalFilesAreRefused) {
    server.Serve("/index.html", Html("<a href=\"popup.html\">p</a> <a href=\"local.html\">l</a>"));
    // A pop-up, a download and permissions asked for as the page loads.
    Response attachment{.body = "secret", .contentType = "application/octet-stream"};
    attachment.headers = {{"Content-Disposition", "attachment; filename=\"saved.bin\""}};
    server.Serve("/saved.bin", attachment);
    server.Serve("/popup.html",
                 Html("<script>window.open('/opened.html');"
                      "const a = document.createElement('a'); a.href = '/saved.bin';"
                      "a.download = 'saved.bin'; document.body.appendChild(a); a.click();"
                      "navigator.geolocation.getCurrentPosition(() => fetch('/where'));"
                      "Notification.requestPermission().then((p) => fetch('/told-' + p));"
                      "</script>"));
    server.Serve("/opened.html", Html("opened"));
    // Local files: named in the markup, written by a script, and in a frame.
    server.Serve("/local.html",
                 Html("<a href=\"file:///etc/passwd\">p</a><iframe src=\"file:///etc/passwd\">"
                      "</iframe><script>const a = document.createElement('a');"
                      "a.href = 'file:///etc/hostname'; document.body.appendChild(a);"
                      "fetch('file:///etc/passwd').catch(() => fetch('/refused'));</script>"));

    const ProcessResult result = Run(1, server.url("/index.html"), "RenderSeconds=30\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // saved.bin is a link of the rendered page, fetched by a worker as any other.
    EXPECT_EQ(Copied(),
              (std::vector<std::string>{"index.html", "local.html", "popup.html", "saved.bin"}));
    EXPECT_TRUE(server.RequestsFor("/opened.html").empty());
    EXPECT_TRUE(server.RequestsFor("/where").empty());
    EXPECT_TRUE(server.RequestsFor("/told-granted").empty());
    // The scheme was refused before any request, as a browser refuses it.
    EXPECT_FALSE(server.RequestsFor("/refused").empty());
    for (const std::string& address : Listed())
        EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
    // The renderer saved nothing: not in the download folder (its working folder) beside the
    // worker's copy, nor in its home.
    for (const std::string& file : ListFiles(downloads.path()))
        EXPECT_TRUE(
            file == server.host() + "/saved.bin" ||
            !(Contains(file, "saved") || Contains(file, "passwd") || Contains(file, "hostname")))
            << file;
    for (const std::string& file : ListFiles(run.path()))
        EXPECT_FALSE(Contains(file, "saved") || Contains(file, "passwd")) << file;
}

TEST_F(RenderCli, TheRendererSendsTheDownloadsHeaderLines) {
    server.Serve("/index.html", Html("<script>fetch('/api.json');</script>"));
    server.Serve("/api.json", Response{.body = "{}", .contentType = "application/json"});
    WriteFile(run / "dnld.ini", "[Setup]\nRenderWithoutSandbox=1\n");
    const ProcessResult result = clitest::RunCli(
        {"--settings", run / "dnld.ini", "--folder", downloads.path(), "--quiet", "--types", "2",
         "--render", "--header", "X-Copy-Test: on", server.url("/index.html")},
        run.path(), {"TRAWLIX_RENDER=" + run / "render.sh"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    bool fromRenderer = false;
    for (const auto& request : server.RequestsFor("/api.json")) {
        EXPECT_EQ(request.Header("X-Copy-Test"), "on");
        if (Contains(request.Header("User-Agent"), "Chrome")) fromRenderer = true;
    }
    EXPECT_TRUE(fromRenderer);
}

// The login's cookie, set by the server and kept from scripts (HttpOnly), and one from the
// user's cookie file, go with the renderer's requests; a cookie of another path does not.
TEST_F(RenderCli, TheRendererSendsTheDownloadsCookies) {
    Response login = Html("<a href=\"members/index.html\">m</a>");
    login.headers = {{"Set-Cookie", "session=s3cret; Path=/; HttpOnly"}};
    server.Serve("/index.html", login);
    server.Serve("/members/index.html", Html("<script>fetch('data.json');</script>"));
    server.Serve("/members/data.json", Response{.body = "{}", .contentType = "application/json"});
    WriteFile(run / "cookies.txt",
              "127.0.0.1\tFALSE\t/members/\tFALSE\t0\tpref\tdark\n"
              "127.0.0.1\tFALSE\t/elsewhere/\tFALSE\t0\tother\t1\n");
    const ProcessResult result =
        Run(1, server.url("/index.html"), "CookieFile=" + run / "cookies.txt" + "\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> fromRenderer;
    for (const char* target : {"/members/index.html", "/members/data.json"})
        for (const auto& request : server.RequestsFor(target))
            if (Contains(request.Header("User-Agent"), "Chrome"))
                fromRenderer.push_back(target + (" " + request.Header("Cookie")));
    ASSERT_EQ(fromRenderer.size(), 2u);
    for (const std::string& cookies : fromRenderer) {
        EXPECT_TRUE(Contains(cookies, "session=s3cret")) << cookies;
        EXPECT_TRUE(Contains(cookies, "pref=dark")) << cookies;
        EXPECT_FALSE(Contains(cookies, "other=1")) << cookies;
    }
}

TEST_F(RenderCli, ARendererThatDiesIsStartedAgainOnceThenTheCopyGoesOn) {
    server.Serve("/index.html", Html("<a href=\"busy.html\">b</a> <a href=\"plain.html\">p</a>"));
    server.Serve("/busy.html", Html("<script>setInterval(() => fetch('tick.json'), 100);</script>"
                                    "<a href=\"later.html\">l</a>"));
    server.Serve("/tick.json", Response{.body = "{}", .contentType = "application/json"});
    server.Serve("/plain.html", Html("plain"));
    server.Serve("/later.html", Html("later"));

    CliProcess* cli = Start(1, server.url("/index.html"), "RenderSeconds=60\n");
    // Each renderer is killed once the busy page is running in it.
    for (std::size_t killed = 0; killed < 2; ++killed) {
        ASSERT_TRUE(
            WaitFor([&] { return RendererPids().size() > killed; }, std::chrono::seconds(60)));
        server.ClearRequests();
        ASSERT_TRUE(WaitFor([&] { return !server.RequestsFor("/tick.json").empty(); },
                            std::chrono::seconds(60)));
        ::kill(RendererPids()[killed], SIGKILL);
    }
    const ProcessResult result = cli->Wait(std::chrono::seconds(120));
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(RendererPids().size(), 2u);
    // Both pages were in the renderer when it was killed; either may be named.
    EXPECT_TRUE(Contains(result.err,
                         "Rendering stopped: the renderer ended twice while "
                         "rendering " +
                             server.url("/")))
        << result.err;
    EXPECT_EQ(Copied(),
              (std::vector<std::string>{"busy.html", "index.html", "later.html", "plain.html"}));
    // The page that lost its renderer twice failed; the report tells why rendering stopped.
    EXPECT_TRUE(Contains(ReportLine("busy.html"), "\"rendered\": \"failed\""))
        << ReportLine("busy.html");
    EXPECT_TRUE(Contains(ReportLine("summary"),
                         "\"message\": \"Rendering stopped: the renderer "
                         "ended twice while rendering "))
        << ReportLine("summary");
}

TEST_F(RenderCli, AsRootRenderingIsRefusedUnlessAskedForWithoutTheSandbox) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root has no sandbox";
    server.Serve("/index.html", Html("<a href=\"a.html\">a</a>"));
    server.Serve("/a.html", Html("a"));
    const ProcessResult result = Run(2, server.url("/index.html"), "RenderWithoutSandbox=0\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(Contains(result.err,
                         "Rendering refused: as root the browser engine's sandbox "
                         "cannot run. Set \"RenderWithoutSandbox\" to 1"))
        << result.err;
    EXPECT_EQ(Copied(), (std::vector<std::string>{"a.html", "index.html"}));
    EXPECT_TRUE(RendererPids().empty());
    EXPECT_FALSE(Contains(Stored("index.html"), "Rendered by"));
    // The report says it too: a run that asked for rendering tells how it went.
    EXPECT_TRUE(Contains(ReportLine("summary"), "\"pages\": 0, ") &&
                Contains(ReportLine("summary"), "\"message\": \"Rendering refused: as root"))
        << ReportLine("summary");
}

}  // namespace

#endif
