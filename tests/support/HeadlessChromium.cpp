// SPDX-License-Identifier: MIT
#include "support/HeadlessChromium.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "support/TestFiles.h"

extern char** environ;

namespace testsupport {

namespace {

struct Running {
    std::size_t index;
    pid_t pid;
    std::chrono::steady_clock::time_point deadline;
};

}  // namespace

std::string HeadlessChromium::Program() {
    const char* const program = "/usr/bin/chromium";
    return ::access(program, X_OK) == 0 ? program : "";
}

HeadlessChromium::HeadlessChromium(std::string program) : m_program(std::move(program)) {}

std::vector<std::string> HeadlessChromium::Documents(const std::vector<std::string>& addresses,
                                                     int atOnce,
                                                     std::chrono::milliseconds timeout) {
    std::vector<std::string> documents(addresses.size());
    std::vector<Running> running;
    std::size_t next = 0;
    const auto out = [&](std::size_t index) {
        return m_work / ("page" + std::to_string(m_pages + index));
    };
    const auto start = [&](std::size_t index) {
        std::vector<std::string> args = {
            m_program, "--headless", "--disable-gpu", "--no-first-run",
            "--no-default-browser-check", "--disable-background-networking",
            "--disable-component-update", "--disable-default-apps", "--disable-extensions",
            "--disable-sync", "--disable-breakpad", "--disable-domain-reliability", "--no-pings",
            // Loopback goes around the proxy; everything else meets a closed port.
            "--proxy-server=http://" + m_proxy.host(),
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            "--user-data-dir=" + out(index) + ".profile",
            // Virtual time runs on while the page is idle, and waits for its requests.
            "--virtual-time-budget=5000", "--dump-dom", addresses[index]};
        // As root Chromium's own sandbox cannot run.
        if (::geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out(index).c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // A group of its own, so that a browser past its time goes with all its processes.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        if (::posix_spawn(&pid, m_program.c_str(), &actions, &attributes, argv.data(), environ) ==
            0)
            running.push_back({index, pid, std::chrono::steady_clock::now() + timeout});
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    };
    while (next < addresses.size() || !running.empty()) {
        while (next < addresses.size() && static_cast<int>(running.size()) < atOnce) start(next++);
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            const bool late = std::chrono::steady_clock::now() > it->deadline;
            if (late) ::kill(-it->pid, SIGKILL);
            if (::waitpid(it->pid, &status, late ? 0 : WNOHANG) == 0) {
                ++it;
                continue;
            }
            if (!late && WIFEXITED(status) && WEXITSTATUS(status) == 0)
                documents[it->index] = ReadFile(out(it->index));
            it = running.erase(it);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_pages += addresses.size();
    return documents;
}

}  // namespace testsupport
