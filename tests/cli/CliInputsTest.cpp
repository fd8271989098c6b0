// SPDX-License-Identifier: MIT
// What trawlix-cli makes of its inputs: settings out of range or unreadable, the area base,
// a relative download folder, and byte counts beyond 32 bits.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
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

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::ListFiles;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

using testsupport::Count;

class CliInputs : public ::testing::Test {
  protected:
    void SetUp() override {
        server.Serve("/docs/index.html",
                     {.body = "<html><a href=\"a.html\">a</a> <img src=\"pic.gif\"></html>"});
        server.Serve("/docs/a.html", {.body = "<html>a</html>"});
        server.Serve("/docs/pic.gif", {.body = "GIF89a", .contentType = "image/gif"});
    }

    std::vector<std::string> Copied() const {
        std::vector<std::string> files;
        for (const auto& file : ListFiles(downloads.path()))
            files.push_back(file.substr(server.host().size() + 1));
        return files;
    }

    TestHttpServer server;
    TempDir run;
    TempDir downloads;
};

TEST_F(CliInputs, SettingsOutOfRangeAreToldOnceAndReplacedByTheirDefaults) {
    const std::string settings =
        "[Setup]\nDelay=0\nNumberOfTreads=2\nFileTypesArea=7\n"
        "InternetArea=-1\nMaxFileKB=-5\n";
    WriteFile(run / "odd.ini", settings);
    const ProcessResult result = RunCli({"--quiet", "--settings", run / "odd.ini", "--folder",
                                         downloads.path(), server.url("/docs/index.html")},
                                        run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    for (const std::string line :
         {"the setting \"InternetArea\" is -1, outside 0 to 2: 0 is used instead",
          "the setting \"FileTypesArea\" is 7, outside 0 to 2: 0 is used instead",
          "the setting \"MaxFileKB\" is -5, outside 0 and up: 2097151 is used instead"}) {
        EXPECT_EQ(Count(result.err, "trawlix-cli: " + line + "\n"), 1u) << result.err;
    }
    // Text only, below the start address, and the page's picture: the defaults.
    EXPECT_EQ(Copied(),
              (std::vector<std::string>{"docs/a.html", "docs/index.html", "docs/pic.gif"}));
    EXPECT_EQ(ReadFile(run / "odd.ini"), settings);
}

TEST_F(CliInputs, ASettingsFileThatCannotBeReadIsToldAndTheDefaultsAreUsed) {
    std::filesystem::create_directories(run / "folder.ini");
    const ProcessResult result = RunCli({"--quiet", "--settings", run / "folder.ini", "--folder",
                                         downloads.path(), server.url("/docs/index.html")},
                                        run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "trawlix-cli: cannot read the settings file " + run / "folder.ini" +
                              ": Is a directory; the defaults are used\n");
    EXPECT_EQ(Copied(),
              (std::vector<std::string>{"docs/a.html", "docs/index.html", "docs/pic.gif"}));
    EXPECT_TRUE(std::filesystem::is_directory(run / "folder.ini"));
}

TEST_F(CliInputs, TheAreaBaseMustBeginTheAddress) {
    TestHttpServer other;
    // An address on another server that holds the start server's address in its path.
    const std::string foreign = other.url("/web/" + server.url("/docs/x.html"));
    other.ServeOthers([](const testsupport::Request&) {
        return testsupport::Response{.body = "<html>elsewhere</html>"};
    });
    server.Serve("/docs/index.html", {.body = "<html><a href=\"" + foreign + "\">f</a></html>"});
    WriteFile(run / "quick.ini", "[Setup]\nDelay=0\nNumberOfTreads=2\n");
    // Area 0 must not take it; area 2 takes it one step away, which ReferDepth 0 forbids.
    for (const char* area : {"0", "2"}) {
        SCOPED_TRACE(area);
        const ProcessResult result =
            RunCli({"--quiet", "--settings", run / "quick.ini", "--folder", downloads.path(),
                    "--area", area, "--depth", "0", server.url("/docs/index.html")},
                   run.path());
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(other.Requests().empty());
    }
}

TEST_F(CliInputs, ARelativeDownloadFolderIsMadeAbsolute) {
    WriteFile(run / "quick.ini", "[Setup]\nDelay=0\nNumberOfTreads=2\nPageRequisites=0\n");
    // The CLI runs in its own output folder: rel/out lies below it.
    const ProcessResult result =
        RunCli({"--quiet", "--settings", run / "quick.ini", "--folder", "rel/out", "--save",
                run / "site.tlx", server.url("/docs/index.html")},
               run.path(), {}, {"/usr/bin/env", "-C", run.path()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ElemList list;
    std::string start;
    SiteFileCounts counts;
    ASSERT_EQ(ReadSiteFile(run / "site.tlx", start, list, counts), "");
    ASSERT_EQ(list.size(), 2u);
    for (const auto& element : list) {
        EXPECT_EQ(element->m_LocalPath.rfind(run / "rel/out/" + server.host() + "/docs/", 0), 0u)
            << element->m_LocalPath;
        EXPECT_EQ(ReadFile(element->m_LocalPath).rfind("<html>", 0), 0u);
    }
}

TEST_F(CliInputs, StoredCopiesPastTwoGigabytesAreNotCountedAsReceived) {
    ElemList list;
    const std::int32_t sizes[] = {std::numeric_limits<std::int32_t>::max(), 1 << 30};
    for (std::int32_t size : sizes) {
        auto element = std::make_unique<sElemList>();
        element->m_Url = server.url("/docs/" + std::to_string(size));
        // The one worker re-checks it and hears that it is unchanged.
        server.Serve("/docs/" + std::to_string(size), {.status = 304});
        element->m_bLoaded = 1;
        element->m_nSize = size;
        list.AddTail(std::move(element));
    }
    ASSERT_EQ(WriteSiteFile(run / "big.tlx", server.url("/docs/"), list), "");
    WriteFile(run / "none.ini", "[Setup]\nNumberOfTreads=0\n");
    const ProcessResult result = RunCli({"--quiet", "--settings", run / "none.ini", "--folder",
                                         downloads.path(), "--open", run / "big.tlx"},
                                        run.path());
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // 3,221,225,471 bytes are stored, none of them came over the network in this run.
    EXPECT_EQ(result.out,
              "Trawlix: 2 known, 2 stored, 0000 KB received\n"
              "0 new, 0 changed, 2 unchanged, 0 gone, 0 failed\n");
}

}  // namespace
