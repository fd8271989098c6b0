// SPDX-License-Identifier: MIT
#include "site/SiteFileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// Replaces or reads a whole file with POSIX calls and turns errno into the message to show. A
// write goes to a fresh temporary beside the target, is flushed to disk and renamed over the
// target, and then the folder is flushed too; a failure up to the rename removes the temporary.
// The helpers report errors through errno, so it must be copied before a later call can change it.
std::string WriteFailure(int error, const std::string& path) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return "Destination disk drive is full.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Access to " + path + " was denied.";
        default:
            return "An error occurred while writing " + path + ": " + std::strerror(error) + ".";
    }
}

std::string ReadFailure(int error, const std::string& path) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return path + " was not found.";
        case EACCES:
        case EPERM:
            return "Access to " + path + " was denied.";
        default:
            return "An error occurred while reading " + path + ": " + std::strerror(error) + ".";
    }
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens a fresh file beside path; O_EXCL keeps two saves (or two programs) apart.
int CreateTemporary(const std::string& path, std::string& tempPath) {
    // Shared by the threads of the process, so two saves at once try different names.
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The target's own folder keeps both names on one file system, which rename needs. With
        // process 12 and serial 3, docs/a.tlx gives docs/.a.tlx.tmp-12-3.
        tempPath = FolderOf(path) + "." + NameOf(path) + ".tmp-" + std::to_string(getpid()) + "-" +
                   std::to_string(serial++);
        const int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Another try helps only when the name was taken; any other error goes to the caller in
        // errno.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than asked: if it takes 4 of 10, the next round sends 6 from
        // offset 4.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& path) {
    const std::string folder = FolderOf(path);
    // A path without a slash lies in the current folder. Failures here are ignored, because the
    // renamed file is already in place.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

}  // namespace

std::string WriteFileAtomically(const std::string& path, const std::string& bytes) {
    std::string tempPath;
    const int fd = CreateTemporary(path, tempPath);
    if (fd < 0) return WriteFailure(errno, path);

    struct stat old {};
    // fchmod is not cut by the umask, unlike the 0666 given to open, so the old mode is carried
    // over exactly.
    if (stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) fchmod(fd, old.st_mode & 07777);

    // fsync before the rename: otherwise a crash could leave the new name on empty blocks.
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    // Copied now, since close and unlink may overwrite errno; the value matters only if ok is
    // false.
    int error = errno;
    // close can report a late write error. It counts as a failure, but does not hide an earlier
    // one.
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(tempPath.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(tempPath.c_str());
        return WriteFailure(error, path);
    }
    SyncFolder(path);
    return "";
}

std::string ReadWholeFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ReadFailure(errno, path);
    struct stat info {};
    if (fstat(fd, &info) == 0) {
        // open succeeds on a folder when reading, so it is turned away here with a fitting error.
        if (S_ISDIR(info.st_mode)) {
            close(fd);
            return ReadFailure(EISDIR, path);
        }
        // The size is only a hint to save reallocations; the loop below reads until the end of the
        // file.
        if (S_ISREG(info.st_mode)) bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char block[65536];
    for (;;) {
        const ssize_t n = read(fd, block, sizeof block);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            close(fd);
            bytes.clear();
            return ReadFailure(error, path);
        }
        bytes.append(block, static_cast<std::size_t>(n));
    }
    close(fd);
    return "";
}
