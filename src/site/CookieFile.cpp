// SPDX-License-Identifier: MIT
#include "site/CookieFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/CookieStore.h"
#include "site/SiteFileIo.h"

namespace {

// The atomic write keeps the rights of the file it replaces: making that file private first
// means the cookies never stand in a file others may read, not even for a moment.
std::string MakePrivate(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (errno == ELOOP) return "";  // a link: the write below replaces it with a file
        return "Cannot write the cookie file " + path + ": " + std::strerror(errno);
    }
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
    if (const std::string error = ReadWholeFile(path, text); !error.empty()) return error;
    store.AddNetscape(text);
    return "";
}

std::string SaveCookieFile(const CookieStore& store, const std::string& path) {
    if (const std::string problem = MakePrivate(path); !problem.empty()) return problem;
    const std::string error = WriteFileAtomically(path, store.ToNetscape());
    if (error.empty()) ::chmod(path.c_str(), 0600);  // a link's target chose the rights above
    return error;
}
