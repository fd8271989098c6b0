// SPDX-License-Identifier: MIT
// A copy is recorded as stored only when it is whole, every failure is told, and the next run
// (--open) repairs what the first could not store: the real trawlix-cli against servers on
// 127.0.0.1.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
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

namespace fs = std::filesystem;
using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::Hostile;
using testsupport::ReadFile;
using testsupport::Response;
using testsupport::TempDir;
using testsupport::TestHttpServer;
using testsupport::WriteFile;

const std::int64_t kOld = 946684800;  // 1 January 2000

Response Page(const std::string& body) {
    return {.body = body, .lastModified = kOld};
}

using testsupport::Contains;

// A body whose every prefix differs from the whole.
std::string Body(std::size_t size, char fill) {
    std::string body(size, fill);
    body.back() = '!';
    return body;
}

std::string Links(const std::vector<std::string>& paths) {
    std::string page = "<html>";
    for (const auto& path : paths) page += "<a href=\"" + path.substr(1) + "\">x</a>\n";
    return page + "</html>";
}

struct Document {
    std::string error;
    std::map<std::string, const sElemList*> byPath;  // by the address's path
    ElemList list;
};

class WholeCopy : public ::testing::Test {
  protected:
    void SetUp() override { WriteFile(run / "quick.ini", "[Setup]\nDelay=0\nNumberOfTreads=4\n"); }

    ProcessResult Cli(std::vector<std::string> args, const std::string& ini = "quick.ini",
                      const std::vector<std::string>& environment = {}) {
        args.insert(args.begin(), {"--quiet", "--types", "2", "--settings", run / ini});
        return RunCli(args, run.path(), environment);
    }

    void Read(Document& doc, const TestHttpServer& on) const {
        std::string start;
        SiteFileCounts counts;
        doc.error = ReadSiteFile(run / "site.tlx", start, doc.list, counts);
        for (const auto& element : doc.list)
            doc.byPath[element->m_Url.substr(on.url("").size())] = element.get();
    }

    // Every element the document records as stored has its whole body on disk.
    void ExpectStoredAreWhole(const Document& doc, const std::map<std::string, std::string>& site) {
        for (const auto& [path, element] : doc.byPath) {
            if (!element->m_bLoaded) continue;
            SCOPED_TRACE(path);
            ASSERT_TRUE(site.count(path));
            EXPECT_EQ(element->m_nSize, static_cast<int>(site.at(path).size()));
            EXPECT_TRUE(ReadFile(element->m_LocalPath) == site.at(path));
        }
    }

    TempDir run;        // the program's output, home, settings and documents
    TempDir downloads;  // the download folder
};

