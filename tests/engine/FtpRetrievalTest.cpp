// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "engine/DownloadEvents.h"
#include "engine/FtpConnection.h"
#include "engine/FtpFile.h"
#include "engine/FtpFileFind.h"
#include "engine/Globals.h"
#include "engine/HttpDate.h"
#include "engine/InternetErrors.h"
#include "engine/MyParser.h"
#include "engine/MySession.h"
#include "engine/UrlUtils.h"
#include "support/RefusingPort.h"
#include "support/StatusLog.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestFtpServer.h"

using testsupport::FtpListing;
using testsupport::ReadFile;
using testsupport::StatusLog;
using testsupport::TempDir;
using testsupport::TestFtpServer;
using testsupport::WriteFile;

namespace {

// Runs a worker's FTP fetches against a local server and checks the stored files, the byte
// counter, the commands the server saw and the progress events. The fixture sets the session
// globals, fills the served directory, connects the parser to recording objects and opens the
// session that the fetches depend on. A fetch first uses the worker's own active connection;
// directory pages and failed attempts go through the session with the whole address. The globals
// belong to the whole process, so they are set before OpenSession and returned to zero at the end.
constexpr int kWorker = 5;
// Midnight UTC at the start of that day; the recheck cases move a few seconds around it.
constexpr std::int64_t k1Jun2020 = 1590969600;

// The thread events, each with the worker's activity at the moment it was sent.
class ProgressLog : public DownloadEvents {
  public:
    void ThreadRange(int worker, int range) override {
        Add("range " + std::to_string(worker) + " " + std::to_string(range));
    }
    void ThreadReset(int worker) override { Add("reset " + std::to_string(worker)); }
    // Steps are counted instead of logged, so the log stays the same length whatever the file
    // size. The set of activities shows whether every step came in the same state.
    void ThreadStep(int) override {
        ++steps;
        stepActivity.insert(ThreadActivity[kWorker].load());
        // Lets a test act in the middle of a transfer, between two blocks.
        if (onStep) onStep();
    }
    void ThreadText(int worker, const std::string& text) override {
        Add("text " + std::to_string(worker) + " " + text);
    }
    void Add(std::string line) {
        // The activity is read when the event arrives, so a line such as "range 5 2 @1" pins both
        // the order of events and the state behind them.
        log.push_back(line + " @" + std::to_string(ThreadActivity[kWorker].load()));
    }
    std::vector<std::string> log;
    int steps = 0;
    std::set<int> stepActivity;
    std::function<void()> onStep;
};

// Since 7 is odd, each run of 256 bytes holds every byte value once, line ends and zero included,
// so a text-mode transfer would damage it. The i / 256 term shifts each run by one: byte 0 is 0
// and byte 256 is 1. A lost, repeated or swapped run therefore shows.
std::string Bytes(std::size_t count) {
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i) bytes += static_cast<char>((i * 7 + i / 256) % 256);
    return bytes;
}

// The file clock may count from another epoch than Unix time, so the seconds go through from_sys
// and not straight into the file time.
void SetTime(const std::string& path, std::int64_t time) {
    std::filesystem::last_write_time(path,
                                     std::filesystem::file_time_type::clock::from_sys(
                                         std::chrono::sys_seconds(std::chrono::seconds(time))));
}

// Sorted, because the server may list a directory in whatever order the file system gives.
std::vector<std::string> Links(const std::string& page) {
    std::vector<std::string> links;
    const std::regex link("<a href=\"([^\"]*)\">");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), link);
         it != std::sregex_iterator(); ++it) {
        links.push_back((*it)[1]);
    }
    std::sort(links.begin(), links.end());
    return links;
}

