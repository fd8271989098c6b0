// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

enum class FtpListing {
    Unix,  // "-rw-r--r--   1 owner group  1234 Dec 18 15:55 name"
    Dos,   // "12-18-26  03:55PM                 1234 name", "<DIR>" for folders
};

// Ways the server can misbehave, to model servers that never finish.
struct FtpHostile {
    std::string slowFile;  // files of this name are sent one byte every slowInterval
    // Replies to commands about a path ending in this come one byte every slowInterval.
    std::string slowReply;
    std::chrono::milliseconds slowInterval{500};
    std::string loopDirectory;  // a directory of this name contains itself: /d/d/d/x is /d/x
    // Listings of directories of this name begin with a line of 1 MB and end with
    // fakeEntries entries "f000000.zip", ... that are not there.
    std::string fakeDirectory;
    int fakeEntries = 0;
};

// A real FTP server (tests/support/ftp_server.py) in a child process on 127.0.0.1, with a port
// the system picks: anonymous login, read-only, rooted at root, passive data ports on 127.0.0.1
// too. A file whose name ends in ".cut" is sent only in its first half, the transfer then
// ending as if it were complete (SIZE still names the whole length). Every command line it receives
// is logged, so tests can see what a client asked for.
class TestFtpServer {
  public:
    explicit TestFtpServer(std::string root, FtpListing listing = FtpListing::Unix,
                           const FtpHostile& hostile = {});
    explicit TestFtpServer(const TempDir& root, FtpListing listing = FtpListing::Unix,
                           const FtpHostile& hostile = {})
        : TestFtpServer(root.path(), listing, hostile) {}
    ~TestFtpServer();
    TestFtpServer(const TestFtpServer&) = delete;
    TestFtpServer& operator=(const TestFtpServer&) = delete;

    int port() const { return m_port; }
    std::string host() const;                        // "127.0.0.1:PORT"
    std::string url(const std::string& path) const;  // "ftp://127.0.0.1:PORT" + path
    const std::string& root() const { return m_root; }

    // Command lines received since the start or the last ClearCommands(), as sent
    // ("USER anonymous", "CWD sub", "RETR a.txt"). A command is logged before it is answered,
    // so once a client has its reply the command is in the log.
    std::vector<std::string> Commands() const;
    // How many logged commands have this verb (case-insensitive).
    std::size_t CountCommands(const std::string& verb) const;
    void ClearCommands();

    // Ends the server process; also run by the destructor.
    void Stop();

  private:
    std::string ReadLog() const;

    TempDir m_work;  // the command log and the server's error output
    std::string m_root;
    std::string m_logPath;
    pid_t m_pid = -1;
    int m_stdinFd = -1;
    int m_stdoutFd = -1;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::size_t m_logOffset = 0;
};

}  // namespace testsupport
