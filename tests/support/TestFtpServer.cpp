// SPDX-License-Identifier: MIT
#include "support/TestFtpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "base/AsciiText.h"
#include "support/SystemPython.h"
#include "support/TestFiles.h"
#include "support/WaitFor.h"

// Runs a Python FTP server script as a child process and reports the commands it writes to a log
// file. The constructor spawns the child, reads the port from its first output line and returns
// only once that port accepts connections. Commands and CountCommands read the log from
// m_logOffset on, and ClearCommands moves that offset forward instead of truncating the file the
// child writes to. Stop closes the pipes and reaps the child.
extern char** environ;

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// The script beside this source is preferred; the path built from TRAWLIX_TEST_DATA serves when
// __FILE__ does not lead to it at run time.
std::string ScriptPath() {
    const fs::path beside = fs::path(__FILE__).parent_path() / "ftp_server.py";
    if (fs::exists(beside)) return beside.string();
    return (fs::path(TRAWLIX_TEST_DATA) / ".." / "support" / "ftp_server.py").string();
}

bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

// The first line the child writes, or "" when it exits or stays silent past the deadline.
std::string ReadLine(int fd, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string line;
    for (;;) {
        // The remaining time is worked out anew each round, so neither signals nor a slow trickle
        // of bytes can stretch the deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return "";
        char c;
        const ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        // Zero means the child closed its output; a line without its newline is discarded.
        if (n <= 0) return "";
        if (c == '\n') return line;
        line += c;
    }
}

}  // namespace

TestFtpServer::TestFtpServer(std::string root, FtpListing listing, const FtpHostile& hostile)
    : m_root(std::move(root)), m_logPath(m_work / "commands.log") {
    WriteFile(m_logPath, "");
    const std::string errorPath = m_work / "stderr.txt";
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    const std::string python = SystemPython();
    const std::string script = ScriptPath();
    const std::string format = listing == FtpListing::Dos ? "dos" : "unix";
    std::vector<std::string> args = {python,  script,    "--root",    m_root,
                                     "--log", m_logPath, "--listing", format};
    const auto option = [&](const char* name, const std::string& value) {
        if (value.empty()) return;
        args.push_back(name);
        args.push_back(value);
    };
    option("--slow", hostile.slowFile);
    option("--slow-reply", hostile.slowReply);
    if (!hostile.slowFile.empty() || !hostile.slowReply.empty()) {
        option("--slow-interval", std::to_string(hostile.slowInterval.count() / 1000.0));
    }
    option("--loop", hostile.loopDirectory);
    option("--fake", hostile.fakeDirectory);
    if (!hostile.fakeDirectory.empty()) {
        option("--fake-entries", std::to_string(hostile.fakeEntries));
    }
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int spawned =
        ::posix_spawnp(&m_pid, python.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    m_stdinFd = in[1];
    m_stdoutFd = out[0];
    if (spawned != 0) {
        m_pid = -1;
        Stop();
        throw std::runtime_error("cannot run " + python);
    }

    const std::string portLine = ReadLine(m_stdoutFd, std::chrono::seconds(20));
    m_port = std::atoi(portLine.c_str());
    if (m_port <= 0 || !WaitFor([this] { return Accepts(m_port); }, std::chrono::seconds(5))) {
        Stop();
        throw std::runtime_error("FTP test server did not start: " + ReadFile(errorPath));
    }
}

TestFtpServer::~TestFtpServer() {
    Stop();
}

std::string TestFtpServer::host() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string TestFtpServer::url(const std::string& path) const {
    return "ftp://" + host() + path;
}

std::string TestFtpServer::ReadLog() const {
    // The lock covers only the offset; the file is read before it is taken.
    const std::string all = ReadFile(m_logPath);
    std::lock_guard lock(m_mutex);
    return m_logOffset < all.size() ? all.substr(m_logOffset) : "";
}

std::vector<std::string> TestFtpServer::Commands() const {
    const std::string text = ReadLog();
    std::vector<std::string> lines;
    std::size_t start = 0;
    // A line without its newline is still being written; it shows up on the next call.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::size_t TestFtpServer::CountCommands(const std::string& verb) const {
    std::size_t count = 0;
    for (const std::string& line : Commands()) {
        const std::string first = line.substr(0, line.find(' '));
        if (ascii::EqualsNoCase(first, verb)) ++count;
    }
    return count;
}

void TestFtpServer::ClearCommands() {
    const std::string all = ReadFile(m_logPath);
    std::lock_guard lock(m_mutex);
    // The offset lands just after the last newline, so a half-written line is later returned
    // whole. With "USER x\nPAS" the newline is at 6 and the offset becomes 7.
    m_logOffset = all.rfind('\n') == std::string::npos ? 0 : all.rfind('\n') + 1;
}

// Each field is reset once dealt with, so a repeated call does nothing.
void TestFtpServer::Stop() {
    if (m_stdinFd >= 0) ::close(m_stdinFd);
    m_stdinFd = -1;
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const bool ended = WaitFor([&] { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; },
                                   std::chrono::seconds(5));
        // SIGKILL cannot be caught, so the blocking wait that follows will end and leave no
        // zombie.
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
    }
    if (m_stdoutFd >= 0) ::close(m_stdoutFd);
    m_stdoutFd = -1;
}

}  // namespace testsupport
