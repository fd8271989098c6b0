// SPDX-License-Identifier: MIT
// What the message pane says of rendering during a site download: the pages in the renderer,
// why rendering stopped, and at the end how many addresses only the scripts named. The
// renderer is a stand-in, a shell program that speaks the line protocol, so that no browser
// engine runs in the test and the test decides how long a page stays in it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "site/CVandorDoc.h"
#include "site/Settings.h"
#include "support/Gate.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "views/CStatusBarEx.h"
#include "views/SiteDocument.h"

namespace {

using testsupport::Response;

Response Page(const std::string& body) {
    return Response{.body = "<html>" + body + "</html>"};
}

class RenderingStatus : public guitest::AppFixture {
  protected:
    // body answers each LOAD line, with $id and $address set.
    void StartWithRenderer(const std::string& body) {
        const std::string program = dir / "render.sh";
        testsupport::WriteFile(program,
                               "#!/bin/sh\necho 'READY 4'\n"
                               "while read -r verb id mode seconds address; do\n"
                               "  [ \"$verb\" = QUIT ] && exit 0\n"
                               "  [ \"$verb\" = LOAD ] || continue\n" +
                                   body + "\ndone\n");
        ::chmod(program.c_str(), 0755);
        ::setenv("TRAWLIX_RENDER", program.c_str(), 1);
        WriteSetupInt(setting::RenderScripts.key, 1);
        // As root (CI) the real renderer would have no sandbox; the setting is asked for all
        // the same.
        WriteSetupInt(setting::RenderWithoutSandbox.key, 1);
        ASSERT_TRUE(Start());
        Frame()->SetAddressText(server.url("/index.html"));
        Trigger(res::ID_SITE_DOWNLOAD);
    }
    void TearDown() override {
        gate.Open();
        AppFixture::TearDown();
        ::unsetenv("TRAWLIX_RENDER");
    }
    QString Pane() const { return Frame()->StatusBar()->GetPaneText(0); }
    bool Running() const { return ActiveDocument()->Doc().IsRunning(); }

    testsupport::TestHttpServer server;
    testsupport::Gate gate;
};

TEST_F(RenderingStatus, ShowsThePagesInTheRendererThenWhatOnlyTheScriptsFound) {
    server.Serve("/index.html", Page("<p>index</p>"));
    server.Serve("/hidden.html", Page("<p>hidden</p>"));
    // The start page stays in the renderer until the file "go" appears; its script then
    // names a page the markup does not.
    StartWithRenderer(
        "case $address in */index.html)\n"
        "  i=0; while [ ! -e " +
        dir / "go" +
        " ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
        "  echo \"FOUND $id link ${address%/*}/hidden.html\" ;;\n"
        "esac\n"
        "echo \"DONE $id quiet\"");
    EXPECT_TRUE(guitest::WaitUntil([&] { return Pane() == "Rendering 1 page"; }))
        << Pane().toStdString();
    EXPECT_TRUE(Running());
    testsupport::WriteFile(dir / "go", "");
    ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(); }));
    EXPECT_EQ(Pane(), "2 stored, 1 address found by running scripts");
}

TEST_F(RenderingStatus, SaysWhyRenderingStoppedWhileTheCopyGoesOn) {
    // The copy is held in slow.html, so that the stop is seen before its end.
    server.Serve("/index.html", Page("<a href=\"slow.html\">slow</a>"));
    server.ServeWith("/slow.html", [this](const testsupport::Request&) {
        gate.opened.wait();
        return Page("<p>slow</p>");
    });
    StartWithRenderer("exit 1");
    EXPECT_TRUE(guitest::WaitUntil([&] {
        return Pane() == QString::fromStdString(
                             "Rendering stopped: the renderer ended twice "
                             "while rendering " +
                             server.url("/index.html") + "; the copy goes on without it");
    })) << Pane().toStdString();
    EXPECT_TRUE(Running());
    gate.Open();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !Running(); }));
    // The end says it again: the pane's earlier text is gone by then.
    EXPECT_EQ(Pane(),
              QString::fromStdString("2 stored, 0 addresses found by running scripts. "
                                     "Rendering stopped: the renderer ended twice "
                                     "while rendering " +
                                     server.url("/index.html") + "; the copy goes on without it"));
}

}  // namespace
