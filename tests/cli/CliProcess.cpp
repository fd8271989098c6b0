// SPDX-License-Identifier: MIT
#include "CliProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "support/TestFiles.h"
#include "support/WaitFor.h"

namespace clitest {

namespace {

// Starts the program in a child process with its own environment, collects its output and turns
// its end into a ProcessResult. The constructor prepares everything and forks; Wait then polls,
// reaps the child once and keeps the result in m_result. Signal and the destructor look at
// m_result first, so a pid that has been reaped is not used again. Output comes from files in the
// folder or, on request, from a pseudo-terminal, whose fixed size keeps the display independent of
// the terminal the tests run in.
constexpr int kColumns = 100;
constexpr int kRows = 40;

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& folder,
                       bool terminal, const std::vector<std::string>& extraEnvironment,
                       const std::vector<std::string>& wrapper)
    : m_folder(folder) {
    ::mkdir((folder + "home").c_str(), 0700);
    ::mkdir((folder + "tmp").c_str(), 0700);
    std::string slaveName;
    if (terminal) {
        m_terminal = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_terminal < 0 || ::grantpt(m_terminal) != 0 || ::unlockpt(m_terminal) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slaveName = ::ptsname(m_terminal);
        winsize size = {};
        size.ws_col = kColumns;
        size.ws_row = kRows;
        ::ioctl(m_terminal, TIOCSWINSZ, &size);
    }

    std::vector<std::string> argv = wrapper;
    argv.push_back(TRAWLIX_CLI_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (auto& a : argv) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    const std::string home = folder + "home";
    const std::string tmp = folder + "tmp";
    const std::string outPath = folder + "stdout";
    const std::string errPath = folder + "stderr";

    // Everything the child needs is made before the fork: the test has threads, so the child
    // may only make async-signal-safe calls.
    std::vector<std::string> environment;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        const bool replaced =
            std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                        [&](const std::string& extra) { return extra.starts_with(name + "="); });
        if (name != "HOME" && name != "XDG_CONFIG_HOME" && name != "TMPDIR" &&
            name != "TRAWLIX_INI" && !replaced)
            environment.push_back(entry);
    }
    environment.push_back("HOME=" + home);
    environment.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    environment.push_back("TMPDIR=" + tmp);
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    std::vector<char*> envp;
    for (auto& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    m_pid = ::fork();
    if (m_pid < 0) throw std::runtime_error("fork failed");
    if (m_pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int out = -1;
        // A session of its own: the test's terminal, if it has one, is not the program's.
        ::setsid();
        if (terminal) {
            out = ::open(slaveName.c_str(), O_RDWR);  // becomes the controlling terminal
        } else {
            out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        if (in < 0 || out < 0 || err < 0) ::_exit(120);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The signals the test sends must reach the program's own handlers.
        ::signal(SIGINT, SIG_DFL);
        ::signal(SIGTERM, SIG_DFL);
        ::execve(pointers[0], pointers.data(), envp.data());
        ::_exit(127);
    }
}

CliProcess::~CliProcess() {
    // Reaps a child nobody waited for; after ten seconds Wait kills it.
    if (!m_result) Wait(std::chrono::seconds(10));
    if (m_terminal >= 0) ::close(m_terminal);
}

void CliProcess::Signal(int number) {
    if (m_pid > 0 && !m_result) ::kill(m_pid, number);
}

void CliProcess::DrainTerminal() {
    if (m_terminal < 0) return;
    char buffer[4096];
    for (;;) {
        pollfd fd = {m_terminal, POLLIN, 0};
        // With a timeout of 0 poll returns at once, so this takes only what is already there.
        if (::poll(&fd, 1, 0) <= 0) return;
        const ssize_t n = ::read(m_terminal, buffer, sizeof buffer);
        if (n <= 0) return;
        m_terminalOutput.append(buffer, static_cast<std::size_t>(n));
    }
}

bool CliProcess::WaitForTerminalText(const std::string& text, std::chrono::milliseconds timeout) {
    return testsupport::WaitFor(
        [&] {
            DrainTerminal();
            return m_terminalOutput.find(text) != std::string::npos;
        },
        timeout);
}

void CliProcess::Type(const std::string& text) {
    if (m_terminal < 0) throw std::logic_error("no terminal to type on");
    if (::write(m_terminal, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot type on the terminal");
}

bool CliProcess::Echoes() const {
    termios modes{};
    // The master side reports the modes of the terminal the program has.
    return m_terminal >= 0 && ::tcgetattr(m_terminal, &modes) == 0 && (modes.c_lflag & ECHO) != 0;
}

ProcessResult CliProcess::Wait(std::chrono::milliseconds timeout) {
    // A second call returns the stored result, since a process can be reaped only once.
    if (m_result) return *m_result;
    int status = 0;
    pid_t done = 0;
    // A pseudo-terminal is drained while waiting: a full one would block the program.
    testsupport::WaitFor(
        [&] {
            DrainTerminal();
            done = ::waitpid(m_pid, &status, WNOHANG);
            return done == m_pid;
        },
        timeout);
    ProcessResult result;
    // After a timeout the child is killed and then reaped with a blocking waitpid, so no zombie
    // remains.
    if (done != m_pid) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    } else if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.exitCode = 128 + WTERMSIG(status);
    }
    // Picks up what the program wrote between the last poll and its end.
    DrainTerminal();
    result.out = m_terminal >= 0 ? m_terminalOutput : testsupport::ReadFile(m_folder + "stdout");
    result.err = testsupport::ReadFile(m_folder + "stderr");
    m_result = result;
    return result;
}

ProcessResult RunCli(const std::vector<std::string>& args, const std::string& folder,
                     const std::vector<std::string>& environment,
                     const std::vector<std::string>& wrapper) {
    return CliProcess(args, folder, false, environment, wrapper).Wait();
}

}  // namespace clitest
