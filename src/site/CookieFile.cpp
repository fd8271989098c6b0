// SPDX-License-Identifier: MIT
#include "site/CookieFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/WholeFile.h"
#include "engine/CookieStore.h"
#include "site/FileMessages.h"

namespace {

// The atomic write keeps the rights of the file it replaces: making that file private first
// means the cookies never stand in a file others may read, not even for a moment.
std::string MakePrivate(const std::string& path) {
    // Through a link, as the write below goes: the file it ends in is the one replaced.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return "Cannot write the cookie file " + path + ": " + std::strerror(errno);
    const bool ok = ::fchmod(fd, 0600) == 0;
    const int error = errno;
    ::close(fd);
    if (!ok) return "Cannot write the cookie file " + path + ": " + std::strerror(error);
    return "";
}

}  // namespace

std::string CookieFileBeside(const std::string& documentPath) {
    return documentPath + ".cookies";
}

std::string LoadCookieFile(CookieStore& store, const std::string& path) {
    std::string text;
    if (const std::error_code error = ReadWholeFile(path, text))
        return ReadFailureMessage(error, path);
    store.AddNetscape(text);
    return "";
}

std::string SaveCookieFile(const CookieStore& store, const std::string& path) {
    if (std::string problem = MakePrivate(path); !problem.empty()) return problem;
    if (const std::error_code error = WriteFileAtomically(path, store.ToNetscape()))
        return WriteFailureMessage(error, path);
    return "";
}
