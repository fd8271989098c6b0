// SPDX-License-Identifier: MIT
#include "engine/LocalFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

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

}  // namespace

LocalFile::~LocalFile() {
    Discard();
}

bool LocalFile::Create(const std::string& target) {
    static std::atomic<unsigned> serial{0};
    m_target = target;
    m_error = 0;
    const std::string directory = Directory(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = PartFiles::NameFor(directory, serial.fetch_add(1));
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0) {
            PartFiles::Opened(m_temporary);
            return true;
        }
        if (errno != EEXIST) break;
    }
    m_error = errno == ENOENT ? MissingDirectoryReason(directory) : errno;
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

void LocalFile::Discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        PartFiles::Closed(m_temporary);
    }
    m_temporary.clear();
}
