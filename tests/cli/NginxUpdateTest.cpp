// SPDX-License-Identifier: MIT
// Updates and compressed copies with the real trawlix-cli against a real nginx that the test
// starts: what the re-checks send must get 304 from it, whatever the day of the month and
// whether it compares dates exactly or not.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "CliProcess.h"
#include "engine/ElemList.h"
#include "site/SiteFile.h"
#include "support/NginxServer.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"

namespace {

using clitest::ProcessResult;
using clitest::RunCli;
using testsupport::NginxServer;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

constexpr std::int64_t kFilesDated = 1796083200;  // 1 December 2026, the site's files
const char* const kPages[] = {"/index.html", "/a.html", "/b.html"};

std::string PageText(const std::string& name) {
    std::string text = "<html><head><title>" + name + "</title></head><body>\n";
    if (name == "/index.html") text += "<a href=\"a.html\">a</a> <a href=\"b.html\">b</a>\n";
    for (int i = 0; i < 400; ++i)
        text += "<p>Paragraph " + std::to_string(i) + " of " + name + "</p>\n";
    return text + "</body></html>\n";
}

std::vector<int> Statuses(const NginxServer& nginx) {
    std::vector<int> statuses;
    for (const auto& answer : nginx.Answers()) statuses.push_back(answer.status);
    return statuses;
}

class NginxUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!NginxServer::Available()) GTEST_SKIP() << "nginx is not installed: skipped";
        for (const char* page : kPages) {
            WriteFile(site / page, PageText(page));
            const timespec times[2] = {{kFilesDated, 0}, {kFilesDated, 0}};
            ::utimensat(AT_FDCWD, (site / page).c_str(), times, 0);
        }
    }

    std::unique_ptr<NginxServer> Start(NginxServer::Options options) {
        auto nginx = std::make_unique<NginxServer>(site.path(), work.path(), options);
        EXPECT_TRUE(nginx->Running()) << nginx->Error();
        return nginx;
    }

    std::string Stored(const NginxServer& nginx, const std::string& page) const {
        const std::string url = nginx.url("");
        return folder / (url.substr(7) + page);
    }

    ProcessResult Cli(std::vector<std::string> args) {
        // The server's log is compared with the pages alone: no robots.txt request among them.
        args.insert(args.begin(),
                    {"--quiet", "--folder", folder.path(), "--threads", "2", "--no-robots"});
        return RunCli(args, run.path());
    }

    TempDir site, work, folder, run;
    const std::string tlx = run / "site.tlx";
};

TEST_F(NginxUpdate, ReChecksOfStoredTimesGet304OnEveryDayOfTheMonth) {
    const auto nginx = Start({.ifModifiedSince = "before"});
    if (!nginx->Running()) return;
    const struct {
        const char* day;
        std::int64_t stored;
    } cases[] = {
        {"2 January", 1798899366},   // Sat, 02 Jan 2027 14:16:06 GMT
        {"9 January", 1799504166},   // Sat, 09 Jan 2027 14:16:06 GMT
        {"12 January", 1799763366},  // Tue, 12 Jan 2027 14:16:06 GMT
    };
    for (const auto& c : cases) {
        // A document without validators: its copies are checked by their stored times.
        ElemList list;
        for (const char* page : kPages) {
            auto element = std::make_unique<sElemList>();
            element->m_Url = nginx->url(page);
            element->m_LocalPath = Stored(*nginx, page);
            element->m_Time = c.stored;
            element->m_bLoaded = 1;
            WriteFile(element->m_LocalPath, PageText(page));
            list.AddTail(std::move(element));
        }
        ASSERT_EQ(WriteSiteFile(tlx, nginx->url("/index.html"), list), "");
        const std::size_t before = nginx->Answers().size();
        const ProcessResult result = Cli({"--open", tlx});
        EXPECT_EQ(result.exitCode, 0) << c.day << ": " << result.err;
        const std::vector<int> statuses = Statuses(*nginx);
        EXPECT_EQ(std::vector<int>(statuses.begin() + static_cast<long>(before), statuses.end()),
                  std::vector<int>(3, 304))
            << c.day;
        EXPECT_TRUE(result.out.find("0 new, 0 changed, 3 unchanged, 0 gone, 0 failed") !=
                    std::string::npos)
            << result.out;
    }
}

TEST_F(NginxUpdate, AServerThatComparesDatesExactlyAnswers304ToItsOwnValidators) {
    const auto nginx = Start({});  // if_modified_since exact
    if (!nginx->Running()) return;
    ProcessResult result = Cli({"--save", tlx, nginx->url("/index.html")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_EQ(Statuses(*nginx), std::vector<int>(3, 200));

    result = Cli({"--open", tlx, "--save", tlx});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<int> statuses = Statuses(*nginx);
    EXPECT_EQ(std::vector<int>(statuses.begin() + 3, statuses.end()), std::vector<int>(3, 304));

    // The stored time alone never matches the file's date: every page comes again.
    std::remove((tlx + ".validators").c_str());
    result = Cli({"--open", tlx});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    statuses = Statuses(*nginx);
    EXPECT_EQ(std::vector<int>(statuses.begin() + 6, statuses.end()), std::vector<int>(3, 200));
}

TEST_F(NginxUpdate, GzipMovesFewerBytesAndStoresTheSameFiles) {
    WriteFile(run / "plain.ini", "[Setup]\nCompression=0\n");
    const auto nginx = Start({.gzip = true});
    if (!nginx->Running()) return;
    long sizes = 0;
    for (const char* page : kPages) sizes += static_cast<long>(PageText(page).size());
    for (const bool compressed : {true, false}) {
        TempDir into;
        const std::size_t before = nginx->Answers().size();
        std::vector<std::string> args = {"--quiet", "--folder", into.path(), "--no-robots",
                                         nginx->url("/index.html")};
        if (!compressed) args.insert(args.begin(), {"--settings", run / "plain.ini"});
        const ProcessResult result = RunCli(args, run.path());
        ASSERT_EQ(result.exitCode, 0) << result.err;
        long sent = 0;
        const auto answers = nginx->Answers();
        for (std::size_t i = before; i < answers.size(); ++i) sent += answers[i].bytes;
        if (compressed)
            EXPECT_LT(sent * 2, sizes);
        else
            EXPECT_EQ(sent, sizes);
        const std::string host = nginx->url("").substr(7);
        for (const char* page : kPages)
            EXPECT_EQ(ReadFile(into / (host + page)), PageText(page)) << page;
    }
}

}  // namespace
