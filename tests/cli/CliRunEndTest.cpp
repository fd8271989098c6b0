// SPDX-License-Identifier: MIT
// How a run of trawlix-cli ends when the download cannot make progress.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CliProcess.h"
#include "site/ElemList.h"
#include "site/SiteFile.h"
#include "support/TempDir.h"
#include "support/TestHttpServer.h"

namespace {

using clitest::RunCli;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

TEST(CliRunEnd, ADocumentWithOpenElementsButNoWorkersEnds) {
    TestHttpServer server;
    server.Serve("/a.html", {.body = "<html>a</html>"});
    TempDir run, downloads;
    ElemList list;
    auto element = std::make_unique<sElemList>();
    element->m_Url = server.url("/a.html");
    list.AddTail(std::move(element));
    ASSERT_EQ(WriteSiteFile(run / "site.tlx", server.url("/a.html"), list), "");
    WriteFile(run / "none.ini", "[Setup]\nNumberOfTreads=0\n");

    const auto result = RunCli({"--settings", run / "none.ini", "--folder", downloads.path(),
                                "--quiet", "--open", run / "site.tlx"},
                               run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "Trawlix: 1 known, 0 stored, 0000 KB received\n");
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
