// SPDX-License-Identifier: MIT
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace clitest {

struct ProcessResult {
    int exitCode = -1;  // the exit status, or 128 + the signal that ended the process
    std::string out;
    std::string err;
};

// The real trawlix-cli binary, run as a child process with its output in files of a folder.
// The environment is the test's, with HOME, XDG_CONFIG_HOME and TMPDIR pointed into that
// folder and TRAWLIX_INI removed, so no user setting is read or written.
class CliProcess {
  public:
    // folder: where the output files, home and temporary folder go (ends in '/').
    // terminal: standard output is a pseudo-terminal of the columns given, and the program's
    // controlling terminal; without it the program has none. environment:
    // further "NAME=value" entries, replacing the test's own of those names. wrapper: a
    // program and its arguments that run the CLI (its path and args follow them).
    CliProcess(const std::vector<std::string>& args, const std::string& folder,
               bool terminal = false, const std::vector<std::string>& environment = {},
               const std::vector<std::string>& wrapper = {});
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int number);

    // With terminal: waits at most timeout until the program has written text on it; typed
    // sends text as keys would, through the terminal's line discipline; Echoes tells whether
    // the terminal echoes what is typed now.
    bool WaitForTerminalText(const std::string& text,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20));
    void Type(const std::string& text);
    bool Echoes() const;
    // Waits at most timeout for the end; a process still running then is killed and the
    // result's exitCode is -1.
    ProcessResult Wait(std::chrono::milliseconds timeout = std::chrono::seconds(60));

    // The private temporary folder given to the process.
    std::string TempFolder() const { return m_folder + "tmp/"; }

  private:
    void DrainTerminal();

    std::string m_folder;
    pid_t m_pid = -1;
    int m_terminal = -1;  // master side of the pseudo-terminal
    std::string m_terminalOutput;
    std::optional<ProcessResult> m_result;
};

// Runs trawlix-cli with args to its end.
ProcessResult RunCli(const std::vector<std::string>& args, const std::string& folder,
                     const std::vector<std::string>& environment = {},
                     const std::vector<std::string>& wrapper = {});

}  // namespace clitest
