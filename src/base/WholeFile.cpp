// SPDX-License-Identifier: MIT
#include "base/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::error_code LastError() {
    return std::error_code(errno, std::generic_category());
}

// The file a chain of symbolic links at path ends in, or path itself. A link that points
// nowhere yet ends in the file it names, which is then made.
fs::path LinkTarget(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(path, ec))) break;
        const fs::path next = fs::read_symlink(path, ec);
        if (ec) break;
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return path;
}

// Opens a new file beside target; O_EXCL keeps two writers (or two programs) apart, and the
// mode (0666 unless the file is the owner's only) lets the umask decide like for any other
// new file.
int CreateTemporary(const fs::path& folder, const fs::path& target, mode_t mode,
                    std::string& tempPath) {
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = (folder / ("." + target.filename().string() + ".tmp-" +
                              std::to_string(::getpid()) + "-" + std::to_string(serial++)))
                       .string();
        const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::error_code WriteFileAtomically(const std::string& path, std::string_view bytes,
                                    const WriteOptions& options) {
    if (path.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    const fs::path target = LinkTarget(path);
    fs::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    if (options.makeFolder) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec) return ec;
    }

    std::string tempPath;
    const int fd = CreateTemporary(folder, target, options.ownerOnly ? 0600 : 0666, tempPath);
    if (fd < 0) return LastError();

    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    // A umask that takes the owner's own bits would leave even 0600 short of them.
    const bool setMode = options.ownerOnly || replacing;
    const mode_t mode = options.ownerOnly ? 0600 : old.st_mode & 07777;
    // fsync before the rename: otherwise a crash could leave the new name on empty blocks.
    bool ok = WriteAll(fd, bytes) && (!setMode || ::fchmod(fd, mode) == 0) &&
              (!options.sync || ::fsync(fd) == 0);
    std::error_code error = ok ? std::error_code() : LastError();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = LastError();
    }
    if (ok && ::rename(tempPath.c_str(), target.c_str()) != 0) {
        ok = false;
        error = LastError();
    }
    if (!ok) {
        ::unlink(tempPath.c_str());
        return error;
    }
    if (options.sync) SyncFolder(folder);
    return {};
}

std::error_code ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LastError();
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            return std::make_error_code(std::errc::is_a_directory);
        }
        if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::error_code error = LastError();
            ::close(fd);
            bytes.clear();
            return error;
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}
