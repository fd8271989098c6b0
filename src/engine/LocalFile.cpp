// SPDX-License-Identifier: MIT
#include "engine/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/PartFiles.h"

namespace {

std::string Directory(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Directory creation failures are ignored where the directories are made; when the file then
// cannot be created for a missing directory, making the first missing level again tells why.
int MissingDirectoryReason(const std::string& directory) {
    std::string level = directory;
    while (!level.empty() && level.back() == '/') level.pop_back();
    std::string missing;
    struct stat status {};
    while (!level.empty() && ::stat(level.c_str(), &status) != 0) {
        missing = level;
        const std::size_t slash = level.rfind('/');
        if (slash == std::string::npos) break;
        level.erase(slash);
    }
    if (missing.empty()) return ENOENT;
    return ::mkdir(missing.c_str(), 0777) == 0 ? ENOENT : errno;
}

std::atomic<unsigned> g_serial{0};

// Unnamed files need O_TMPFILE from the file system and /proc to give them a name; without
// either, and when TRAWLIX_TEMP_FILES=named asks for it, the files are named ones.
std::atomic<int>& UnnamedChoice() {
    static std::atomic<int> choice{-1};  // -1 not yet decided, 0 named, 1 unnamed
    return choice;
}

bool UnnamedWanted() {
    int choice = UnnamedChoice().load(std::memory_order_relaxed);
    if (choice < 0) {
        const char* forced = std::getenv("TRAWLIX_TEMP_FILES");
        const bool named = forced != nullptr && std::string_view(forced) == "named";
        choice = !named && ::access("/proc/self/fd", X_OK) == 0 ? 1 : 0;
        UnnamedChoice().store(choice, std::memory_order_relaxed);
    }
    return choice == 1;
}

// The file system cannot make unnamed files: EOPNOTSUPP where it says so, EISDIR and EINVAL
// from kernels and file systems that do not know the flag.
bool LacksUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

void LocalFile::UseUnnamedFiles(bool unnamed) {
    UnnamedChoice().store(unnamed ? 1 : 0, std::memory_order_relaxed);
}

LocalFile::~LocalFile() {
    Discard();
}

// A new copy costs one entry in its directory: the unnamed file is linked in under the
// target's name when it is whole. Only a copy that replaces an older one takes a temporary
// name, which the rename then removes.
bool LocalFile::Create(const std::string& target) {
    m_target = target;
    m_error = 0;
    m_unnamed = false;
    const std::string directory = Directory(target);
    bool tryNamed = true;
    if (UnnamedWanted()) {
        m_fd = ::open(directory.empty() ? "." : directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                      0666);
        if (m_fd >= 0) {
            m_unnamed = true;
            return true;
        }
        tryNamed = LacksUnnamedFiles(errno);
    }
    if (tryNamed && CreateNamed(directory)) return true;
    m_error = errno == ENOENT ? MissingDirectoryReason(directory) : errno;
    return false;
}

bool LocalFile::CreateNamed(const std::string& directory) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = PartFiles::NameFor(directory, g_serial.fetch_add(1));
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            PartFiles::Opened(m_temporary);
            return true;
        }
        if (errno != EEXIST) break;
    }
    m_temporary.clear();
    return false;
}

bool LocalFile::Write(const char* data, std::size_t count) {
    if (m_fd < 0) {
        if (m_error == 0) m_error = EBADF;
        return false;
    }
    while (count > 0) {
        const ssize_t written = ::write(m_fd, data, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            m_error = errno;
            return false;
        }
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

bool LocalFile::Close() {
    if (m_fd < 0) return m_error == 0;
    // A file system may report a failed write only when the file is closed.
    const int closed = ::close(m_fd);
    m_fd = -1;
    if (closed != 0 && m_error == 0) m_error = errno;
    return m_error == 0;
}

bool LocalFile::Commit() {
    if (m_unnamed) return CommitUnnamed();
    if (m_temporary.empty()) {
        if (m_error == 0) m_error = EBADF;
        return false;
    }
    if (!Close() || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        if (m_error == 0) m_error = errno;
        Discard();
        return false;
    }
    PartFiles::Closed(m_temporary);
    m_temporary.clear();
    return true;
}

bool LocalFile::CommitUnnamed() {
    if (m_fd < 0 || m_error != 0) {
        if (m_error == 0) m_error = EBADF;
        Discard();
        return false;
    }
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, m_target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        if (Close()) return true;
        // The name was new and is ours: a copy whose last write failed must not stay.
        ::unlink(m_target.c_str());
        return false;
    }
    if (errno != EEXIST) {
        m_error = errno;
        Discard();
        return false;
    }
    // An older copy has the name: the new one gets a temporary name, then takes the target's
    // in one rename, so a reader finds the old copy or the new one, never neither.
    const std::string directory = Directory(m_target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporary = PartFiles::NameFor(directory, g_serial.fetch_add(1));
        if (::linkat(AT_FDCWD, self, AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_temporary = std::move(temporary);
            PartFiles::Opened(m_temporary);
            m_unnamed = false;
            return Commit();
        }
        if (errno != EEXIST) break;
    }
    m_error = errno;
    Discard();
    return false;
}

void LocalFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    m_unnamed = false;
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        PartFiles::Closed(m_temporary);
    }
    m_temporary.clear();
}