class FtpRetrievalTest : public ::testing::Test {
  protected:
    FtpRetrievalTest() {
        SessionTimeOut = 1000;
        SessionDelay = 0;
        SessionRetries = 1;
        std::filesystem::create_directories(root / "pub/sub");
        WriteFile(root / "pub/file.zip", Bytes(10000));
        WriteFile(root / "pub/a.txt", "text\r\nlines\n");
        WriteFile(root / "pub/sub/b.txt", "b");
        // The slot of ThreadActivity that ProgressLog reads and the worker number in the events
        // have to agree, so both use kWorker.
        parser.m_Index = kWorker;
        parser.m_pProgress = &progress;
        parser.m_pStatus = &status;
        parser.m_pBytes = &bytes;
        EXPECT_EQ(parser.OpenSession(), 1);
    }
    ~FtpRetrievalTest() override {
        // Closes the connections while the objects that receive status and progress still exist.
        parser.CloseAll();
        SessionTimeOut = 0;
        SessionRetries = 0;
    }

    std::vector<std::string> Commands(const TestFtpServer& server) const {
        return server.Commands();
    }
    // Compares the whole command line, argument included.
    bool Sent(const TestFtpServer& server, const std::string& command) const {
        const auto commands = server.Commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
    std::string Text(const std::string& address) const {
        return "text " + std::to_string(kWorker) + " " + address;
    }
    std::string Range(int range, int activity) const {
        return "range " + std::to_string(kWorker) + " " + std::to_string(range) + " @" +
               std::to_string(activity);
    }
    std::string Reset(int activity) const {
        return "reset " + std::to_string(kWorker) + " @" + std::to_string(activity);
    }

    TempDir root;  // what the server serves
    TempDir dir;   // the local side
    ProgressLog progress;
    StatusLog status;
    std::atomic<std::int64_t> bytes{0};
    // Declared last and so destroyed first, because it holds pointers to the progress, status and
    // byte members above.
    MyParser parser;
};

TEST_F(FtpRetrievalTest, FileComesInBlocksOverAFreshActiveConnection) {
    TestFtpServer server(root.path());
    const std::string address = server.url("/pub/file.zip");
    parser.FtpGet(address, dir / "file.zip");

    EXPECT_EQ(ReadFile(dir / "file.zip"), Bytes(10000));
    EXPECT_EQ(bytes.load(), 10000);
    EXPECT_EQ(progress.steps, 3);  // 4095, 4095 and 1810 bytes
    EXPECT_EQ(progress.stepActivity, std::set<int>{2});
    // The range is announced at activity 1, the blocks arrive at 2 and the reset is sent before
    // the activity drops to 0. The range is 2 although three steps follow: 10000 / 4095 rounded
    // down.
    EXPECT_EQ(progress.log,
              (std::vector<std::string>{Text(address) + " @0", Range(2, 1), Reset(2)}));
    EXPECT_EQ(ThreadActivity[kWorker].load(), 0);

    const std::vector<std::string> commands = server.Commands();
    EXPECT_EQ(server.CountCommands("USER"), 1u);
    EXPECT_EQ(commands.front(), "USER anonymous");
    // The worker's connection is active only, so the file must come without a single passive
    // command.
    EXPECT_EQ(server.CountCommands("PASV") + server.CountCommands("EPSV"), 0u);
    EXPECT_EQ(server.CountCommands("EPRT") + server.CountCommands("PORT"), 1u);
    EXPECT_TRUE(Sent(server, "SIZE /pub/file.zip"));
    EXPECT_TRUE(Sent(server, "MDTM /pub/file.zip"));
    const auto retr = std::find(commands.begin(), commands.end(), "RETR /pub/file.zip");
    ASSERT_NE(retr, commands.end());
    // The search stops at RETR and returns that position when nothing is found, so this demands
    // that binary mode was set before the transfer and not merely at some time.
    EXPECT_NE(std::find(commands.begin(), retr, "TYPE I"), retr);
}

// Two files from the same server still make two logins: the connection of one fetch is not kept
// for the next.
TEST_F(FtpRetrievalTest, EachElementGetsItsOwnLogin) {
    TestFtpServer server(root.path());
    parser.FtpGet(server.url("/pub/a.txt"), dir / "a.txt");
    parser.FtpGet(server.url("/pub/sub/b.txt"), dir / "b.txt");
    EXPECT_EQ(ReadFile(dir / "a.txt"), "text\r\nlines\n");
    EXPECT_EQ(ReadFile(dir / "b.txt"), "b");
    EXPECT_EQ(server.CountCommands("USER"), 2u);
    EXPECT_EQ(server.CountCommands("RETR"), 2u);
}

TEST_F(FtpRetrievalTest, DirectoryBecomesAPageLinkingEachEntry) {
    WriteFile(root / "pub/my file.zip", "z");
    WriteFile(root / "pub/x&<y>.txt", "x");
    WriteFile(root / "pub/100%.txt", "p");
    // Both listing formats must lead to the same page. Each round has a server of its own, so the
    // command counts start at zero.
    for (const FtpListing listing : {FtpListing::Unix, FtpListing::Dos}) {
        TestFtpServer server(root.path(), listing);
        const std::string page = dir / (listing == FtpListing::Unix ? "unix.html" : "dos.html");
        parser.FtpGet(server.url("/pub/"), page);

        ASSERT_TRUE(std::filesystem::exists(page));
        // The saved page has to be recognised as HTML, or its links would not be followed like
        // those of any other page.
        EXPECT_EQ(IsHtmlFile(page), 1);
        const std::string text = ReadFile(page);
        EXPECT_EQ(Links(text),
                  (std::vector<std::string>{"100%25.txt", "a.txt", "file.zip", "my%20file.zip",
                                            "sub/", "x%26%3Cy%3E.txt"}))
            << text;
        EXPECT_NE(text.find(">x&amp;&lt;y&gt;.txt</a>"), std::string::npos);
        // The counter holds the size of the written page, not of the listing it was made from.
        EXPECT_EQ(bytes.load(), static_cast<int>(std::filesystem::file_size(page)));
        // The counter outlives the round and would otherwise add the second page to the first.
        bytes = 0;
        // The look-up lists on the worker's active connection; the page comes whole through
        // the session, passively.
        EXPECT_EQ(server.CountCommands("USER"), 2u);
        EXPECT_EQ(server.CountCommands("LIST"), 2u);
        EXPECT_EQ(server.CountCommands("EPSV") + server.CountCommands("PASV"), 1u);
    }
}

// A directory answers with its first item's size whether or not the address ends in a slash. A
// missing path gives 0, the same as an empty file would, so 0 alone does not tell the two apart.
TEST_F(FtpRetrievalTest, ProbeGivesTheSizeOfTheFileOrOfTheDirectorysFirstItem) {
    std::filesystem::create_directories(root / "only");
    WriteFile(root / "only/one.bin", Bytes(5000));
    TestFtpServer server(root.path());
    const struct {
        const char* path;
        int size;
    } cases[] = {{"/pub/file.zip", 10000},
                 {"/only/", 5000},
                 {"/only", 5000},
                 {"/pub/missing.txt", 0},
                 {"/nowhere/", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(parser.FtpProbe(server.url(c.path)), c.size) << c.path;
        // The connection stays open even when the path was not found; only the look-up failed.
        EXPECT_NE(parser.m_pFtp, nullptr) << c.path;
    }
}

// A copy is current when the remote time is not later than the stored one: equal times transfer
// nothing, a stored time one second earlier does. In the /deep/ case the inner directory is 60
// seconds older than the copy, yet it counts as changed, because a directory's own time says
// nothing reliable about what lies below it.
TEST_F(FtpRetrievalTest, RecheckTransfersOnlyWhatChangedSinceTheStoredTime) {
    SetTime(root / "pub/file.zip", k1Jun2020);
    SetTime(root / "pub/sub", k1Jun2020);
    const struct {
        const char* path;
        std::int64_t stored;
        int modified;
    } cases[] = {
        {"/pub/file.zip", k1Jun2020, 0},       // same time: unchanged
        {"/pub/file.zip", k1Jun2020 + 60, 0},  // stored later: unchanged
        {"/pub/file.zip", k1Jun2020 - 1, 1},   // written after it was stored
        {"/pub/sub/", k1Jun2020 + 60, 0},      // the directory's first item decides
        {"/deep/", k1Jun2020 + 60, 1},         // and when that is a directory: changed
        {"/pub/missing.txt", k1Jun2020, 1},    // nothing to compare: tried again
    };
    // Set after the fixture wrote the file, since writing gives it the current time, which would
    // make it newer than every stored time.
    SetTime(root / "pub/sub/b.txt", k1Jun2020);
    std::filesystem::create_directories(root / "deep/inner");
    SetTime(root / "deep/inner", k1Jun2020);
    std::filesystem::remove(root / "pub/a.txt");
    TestFtpServer server(root.path());
    for (const auto& c : cases) {
        // Cleared for each case so that the counts below belong to one fetch.
        server.ClearCommands();
        const std::string local = dir / "copy";
        // Written anew each time because a changed case replaces it, and its text later proves
        // that an unchanged case left it alone.
        WriteFile(local, "old copy");
        // The stored time is handed over twice, as header text and as a number, and both forms
        // must name the same moment.
        parser.m_IfModified = FormatIfModifiedSince(c.stored);
        parser.m_ElemTime = c.stored;
        parser.FtpGet(server.url(c.path), local);
        EXPECT_EQ(parser.m_Modified, c.modified) << c.path << " " << c.stored;
        if (c.modified == 0) {
            EXPECT_EQ(server.CountCommands("RETR"), 0u) << c.path;
            EXPECT_EQ(ReadFile(local), "old copy");
            EXPECT_EQ(ThreadActivity[kWorker].load(), 0);
        } else {
            const bool directory = std::string(c.path).back() == '/';
            // A directory is listed for the look-up and again for its page.
            EXPECT_EQ(server.CountCommands(directory ? "LIST" : "RETR"), directory ? 2u : 1u)
                << c.path;
        }
    }
}

// The point of failure decides the events. If the remote file could not be opened, the reset comes
// while the activity is still 1 and the address is announced again for the second attempt. If only
// the local file failed, the activity is already 0 and no second attempt is made, since another
// connection would not help.
TEST_F(FtpRetrievalTest, FailuresLeaveNoLocalFileAndEndTheProgress) {
    TestFtpServer server(root.path());
    const testsupport::RefusingPort closed;
    const std::string refused = closed.url("/pub/a.txt", "ftp");
    const struct {
        std::string address;
        std::string local;
        bool opened;  // the remote file was opened before the local one failed
    } cases[] = {
        {server.url("/pub/missing.txt"), dir / "missing.txt", false},
        {refused, dir / "refused.txt", false},
        {server.url("/pub/a.txt"), dir / "no/such/folder/a.txt", true},
    };
    for (const auto& c : cases) {
        progress.log.clear();
        parser.FtpGet(c.address, c.local);
        EXPECT_FALSE(std::filesystem::exists(c.local)) << c.address;
        const int range = 0;
        std::vector<std::string> expected = {Text(c.address) + " @0", Range(range, 1)};
        if (c.opened) {
            expected.push_back(Reset(0));
        } else {
            expected.push_back(Reset(1));
            expected.push_back(Text(c.address) + " @0");
        }
        if (c.opened) expected[1] = Range(0, 1);
        EXPECT_EQ(progress.log, expected) << c.address;
        EXPECT_EQ(ThreadActivity[kWorker].load(), 0);
        // No case stored anything, so the counter must not have moved.
        EXPECT_EQ(bytes.load(), 0);
    }
    // The missing file was still asked for.
    EXPECT_TRUE(Sent(server, "RETR /pub/missing.txt"));
}

TEST_F(FtpRetrievalTest, BrokenTransferKeepsWhatArrived) {
    // Far more than the socket buffers between the two hold when the server goes.
    const std::size_t size = 48u << 20;
    WriteFile(root / "pub/big.bin", std::string(size, 'b'));
    TestFtpServer server(root.path());
    progress.onStep = [&] {
        progress.onStep = nullptr;
        server.Stop();
    };
    parser.FtpGet(server.url("/pub/big.bin"), dir / "big.bin");

    ASSERT_TRUE(std::filesystem::exists(dir / "big.bin"));
    const auto stored = std::filesystem::file_size(dir / "big.bin");
    EXPECT_GT(stored, 0u);
    // Less than the full size shows that the server really stopped in mid-transfer; otherwise the
    // test would prove nothing about broken ones.
    EXPECT_LT(stored, size);
    // What was counted must match what reached the disk, even when the end is missing.
    EXPECT_EQ(static_cast<std::uintmax_t>(bytes.load()), stored);
    // The same closing event as after a complete transfer, so a broken one does not leave the
    // progress display hanging.
    EXPECT_EQ(progress.log.back(), Reset(2));
    EXPECT_EQ(ThreadActivity[kWorker].load(), 0);
}

TEST_F(FtpRetrievalTest, RefusedConnectionGetsOneMoreAttemptThroughTheWholeAddress) {
    const testsupport::RefusingPort closed;
    const std::string address = closed.url("/pub/a.txt", "ftp");
    parser.FtpGet(address, dir / "a.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_EQ(parser.m_pFtp, nullptr);
    // One connect for the worker's connection, one for the whole address.
    EXPECT_EQ(status.Count("Connecting to server ()..."), 2u);
    // Sent when a connection object is made, not when the server answers, so it appears twice
    // although both attempts were refused.
    EXPECT_EQ(status.Count("Connection created!"), 2u);
}

TEST_F(FtpRetrievalTest, WorkerWithoutSessionFailsWithoutTouchingTheServer) {
    TestFtpServer server(root.path());
    // Closing drops the session, and FtpGet must not open a new one by itself.
    parser.CloseAll();
    ASSERT_EQ(parser.m_pSession, nullptr);
    const std::string address = server.url("/pub/a.txt");
    parser.FtpGet(address, dir / "a.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_EQ(parser.m_pSession, nullptr);
    EXPECT_TRUE(server.Commands().empty());
    // The events are those of a refused connection, second announcement included, so a listener
    // needs no special case for a missing session.
    EXPECT_EQ(progress.log, (std::vector<std::string>{Text(address) + " @0", Range(0, 1), Reset(1),
                                                      Text(address) + " @0"}));
}

TEST_F(FtpRetrievalTest, StatusTextsFollowTheConnection) {
    TestFtpServer server(root.path());
    // These differ from the address fetched below, which shows that the status texts take their
    // names from the session's fields and not from the request.
    parser.m_pSession->m_Address = "host/last.html";
    parser.m_pSession->m_Object = "/last.html";
    parser.FtpGet(server.url("/pub/a.txt"), dir / "a.txt");
    parser.CloseAll();
    const std::vector<std::string> order = {"Connection created!",
                                            "Connecting to server (host/last.html)...",
                                            "Connected to server (host/last.html)!",
                                            "Sending request for /last.html...",
                                            "Request sent for /last.html",
                                            "Receiving response...",
                                            "Response received!",
                                            "request complete",
                                            "Closing Connection...",
                                            "Connection close!"};
    // Each search begins where the last text was found, so the texts must appear in this order,
    // but others may stand between them.
    auto at = status.texts.begin();
    for (const std::string& text : order) {
        at = std::find(at, status.texts.end(), text);
        // Has to stop the test, because a search from the end could only report every later text
        // as missing too.
        ASSERT_NE(at, status.texts.end()) << "missing in order: " << text;
    }
}

}  // namespace

TEST(FtpTransferLimits, AFileIsCutAtTheLargestAnswerKeptFileAndDirectoryAlike) {
    SessionTimeOut = 1000;
    SessionRetries = 1;
    TempDir root, dir;
    WriteFile(root / "pub/big.bin", std::string(10000, 'z'));
    for (int i = 0; i < 200; ++i)
        WriteFile(root / ("pub/entry-with-a-long-name-" + std::to_string(i)), "x");
    TestFtpServer server(root.path());
    MyParser parser;
    parser.m_Limits.maxFileKB = 1;
    ASSERT_EQ(parser.OpenSession(), 1);
    parser.FtpGet(server.url("/pub/big.bin"), dir / "big.bin");
    EXPECT_EQ(ReadFile(dir / "big.bin"), std::string(1024, 'z'));
    parser.FtpGet(server.url("/pub/"), dir / "index.html");
    // The listing is read up to the limit; its page of links is somewhat longer than that.
    EXPECT_LT(ReadFile(dir / "index.html").size(), 4096u);
    parser.CloseAll();
    SessionTimeOut = 0;
    SessionRetries = 0;
}