TEST_F(WholeCopy, CutAnswersAreNotStoredAndTheNextRunFetchesThemWhole) {
    const std::string whole = Body(200 * 1024, 'w');
    std::string chunkedCut = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    chunkedCut += "400\r\n" + whole.substr(0, 1024) + "\r\n400\r\n" + whole.substr(0, 100);
    WriteFile(run / "limits.ini",
              "[Setup]\nDelay=0\nNumberOfTreads=2\nMaxFileKB=64\nTransferTimeOut=1\n");
    struct Case {
        const char* name;
        Response cut;
        const char* ini;
    } cases[] = {
        {"Content-Length, then closed",
         {.body = whole, .hostile = Hostile::CloseMidBody, .cutAt = 60 * 1024},
         "quick.ini"},
        {"no Content-Length, then reset",
         {.body = whole, .hostile = Hostile::ResetMidBody, .cutAt = 60 * 1024},
         "quick.ini"},
        {"chunked, cut inside a chunk", {.body = chunkedCut, .hostile = Hostile::Raw}, "quick.ini"},
        {"cut at MaxFileKB", Page(whole), "limits.ini"},
        {"cut at TransferTimeOut",
         {.body = whole,
          .hostile = Hostile::Trickle,
          .trickleInterval = std::chrono::milliseconds(50)},
         "limits.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHttpServer server;
        server.Serve("/index.html", Page(Links({"/big.bin"})));
        server.Serve("/big.bin", c.cut);
        fs::remove_all(downloads.path());
        const std::string copy = downloads / (server.host() + "/big.bin");

        ProcessResult first = Cli(
            {"--folder", downloads.path(), "--save", run / "site.tlx", server.url("/index.html")},
            c.ini);
        EXPECT_EQ(first.exitCode, 3) << first.err;
        EXPECT_TRUE(Contains(first.err,
                             "1 of 2 elements could not be fetched (1 failed on the "
                             "network)"))
            << first.err;
        EXPECT_TRUE(Contains(first.out, "1 known, 1 stored")) << first.out;
        Document cutDoc;
        Read(cutDoc, server);
        ASSERT_EQ(cutDoc.error, "");
        ASSERT_TRUE(cutDoc.byPath.count("/big.bin"));
        EXPECT_EQ(cutDoc.byPath["/big.bin"]->m_bLoaded, 0);
        EXPECT_EQ(cutDoc.byPath["/big.bin"]->m_nSize, 0);
        // What came is kept under the name, never taken for the whole.
        const std::string kept = ReadFile(copy);
        EXPECT_LT(kept.size(), whole.size());
        EXPECT_EQ(kept, whole.substr(0, kept.size()));

        server.Serve("/big.bin", Page(whole));
        server.ClearRequests();
        ProcessResult second = Cli(
            {"--folder", downloads.path(), "--open", run / "site.tlx", "--save", run / "site.tlx"});
        EXPECT_EQ(second.exitCode, 0) << second.err;
        EXPECT_EQ(second.err, "");
        const auto refetched = server.RequestsFor("/big.bin");
        ASSERT_EQ(refetched.size(), 1u);
        EXPECT_FALSE(refetched[0].HasHeader("If-Modified-Since"));
        EXPECT_TRUE(ReadFile(copy) == whole);
        Document repaired;
        Read(repaired, server);
        EXPECT_EQ(repaired.byPath["/big.bin"]->m_bLoaded, 1);
        ExpectStoredAreWhole(repaired, {{"/index.html", Links({"/big.bin"})}, {"/big.bin", whole}});
    }
}

TEST_F(WholeCopy, ARecheckWhoseNewBodyBreaksOffKeepsTheOldCopyAndAsksAgain) {
    TestHttpServer server;
    const std::string old = Body(50 * 1024, 'o');
    const std::string fresh = Body(80 * 1024, 'n');
    server.Serve("/index.html", Page(Links({"/page.html"})));
    server.Serve("/page.html", Page(old));
    const std::vector<std::string> args = {"--folder",       downloads.path(), "--open",
                                           run / "site.tlx", "--save",         run / "site.tlx"};
    ASSERT_EQ(
        Cli({"--folder", downloads.path(), "--save", run / "site.tlx", server.url("/index.html")})
            .exitCode,
        0);
    const std::string copy = downloads / (server.host() + "/page.html");

    // Changed on the server, and the new version breaks off.
    const std::int64_t changed = std::time(nullptr) + 86400;
    server.Serve("/page.html", {.body = fresh,
                                .lastModified = changed,
                                .hostile = Hostile::CloseMidBody,
                                .cutAt = 20 * 1024});
    const ProcessResult broken = Cli(args);
    EXPECT_EQ(broken.exitCode, 3) << broken.err;
    EXPECT_TRUE(ReadFile(copy) == old);
    Document doc;
    Read(doc, server);
    EXPECT_EQ(doc.byPath["/page.html"]->m_bLoaded, 1);
    ExpectStoredAreWhole(doc, {{"/index.html", Links({"/page.html"})}, {"/page.html", old}});

    server.Serve("/page.html", {.body = fresh, .lastModified = changed});
    EXPECT_EQ(Cli(args).exitCode, 0);
    EXPECT_TRUE(ReadFile(copy) == fresh);
}

TEST_F(WholeCopy, AServerThatStopsMidCopyIsToldAndTheCopyRepairedWhenItIsBack) {
    std::map<std::string, std::string> site;
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back("/p" + std::to_string(i) + ".html");
        site[paths.back()] = Body(8 * 1024, static_cast<char>('a' + i % 26));
    }
    site["/index.html"] = Links(paths);
    auto serveAll = [&](TestHttpServer& server) {
        for (const auto& [path, body] : site) server.Serve(path, Page(body));
    };

    auto server = std::make_unique<TestHttpServer>(
        TestHttpServer::Options{.delay = std::chrono::milliseconds(40)});
    const int port = server->port();
    serveAll(*server);
    clitest::CliProcess copy(
        {"--quiet", "--types", "2", "--settings", run / "quick.ini", "--folder", downloads.path(),
         "--save", run / "site.tlx", server->url("/index.html")},
        run.path());
    ASSERT_TRUE(server->WaitForRequests(8));
    server.reset();  // gone mid-copy: what is in flight breaks off, the rest is refused
    const ProcessResult result = copy.Wait();
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_TRUE(Contains(result.err, "of 41 elements could not be fetched (")) << result.err;
    EXPECT_TRUE(Contains(result.err, "failed on the network)")) << result.err;

    TestHttpServer back(TestHttpServer::Options{.port = port});
    serveAll(back);
    Document broken;
    Read(broken, back);
    ASSERT_EQ(broken.error, "");
    ExpectStoredAreWhole(broken, site);
    std::size_t missing = 0;
    for (const auto& [path, element] : broken.byPath) missing += element->m_bLoaded ? 0 : 1;
    EXPECT_GT(missing, 0u);

    const ProcessResult repair =
        Cli({"--folder", downloads.path(), "--open", run / "site.tlx", "--save", run / "site.tlx"});
    EXPECT_EQ(repair.exitCode, 0) << repair.err;
    Document repaired;
    Read(repaired, back);
    EXPECT_EQ(repaired.byPath.size(), site.size());
    for (const auto& [path, element] : repaired.byPath) EXPECT_EQ(element->m_bLoaded, 1) << path;
    ExpectStoredAreWhole(repaired, site);
    for (const auto& [path, element] : broken.byPath) {
        const auto requests = back.RequestsFor(path);
        ASSERT_EQ(requests.size(), 1u) << path;
        // What the broken run did not store is fetched afresh, what it stored re-checked.
        EXPECT_EQ(requests[0].HasHeader("If-Modified-Since"), element->m_bLoaded != 0) << path;
    }
}

