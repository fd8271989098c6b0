// SPDX-License-Identifier: MIT
// A download folder that runs out of room stops the download with a message, the saved
// document records only whole copies, and the next run completes the copy. The disk is filled
// by a preloaded shim; where the test may mount a small file system of its own (an
// unprivileged user namespace) a real one is filled too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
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
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

const std::int64_t kOld = 946684800;  // 1 January 2000

using testsupport::Count;

// A program that runs the CLI in a mount namespace of its own, with script run first by
// /bin/sh ("$0" is folder); empty when this machine allows no such namespace.
std::vector<std::string> InOwnMountNamespace(const std::string& script, const std::string& folder) {
    const std::vector<std::string> unshare = {"/usr/bin/unshare", "--user", "--map-root-user",
                                              "--mount"};
    std::string probe;
    for (const auto& word : unshare) probe += word + " ";
    if (std::system((probe + "/bin/true >/dev/null 2>&1").c_str()) != 0) return {};
    std::vector<std::string> wrapper = unshare;
    wrapper.insert(wrapper.end(), {"/bin/sh", "-c", script + " && exec \"$@\"", folder});
    return wrapper;
}

class DiskFull : public ::testing::Test {
  protected:
    void SetUp() override {
        std::vector<std::string> paths;
        for (int i = 0; i < 40; ++i) {
            const std::string path = "/p" + std::to_string(i) + ".html";
            paths.push_back(path);
            site[path] =
                "<html>" + std::string(8 * 1024, static_cast<char>('a' + i % 26)) + "</html>";
        }
        std::string index = "<html>";
        for (const auto& path : paths) index += "<a href=\"" + path.substr(1) + "\">x</a>\n";
        site["/index.html"] = index + "</html>";
        for (const auto& [path, body] : site)
            server.Serve(path, Response{.body = body, .lastModified = kOld});
        WriteFile(run / "quick.ini", "[Setup]\nDelay=0\nNumberOfTreads=4\n");
    }

    ProcessResult Copy(const std::vector<std::string>& extra,
                       const std::vector<std::string>& environment = {},
                       const std::vector<std::string>& wrapper = {}) {
        std::vector<std::string> args = {"--quiet", "--settings", run / "quick.ini", "--folder",
                                         folder,    "--save",     run / "site.tlx"};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCli(args, run.path(), environment, wrapper);
    }

    // The document of the last run; checkFiles: every copy it records as stored is whole.
    std::size_t StoredInDocument(bool checkFiles) {
        ElemList list;
        std::string start;
        SiteFileCounts counts;
        EXPECT_EQ(ReadSiteFile(run / "site.tlx", start, list, counts), "");
        std::size_t stored = 0;
        for (const auto& element : list) {
            if (!element->m_bLoaded) continue;
            ++stored;
            const std::string path = element->m_Url.substr(server.url("").size());
            SCOPED_TRACE(path);
            EXPECT_EQ(element->m_nSize, static_cast<int>(site.at(path).size()));
            if (checkFiles) {
                EXPECT_TRUE(ReadFile(element->m_LocalPath) == site.at(path));
            }
        }
        return stored;
    }

    void ExpectStoppedWithOneMessage(const ProcessResult& result) {
        EXPECT_EQ(result.exitCode, 3) << result.err;
        EXPECT_EQ(Count(result.err, "trawlix-cli: Cannot write to the download folder " + folder +
                                        ": No space left on device. The download was stopped.\n"),
                  1u)
            << result.err;
        EXPECT_NE(result.out.find("(stopped: disk full)"), std::string::npos) << result.out;
        EXPECT_NE(result.err.find(" of 41 elements could not be fetched ("), std::string::npos)
            << result.err;
    }

    TestHttpServer server;
    std::map<std::string, std::string> site;
    TempDir run;  // output, home, settings and the document: never filled
    TempDir downloads;
    const std::string folder = downloads / "full/";
};

TEST_F(DiskFull, StopsTheDownloadAndTheNextRunCompletesTheCopy) {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    const struct {
        const char* name;
        std::string limit;
    } cases[] = {
        {"space", "TRAWLIX_FULL_BYTES=100000"},
        {"inodes", "TRAWLIX_FULL_FILES=12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(folder);
        server.ClearRequests();
        const ProcessResult full =
            Copy({server.url("/index.html")},
                 {std::string("LD_PRELOAD=") + TRAWLIX_DISK_FULL_SHIM,
                  "TRAWLIX_FULL_FOLDER=" + folder, c.limit,
                  // The shim is loaded before a sanitizer's runtime.
                  "ASAN_OPTIONS=" + asan + (asan.empty() ? "" : ":") + "verify_asan_link_order=0"});
        ExpectStoppedWithOneMessage(full);
        // A failed write leaves nothing behind, not even its temporary file.
        for (const std::string& file : testsupport::ListFiles(folder))
            EXPECT_FALSE(file.ends_with(".part")) << file;
        const std::size_t stored = StoredInDocument(true);
        EXPECT_GT(stored, 0u);
        EXPECT_LT(stored, site.size());

        const ProcessResult repair = Copy({"--open", run / "site.tlx"});
        EXPECT_EQ(repair.exitCode, 0) << repair.err;
        EXPECT_EQ(repair.err, "");
        EXPECT_EQ(StoredInDocument(true), site.size());
    }
}

TEST_F(DiskFull, ARealSmallFileSystemRunsFull) {
    const std::vector<std::string> wrapper = InOwnMountNamespace(
        "mkdir -p \"$0\" && mount -t tmpfs -o size=96k,nr_inodes=64 none \"$0\"", folder);
    if (wrapper.empty()) GTEST_SKIP() << "no user and mount namespace to mount a file system in";
    const ProcessResult result = Copy({server.url("/index.html")}, {}, wrapper);
    ExpectStoppedWithOneMessage(result);
    // The file system went with its namespace: the document is what is left to check.
    const std::size_t stored = StoredInDocument(false);
    EXPECT_GT(stored, 0u);
    EXPECT_LT(stored, site.size());
}

TEST(SaveTarget, IsCheckedBeforeAnythingIsFetched) {
    TestHttpServer server;
    server.Serve("/index.html", {.body = "<html>x</html>"});
    TempDir run, downloads;
    std::filesystem::create_directories(run / "a-folder");
    struct Case {
        std::string save;
        std::string message;
        std::vector<std::string> wrapper;
    };
    std::vector<Case> cases = {
        {run / "missing/site.tlx", "its folder " + run / "missing" + " does not exist", {}},
        {run / "a-folder", "it is a folder", {}},
        {run / "a-folder/", "it is a folder", {}},
    };
    const std::string readOnly = run / "read-only";
    std::vector<std::string> wrapper =
        InOwnMountNamespace("mkdir -p \"$0\" && mount -t tmpfs -o ro none \"$0\"", readOnly);
    if (!wrapper.empty())
        cases.push_back({readOnly + "/site.tlx", "Read-only file system", wrapper});
    else
        std::fprintf(stderr, "no mount namespace: the read-only file system is not tried\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.save);
        const ProcessResult result = RunCli(
            {"--quiet", "--folder", downloads.path(), "--save", c.save, server.url("/index.html")},
            run.path(), {}, c.wrapper);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("trawlix-cli: cannot save the site document as " + c.save + ": " +
                                  c.message),
                  std::string::npos)
            << result.err;
        EXPECT_EQ(result.out, "");
    }
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(testsupport::ListFiles(downloads.path()), std::vector<std::string>{});
}

}  // namespace
