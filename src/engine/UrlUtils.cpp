// SPDX-License-Identifier: MIT
#include "engine/UrlUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/AsciiText.h"
#include "engine/UrlResolver.h"

namespace {}  // namespace

UrlParts SplitUrl(std::string_view base, std::string_view reference) {
    UrlParts parts;
    UrlResolver resolver;
    std::string combined;
    // A reference that cannot be resolved returns parts as constructed.
    if (!resolver.Resolve(base, reference, combined)) return parts;
    // The views point into combined, which must stay unchanged until they have been read.
    const UrlPartViews views = CutUrl(combined);
    parts.scheme = views.scheme;
    parts.host = views.host;
    parts.directory = views.directory;
    parts.file = views.file;
    return parts;
}

std::string BuildUrl(const UrlParts& parts) {
    std::string url;
    // The 7 covers "HTTP:" and "//", the most that is added to the parts.
    url.reserve(7 + parts.scheme.size() + parts.host.size() + parts.directory.size() +
                parts.file.size());
    url = parts.scheme.empty() ? std::string_view("HTTP:") : std::string_view(parts.scheme);
    if (!parts.host.starts_with("//")) url += "//";
    url += parts.host;
    url += parts.directory;
    url += parts.file;
    return url;
}

bool IsFtpScheme(std::string_view scheme) {
    return ascii::FindNoCase(scheme, "ftp") != std::string_view::npos;
}

bool IsWebAddress(std::string_view address) {
    return ascii::StartsWithNoCase(address, "http://") ||
           ascii::StartsWithNoCase(address, "https://");
}

std::string NormalizeUrl(std::string_view address) {
    for (std::string_view scheme : {"HTTP:", "HTTPS:", "FTP:", "GOPHER:"}) {
        if (ascii::StartsWithNoCase(address, scheme)) return std::string(address);
    }
    std::string out = "HTTP:";
    if (!address.starts_with("//")) out += "//";
    out += address;
    if (!address.ends_with('/')) out += '/';
    return out;
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void MakeDirs(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0777);
    }
}

int IsHtmlFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buffer[1024];
    size_t filled = 0;
    while (filled < sizeof buffer) {
        const ssize_t got = ::read(fd, buffer + filled, sizeof buffer - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    ::close(fd);
    const std::string_view text(buffer, filled);
    for (std::string_view tag : {"<html>", "<head", "<body"}) {
        if (ascii::FindNoCase(text, tag) != std::string_view::npos) return 1;
    }
    return 0;
}
