// SPDX-License-Identifier: MIT
#include "engine/PartFiles.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace {

constexpr std::string_view kPrefix = ".trawlix-";
constexpr std::string_view kSuffix = ".part";

struct Registry {
    std::mutex lock;
    std::unordered_set<std::string> open;
    std::unordered_set<std::string> swept;
};

Registry& State() {
    static Registry registry;
    return registry;
}

bool Digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The process of a name ".trawlix-PID-N.part", 0 when the name is not one of ours.
pid_t WriterOf(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos || !Digits(name.substr(0, dash)) ||
        !Digits(name.substr(dash + 1)))
        return 0;
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + dash, pid);
    if (ec != std::errc() || end != name.data() + dash || pid <= 0) return 0;
    return pid;
}

// A process we may not signal still exists. A process id used again by an unrelated process
// keeps the file: a leftover kept is harmless, a live copy's file removed is not.
bool Gone(pid_t pid) {
    return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

namespace PartFiles {

std::string NameFor(const std::string& directory, unsigned serial) {
    return directory + std::string(kPrefix) + std::to_string(::getpid()) + "-" +
           std::to_string(serial) + std::string(kSuffix);
}

void Opened(const std::string& path) {
    Registry& state = State();
    std::lock_guard lock(state.lock);
    state.open.insert(path);
}

void Closed(const std::string& path) {
    Registry& state = State();
    std::lock_guard lock(state.lock);
    state.open.erase(path);
}

void RemoveOpen() {
    Registry& state = State();
    std::lock_guard lock(state.lock);
    for (const std::string& path : state.open) ::unlink(path.c_str());
    state.open.clear();
}

int SweepOnce(const std::string& directory) {
    Registry& state = State();
    {
        std::lock_guard lock(state.lock);
        if (!state.swept.insert(directory).second) return 0;
    }
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOf(entry->d_name);
        if (writer == 0 || !Gone(writer)) continue;
        if (::unlinkat(::dirfd(dir), entry->d_name, 0) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

void StartRun() {
    Registry& state = State();
    std::lock_guard lock(state.lock);
    state.swept.clear();
}

}  // namespace PartFiles
