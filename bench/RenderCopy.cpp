// SPDX-License-Identifier: MIT
// trawlix-cli copies the script-built fixture site (tests/support/ScriptSite) with rendering
// off, 1 and 2, four pages at once in the renderer. For each run: the files copied, the wall
// time, and the largest memory of the renderer with its engine processes, sampled every 50 ms
// from /proc. Prints one line of JSON per run.
//
//   trawlix_renderbench [--reps N]
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/ScriptSite.h"
#include "support/TempDir.h"
#include "support/TestFiles.h"
#include "support/TestHttpServer.h"

extern char** environ;

namespace {

using testsupport::TempDir;

// Parent of every process, from /proc.
std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> parents;
    DIR* proc = ::opendir("/proc");
    if (!proc) return parents;
    while (const dirent* entry = ::readdir(proc)) {
        const pid_t pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t parent = 0;
        rest >> state >> parent;
        parents[pid] = parent;
    }
    ::closedir(proc);
    return parents;
}

long RssKB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// The resident memory of every renderer below root (a trawlix-cli) with its descendants.
long RendererKB(pid_t root) {
    const auto parents = Parents();
    auto below = [&](pid_t pid, pid_t ancestor) {
        for (int depth = 0; depth < 16 && pid > 1; ++depth) {
            if (pid == ancestor) return true;
            const auto found = parents.find(pid);
            if (found == parents.end()) return false;
            pid = found->second;
        }
        return false;
    };
    long total = 0;
    for (const auto& [pid, parent] : parents)
        if (pid != root && below(pid, root)) total += RssKB(pid);
    return total;
}

std::size_t CountFiles(const std::string& folder) {
    std::size_t count = 0;
    for (const auto& file : testsupport::ListFiles(folder)) count += file.empty() ? 0 : 1;
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::string(argv[i]) == "--reps") reps = std::atoi(argv[i + 1]);
    testsupport::TestHttpServer server;
    testsupport::ServeScriptSite(server);
    for (int rep = 0; rep < reps; ++rep) {
        for (int render : {0, 1, 2}) {
            TempDir run;
            TempDir downloads;
            std::ofstream(run / "dnld.ini")
                << "[Setup]\nRenderWithoutSandbox=" << (::geteuid() == 0 ? 1 : 0)
                << "\nRenderPages=4\n";
            std::vector<std::string> args = {TRAWLIX_CLI_PATH,
                                             "--settings",
                                             run / "dnld.ini",
                                             "--folder",
                                             downloads.path(),
                                             "--types",
                                             "2",
                                             "--threads",
                                             "8",
                                             "--quiet",
                                             "--render=" + std::to_string(render),
                                             server.url("/index.html")};
            std::vector<char*> argvChild;
            for (std::string& arg : args) argvChild.push_back(arg.data());
            argvChild.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, (run / "out").c_str(), O_WRONLY | O_CREAT,
                                             0600);
            const auto started = std::chrono::steady_clock::now();
            pid_t pid = -1;
            if (::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argvChild.data(),
                              environ) != 0)
                return 1;
            posix_spawn_file_actions_destroy(&actions);
            long peakKB = 0;
            int status = 0;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                peakKB = std::max(peakKB, RendererKB(pid));
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            std::string summary = testsupport::ReadFile(run / "out");
            for (char& c : summary)
                if (c == '\n' || c == '"') c = ' ';
            std::printf(
                "{\"render\": %d, \"files\": %zu, \"seconds\": %.2f, \"renderer_peak_mb\": %.1f, "
                "\"exit\": %d, \"summary\": \"%s\"}\n",
                render, CountFiles(downloads.path()), seconds, peakKB / 1024.0,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, summary.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}
