// SPDX-License-Identifier: MIT
#include "cli/SettingsOverlay.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "cli/CliOptions.h"
#include "engine/RequestHeaders.h"
#include "engine/RuleList.h"
#include "site/IniFile.h"
#include "site/Settings.h"

namespace {

// The file's bytes; a missing file reads as empty. Any other failure (no permission, a folder
// in the file's place) sets problem.
std::string ReadWhole(const std::string& path, std::string& problem) {
    std::string content;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT) problem = std::strerror(errno);
        return content;
    }
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            problem = std::strerror(errno);
            content.clear();
        }
        if (n <= 0) break;
        content.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return content;
}

bool WriteWhole(const std::string& path, const std::string& content) {
    // O_EXCL makes an existing file or link at this path an error, so the copy is always a new
    // file, readable by its owner only.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < content.size()) {
        const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    // A write that stopped early leaves done short of the size; a failing close also counts, as
    // some file systems report write errors only there.
    const bool ok = done == content.size();
    return ::close(fd) == 0 && ok;
}

std::string TempRoot() {
    const char* tmp = std::getenv("TMPDIR");
    std::string root = tmp && *tmp ? tmp : "/tmp";
    if (root.back() != '/') root += '/';
    return root;
}

// The download reads the file later, from wherever it is then.
std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path.front() == '/') return path;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

}  // namespace

SettingsOverlay::SettingsOverlay(std::string folder, std::string path)
    : m_folder(std::move(folder)), m_path(std::move(path)) {}

std::unique_ptr<SettingsOverlay> SettingsOverlay::Create(const std::string& source,
                                                         const CliOptions& options,
                                                         std::string& error) {
    std::string pattern = TempRoot() + "trawlix-cli-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data())) {
        error = "cannot create a private settings folder under " + TempRoot() + ": " +
                std::strerror(errno);
        return nullptr;
    }
    const std::string folder = buffer.data();
    const std::string path = folder + "/dnld.ini";
    std::unique_ptr<SettingsOverlay> overlay(new SettingsOverlay(folder, path));
    std::string readProblem;
    const std::string content = source.empty() ? std::string() : ReadWhole(source, readProblem);
    if (!readProblem.empty()) {
        overlay->m_readProblem = "cannot read the settings file " + source + ": " + readProblem +
                                 "; the defaults are used";
    }
    // The options go into the copy before it is written, once: the store's own writes flush
    // every change to the disk, which a private copy removed at exit does not need, and which
    // cost a small copy most of its time.
    IniFile file(content);
    bool set = true;
    const auto setString = [&](const std::string& key, const std::string& value) {
        set = file.Set(kSetupSection, key, value) && set;
    };
    const auto setInt = [&](const std::string& key, int value) {
        setString(key, std::to_string(value));
    };
    if (options.folder) setString(setting::DownloadFolder.key, *options.folder);
    if (options.threads) setInt(setting::NumberOfTreads.key, *options.threads);
    if (options.area) setInt(setting::InternetArea.key, *options.area);
    if (options.types) setInt(setting::FileTypesArea.key, *options.types);
    if (options.depth) setInt(setting::ReferDepth.key, *options.depth);
    if (options.codePage) setInt(setting::CodePage.key, *options.codePage);
    if (options.css) setInt(setting::FollowStyleSheets.key, 1);
    if (options.noRequisites) setInt(setting::PageRequisites.key, 0);
    if (options.keepQueries) setInt(setting::KeepQueries.key, 1);
    if (options.cookies) setString(setting::CookieFile.key, AbsolutePath(*options.cookies));
    if (!options.headers.empty())
        setString(setting::ExtraHeaders.key, JoinHeaderSetting(options.headers));
    if (options.noRobots) setInt(setting::FollowRobots.key, 0);
    if (options.maxRetryWait) setInt(setting::MaxRetryWaitSeconds.key, *options.maxRetryWait);
    if (options.maxPerServer) setInt(setting::MaxPerServer.key, *options.maxPerServer);
    if (options.maxKBPerSecond) setInt(setting::MaxKBPerSecond.key, *options.maxKBPerSecond);
    if (options.maxSiteMB) setInt(setting::MaxSiteMB.key, *options.maxSiteMB);
    if (options.maxMinutes) setInt(setting::MaxMinutes.key, *options.maxMinutes);
    if (!options.rules.empty()) setString(setting::Rules.key, RuleList::JoinLine(options.rules));
    if (options.render) setInt(setting::RenderScripts.key, *options.render);
    if (!set) {
        // The download would silently run on the settings the options were meant to replace.
        error = "cannot write the options into the private settings copy " + path;
        return nullptr;
    }
    if (!WriteWhole(path, file.Text())) {
        error = "cannot write the private settings copy " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    SetSettingsFilePath(path);
    return overlay;
}

SettingsOverlay::~SettingsOverlay() {
    Remove();
}

void SettingsOverlay::Remove() {
    // Clears the override only while it still names this copy, so a path set by someone else since
    // then survives.
    if (SettingsFilePath() == m_path) SetSettingsFilePath("");
    // The store may have left its own temporary files beside the copy: empty the folder.
    if (DIR* dir = ::opendir(m_folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") ::unlink((m_folder + "/" + name).c_str());
        }
        ::closedir(dir);
    }
    ::rmdir(m_folder.c_str());
}
