// SPDX-License-Identifier: MIT
#include "site/CopyRequest.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <optional>

#include "base/AsciiText.h"
#include "engine/HtmlEscape.h"
#include "site/ContentTypes.h"
#include "site/ExportPaths.h"

namespace {

// Nothing when an escape is broken or the name would hold a NUL.
std::optional<std::string> Decode(const std::string& path) {
    std::string decoded;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        if (i + 2 >= path.size()) return std::nullopt;
        const int high = ascii::HexValue(path[i + 1]);
        const int low = ascii::HexValue(path[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (decoded.find('\0') != std::string::npos) return std::nullopt;
    return decoded;
}

bool HasDotSegment(const std::string& path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string_view segment(path.data() + start, end - start);
        if (segment == "." || segment == "..") return true;
        start = end + 1;
    }
    return false;
}

// The real path of an existing file, without symbolic links; nothing when it cannot be found.
std::optional<std::string> RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

}  // namespace

CopyReply CopyErrorReply(int status, std::string reason) {
    CopyReply reply;
    reply.status = status;
    reply.body = "<!DOCTYPE html>\n<title>" + std::to_string(status) + " " + reason +
                 "</title>\n<h1>" + std::to_string(status) + " " + reason + "</h1>\n";
    reply.reason = std::move(reason);
    reply.headers.emplace_back("Content-Type", "text/html");
    return reply;
}

namespace {

CopyReply Error(int status, std::string reason) {
    return CopyErrorReply(status, std::move(reason));
}

CopyReply Listing(const std::string& folder, const std::string& shownPath) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info = {};
            if (::stat((folder + name).c_str(), &info) != 0) continue;
            names.push_back(S_ISDIR(info.st_mode) ? name + "/" : name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    CopyReply reply;
    const std::string title = "Index of " + HtmlEscape(shownPath);
    reply.body = "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<title>" + title + "</title>\n<h1>" +
                 title + "</h1>\n<ul>\n";
    if (shownPath != "/") reply.body += "<li><a href=\"../\">../</a></li>\n";
    for (const std::string& name : names)
        reply.body +=
            "<li><a href=\"" + EscapeForBrowser(name) + "\">" + HtmlEscape(name) + "</a></li>\n";
    reply.body += "</ul>\n";
    reply.headers.emplace_back("Content-Type", "text/html");
    return reply;
}

}  // namespace

CopyReply AnswerCopyRequest(const std::string& root, const std::string& method,
                            const std::string& target) {
    if (method != "GET" && method != "HEAD") {
        CopyReply reply = Error(405, "Method Not Allowed");
        reply.headers.emplace_back("Allow", "GET, HEAD");
        return reply;
    }
    if (!target.starts_with('/')) return Error(400, "Bad Request");
    const std::size_t queryStart = target.find_first_of("?#");
    const std::string rawPath = target.substr(0, queryStart);
    const std::optional<std::string> path = Decode(rawPath);
    if (!path) return Error(400, "Bad Request");
    if (HasDotSegment(*path)) return Error(403, "Forbidden");

    const std::string full = root + path->substr(1);
    struct stat info = {};
    if (::stat(full.c_str(), &info) != 0) return Error(404, "Not Found");
    const std::optional<std::string> real = RealPath(full);
    const std::string rootWithoutSlash = root.substr(0, root.size() - 1);
    if (!real || (*real != rootWithoutSlash && !real->starts_with(root)))
        return Error(403, "Forbidden");

    std::string file = full;
    if (S_ISDIR(info.st_mode)) {
        if (!path->ends_with('/')) {
            CopyReply reply = Error(301, "Moved Permanently");
            const std::string query =
                queryStart == std::string::npos ? "" : target.substr(queryStart);
            reply.headers.emplace_back("Location", rawPath + "/" + query);
            return reply;
        }
        file = full + "index.html";
        struct stat index = {};
        const std::optional<std::string> realIndex = RealPath(file);
        if (::stat(file.c_str(), &index) != 0 || !S_ISREG(index.st_mode) || !realIndex ||
            !realIndex->starts_with(root))
            return Listing(full, *path);
        info = index;
    } else if (!S_ISREG(info.st_mode)) {
        return Error(403, "Forbidden");
    }
    CopyReply reply;
    reply.file = file;
    reply.fileSize = static_cast<std::uint64_t>(info.st_size);
    reply.headers.emplace_back("Content-Type", ContentTypeOf(file));
    return reply;
}
