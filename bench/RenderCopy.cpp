// SPDX-License-Identifier: MIT
// trawlix-cli copies the script-built fixture site (tests/support/ScriptSite) with rendering
// off, 1 and 2, four pages at once in the renderer. For each run: the files copied, the wall
// time, and the largest memory of the renderer with its engine processes, sampled every 50 ms
// from /proc. After the run that stores pages as rendered, the copy is exported, served by
// trawlix-cli --serve and opened in headless Chromium (held to 127.0.0.1): how many of the
// twenty menu pages and of the five routes show their content there. Prints one line of JSON
// per run and per check.
//
//   trawlix_renderbench [--reps N] [--chromium PROGRAM]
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
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/HeadlessChromium.h"
#include "support/ScriptSite.h"
#include "support/ScriptSiteShown.h"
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

// Starts args[0] with args, its standard output into out; -1 when it cannot start.
pid_t Spawn(std::vector<std::string> args, const std::string& out) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    if (::posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int ExitOf(pid_t pid) {
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string JsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

// The copy saved in run/site.tlx exported, served and opened in Chromium; one line of JSON.
void CheckServedCopy(const TempDir& run, const std::string& chromium) {
    const auto started = std::chrono::steady_clock::now();
    const int exported = ExitOf(Spawn({TRAWLIX_CLI_PATH, "--settings", run / "dnld.ini", "--quiet",
                                       "--open", run / "site.tlx", "--export", run / "export"},
                                      run / "export-out"));
    const double exportSeconds = Since(started);
    const pid_t server = Spawn({TRAWLIX_CLI_PATH, "--serve", run / "export"}, run / "serve-out");
    std::smatch address;
    const std::regex printed(R"(at (http://127\.0\.0\.1:[0-9]+/) )");
    std::string out;
    for (int tries = 0; tries < 500 && !std::regex_search(out, address, printed); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        out = testsupport::ReadFile(run / "serve-out");
    }
    // The export's front page leads to the start page, in the site's folder.
    const std::string front = testsupport::ReadFile(run / "export/index.html");
    std::smatch start;
    const bool found =
        !address.empty() &&
        std::regex_search(front, start, std::regex("href=\"([^\"]*/)index\\.html\""));
    const auto checked = std::chrono::steady_clock::now();
    testsupport::ScriptSiteShown shown;
    if (found) {
        testsupport::HeadlessChromium browser(chromium);
        shown = testsupport::ShownScriptSite(browser, address[1].str() + start[1].str());
    }
    const double checkSeconds = Since(checked);
    if (server > 0) ::kill(server, SIGINT);
    const int served = ExitOf(server);
    std::string missed = "[";
    for (const std::string& one : shown.missed)
        missed += (missed.size() > 1 ? ", " : "") + JsonText(one);
    std::printf(
        "{\"served_copy\": %s, \"menu_links\": %d, \"pages_shown\": %d, \"of_pages\": 20, "
        "\"routes_shown\": %d, \"of_routes\": 5, \"export_seconds\": %.2f, "
        "\"chromium_seconds\": %.2f, \"export_exit\": %d, \"serve_exit\": %d, \"missed\": %s]}\n",
        found ? "true" : "false", shown.menuLinks, shown.pages, shown.routes, exportSeconds,
        checkSeconds, exported, served, missed.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int reps = 3;
    std::string chromium = testsupport::HeadlessChromium::Program();
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--reps") reps = std::atoi(argv[i + 1]);
        if (std::string(argv[i]) == "--chromium") chromium = argv[i + 1];
    }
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
            if (render == 2) {
                args.insert(args.end() - 1, "--save");
                args.insert(args.end() - 1, run / "site.tlx");
            }
            const auto started = std::chrono::steady_clock::now();
            const pid_t pid = Spawn(args, run / "out");
            if (pid < 0) return 1;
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
                render, testsupport::ListFiles(downloads.path()).size(), seconds, peakKB / 1024.0,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1, summary.c_str());
            std::fflush(stdout);
            if (render == 2 && !chromium.empty()) CheckServedCopy(run, chromium);
        }
    }
    return 0;
}
