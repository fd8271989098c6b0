// SPDX-License-Identifier: MIT
// The script-built site copied with its pages stored as rendered, exported, served by
// trawlix-cli --serve and opened in headless Chromium, when this machine has it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <regex>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "support/HeadlessChromium.h"
#include "support/ScriptSite.h"
#include "support/ScriptSiteShown.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/WaitFor.h"

#ifdef TRAWLIX_RENDER_PATH

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(RenderServedCopy, ChromiumShowsTheTwentyPagesAndTheFiveRoutes) {
    if (testsupport::HeadlessChromium::Program().empty()) GTEST_SKIP() << "no Chromium here";
    testsupport::HeadlessChromium browser;
    testsupport::TestHttpServer site;
    testsupport::TestHttpServer outside;  // reached only as "localhost", which nothing may reach
    testsupport::ServeScriptSite(site);
    testsupport::TempDir run;
    const std::string wrapper = run / "render.sh";
    WriteFile(wrapper, std::string("#!/bin/sh\nexec ") + TRAWLIX_RENDER_PATH +
                           " --only-host=127.0.0.1 \"$@\"\n");
    ::chmod(wrapper.c_str(), 0755);
    // As root in CI, where the renderer's sandbox cannot run: the unsafe way, on purpose.
    WriteFile(run / "dnld.ini", "[Setup]\nRenderWithoutSandbox=1\nRenderSeconds=10\n");
    const std::vector<std::string> environment = {"TRAWLIX_RENDER=" + wrapper};
    const clitest::ProcessResult copied = clitest::RunCli(
        {"--settings", run / "dnld.ini", "--folder", run / "mirror", "--types", "2", "--threads",
         "4", "--quiet", "--save", run / "site.tlx", "--render=2", site.url("/index.html")},
        run.path(), environment);
    ASSERT_EQ(copied.exitCode, 0) << copied.err;
    const clitest::ProcessResult exported =
        clitest::RunCli({"--settings", run / "dnld.ini", "--quiet", "--open", run / "site.tlx",
                         "--export", run / "export"},
                        run.path(), environment);
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    // A page of the copy that names the outside server.
    const std::string away = "http://localhost:" + std::to_string(outside.port()) + "/away";
    const std::string page = "<img src=\"" + away + ".gif\"><iframe src=\"" + away +
                             ".html\"></iframe><script>fetch('" + away + ".json');</script>";
    WriteFile(run / "export/away.html", page);

    testsupport::TempDir served;
    clitest::CliProcess server({"--serve", run / "export"}, served.path());
    std::smatch match;
    const std::regex address(R"(at (http://127\.0\.0\.1:[0-9]+/) )");
    std::string out;
    ASSERT_TRUE(testsupport::WaitFor([&] {
        out = ReadFile(served / "stdout");
        return std::regex_search(out, match, address);
    })) << ReadFile(served / "stderr");
    const std::string base = match[1];
    // The export's front page leads to the start page in the site's folder.
    std::smatch start;
    const std::string front = ReadFile(run / "export/index.html");
    ASSERT_TRUE(std::regex_search(front, start, std::regex("href=\"([^\"]*/)index\\.html\"")))
        << front;

    const testsupport::ScriptSiteShown shown = ShownScriptSite(browser, base + start[1].str());
    EXPECT_EQ(shown.menuLinks, 20);
    EXPECT_EQ(shown.pages, 20);
    EXPECT_EQ(shown.routes, 5);
    for (const std::string& missed : shown.missed) ADD_FAILURE() << missed;
    browser.Documents({base + "away.html"});
    EXPECT_TRUE(outside.Requests().empty());
    server.Signal(SIGINT);
    EXPECT_EQ(server.Wait().exitCode, 0);
}

}  // namespace

#endif