TEST_F(WholeCopy, TwoCopiesIntoOneFolderEachRecordWhatTheyStored) {
    TestHttpServer server(TestHttpServer::Options{.delay = std::chrono::milliseconds(5)});
    std::map<std::string, std::string> site;
    std::vector<std::string> paths;
    for (int i = 0; i < 20; ++i) {
        paths.push_back("/p" + std::to_string(i) + ".html");
        site[paths.back()] = Body(19 * 1024, static_cast<char>('a' + i));
    }
    site["/index.html"] = Links(paths);
    for (const auto& [path, body] : site) server.Serve(path, Page(body));

    // The first round finds an empty folder, the later ones the files of the earlier copies.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::unique_ptr<clitest::CliProcess>> copies;
        for (const char* name : {"one.tlx", "two.tlx"}) {
            fs::create_directories(run / name + "-out");
            copies.push_back(std::make_unique<clitest::CliProcess>(
                std::vector<std::string>{"--quiet", "--types", "2", "--settings", run / "quick.ini",
                                         "--folder", downloads.path(), "--save", run / name,
                                         server.url("/index.html")},
                run / name + "-out/"));
        }
        for (auto& copy : copies) EXPECT_EQ(copy->Wait().exitCode, 0);
        for (const char* name : {"one.tlx", "two.tlx"}) {
            SCOPED_TRACE(name);
            fs::rename(run / name, run / "site.tlx");
            Document doc;
            Read(doc, server);
            ASSERT_EQ(doc.error, "");
            EXPECT_EQ(doc.byPath.size(), site.size());
            for (const auto& [path, element] : doc.byPath) EXPECT_EQ(element->m_bLoaded, 1) << path;
            ExpectStoredAreWhole(doc, site);
        }
    }
}

}  // namespace
