// SPDX-License-Identifier: MIT
// Stopping trawlix-cli with signals, and the temporary files of transfers it or another copy
// left in the download folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"
#include "support/TextSearch.h"
#include "support/WaitFor.h"

namespace {

using clitest::CliProcess;
using clitest::ProcessResult;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WaitFor;
using testsupport::WriteFile;

using testsupport::Contains;

std::vector<std::string> PartFilesIn(const std::string& folder) {
    std::vector<std::string> parts;
    for (const std::string& file : ListFiles(folder))
        if (file.ends_with(".part")) parts.push_back(file);
    return parts;
}

// The id of a process that has ended: a child that exits at once, reaped.
pid_t EndedProcess() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

class StopAndLeftovers : public ::testing::Test {
  protected:
    void SetUp() override {
        Response slow;
        slow.body = std::string(400, 's');
        slow.contentType = "application/octet-stream";
        slow.hostile = testsupport::Hostile::Trickle;
        slow.trickleInterval = std::chrono::milliseconds(50);
        server.Serve("/slow1.bin", slow);
        server.Serve("/slow2.bin", slow);
        server.Serve(
            "/index.html",
            {.body = "<html><a href=\"slow1.bin\">1</a><a href=\"slow2.bin\">2</a></html>"});
    }

    TestHttpServer server;
    TempDir run;
    TempDir folder;
};

// Run with named temporary files (as on a file system without unnamed ones), whose names a
// quick exit must remove, and with unnamed ones, which leave nothing to remove.
class StopAndLeftoversByKind : public StopAndLeftovers,
                               public ::testing::WithParamInterface<bool> {};

TEST_P(StopAndLeftoversByKind, FirstSignalIsAnnouncedSecondAbandonsAndLeavesNoPartFiles) {
    const bool named = GetParam();
    // The requests waited for are the pages': no robots.txt among them.
    CliProcess cli({"--quiet", "--folder", folder.path(), "--types", "2", "--threads", "3",
                    "--no-robots", server.url("/index.html")},
                   run.path(), false,
                   {named ? "TRAWLIX_TEMP_FILES=named" : "TRAWLIX_TEMP_FILES=unnamed"});
    ASSERT_TRUE(server.WaitForRequests(3, std::chrono::seconds(20)));
    const std::size_t parts = named ? 2 : 0;
    ASSERT_TRUE(WaitFor([&] {
        return ListFiles(folder.path()).size() == 1 + parts &&
               PartFilesIn(folder.path()).size() == parts;
    })) << ListFiles(folder.path()).size();

    cli.Signal(SIGINT);
    // Said while the workers are still in their transfers, --quiet or not.
    EXPECT_TRUE(WaitFor([&] {
        return Contains(ReadFile(run / "stderr"),
                        "Stopping: waiting for 2 workers to finish their elements (Ctrl+C again "
                        "to abandon them)\n");
    })) << ReadFile(run / "stderr");
    EXPECT_EQ(PartFilesIn(folder.path()).size(), parts);

    cli.Signal(SIGINT);
    const ProcessResult result = cli.Wait();
    EXPECT_EQ(result.exitCode, 130) << result.err;
    EXPECT_TRUE(Contains(result.err, "stopped without waiting")) << result.err;
    EXPECT_EQ(ListFiles(folder.path()), std::vector<std::string>{server.host() + "/index.html"});
}

INSTANTIATE_TEST_SUITE_P(TemporaryFiles, StopAndLeftoversByKind, ::testing::Bool(),
                         [](const auto& row) { return row.param ? "Named" : "Unnamed"; });

TEST_F(StopAndLeftovers, RunRemovesPartFilesOfEndedProcessesOnlyInTheFoldersItWrites) {
    server.Serve("/index.html", {.body = "<html>x</html>"});
    const std::string host = folder / (server.host() + "/");
    const std::string other = folder / "elsewhere/";
    const std::string dead = ".trawlix-" + std::to_string(EndedProcess()) + "-7.part";
    // This test process stands for a copy still running in the same folder.
    const std::string live = ".trawlix-" + std::to_string(::getpid()) + "-3.part";
    for (const std::string& name : {dead, live, std::string(".trawlix-x-1.part")}) {
        WriteFile(host + name, "half");
        WriteFile(other + name, "half");
    }

    const ProcessResult result = clitest::RunCli(
        {"--quiet", "--folder", folder.path(), server.url("/index.html")}, run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string hostDir = server.host() + "/";
    std::vector<std::string> expected = {"elsewhere/" + dead,           "elsewhere/" + live,
                                         "elsewhere/.trawlix-x-1.part", hostDir + live,
                                         hostDir + ".trawlix-x-1.part", hostDir + "index.html"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ListFiles(folder.path()), expected);
}

}  // namespace
