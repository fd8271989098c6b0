// SPDX-License-Identifier: MIT
#include "engine/LocalNaming.h"

#include <cstdint>
#include <mutex>
#include <vector>

#include "engine/Globals.h"
#include "engine/HashRoute.h"

namespace {

// Turns an address into a path below a folder and creates the directories for it. PrepareLocalPath
// splits the address, and its host, directory segments and file name each pass through
// LocalComponent, so none of them can hold a slash or step up a directory. Two limits are kept
// with hash tags of fixed length: Shorten cuts a single long name, and JoinDirectories folds the
// deepest directories when the whole path would be too long.
constexpr std::size_t kHashTag = 17;              // "~" and 16 hex digits
constexpr std::size_t kFoldedDir = kHashTag + 1;  // a hashed directory and its '/'
constexpr std::size_t kMaxKeptExtension = 16;

std::string HashTag(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : text) {
        hash ^= c;
        // The product is meant to wrap at 64 bits.
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag = "~";
    // Leading zeros are written too, so the tag is 17 bytes for every hash, as kHashTag requires.
    for (int shift = 60; shift >= 0; shift -= 4) tag += kHex[(hash >> shift) & 0xF];
    return tag;
}

std::string Shorten(const std::string& name) {
    if (name.size() <= kMaxLocalName) return name;
    std::string extension;
    const std::size_t dot = name.rfind('.');
    // The length counts the dot. A dot at the very start does not begin an extension.
    if (dot != std::string::npos && dot > 0 && name.size() - dot <= kMaxKeptExtension) {
        extension = name.substr(dot);
    }
    // A 300-byte name ending in ".html" keeps 255 - 17 - 5 = 233 bytes and comes out at 255. The
    // longest extension still leaves 222, so the subtraction cannot wrap.
    std::size_t keep = kMaxLocalName - kHashTag - extension.size();
    // Do not cut a UTF-8 sequence in two.
    while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80) --keep;
    return name.substr(0, keep) + HashTag(name) + extension;
}

// The segments of a directory part; a last segment without its closing '/' ("docs" of
// http://host/docs) is a directory as well.
std::vector<std::string> DirectorySegments(std::string_view directory) {
    std::vector<std::string> segments;
    while (!directory.empty()) {
        const std::size_t slash = directory.find('/');
        // An empty segment becomes "_", so "a//b/" gives "a", "_" and "b"; the closing slash adds
        // none.
        segments.push_back(LocalComponent(directory.substr(0, slash)));
        directory.remove_prefix(slash == std::string_view::npos ? directory.size() : slash + 1);
    }
    return segments;
}

// prefix followed by the segments, each closed by '/'. When the whole local path would pass
// kMaxLocalPath, the segments that do not fit are replaced by one hashed component. The caller
// has checked that prefix, one folded directory and the file name fit.
std::string JoinDirectories(std::string path, const std::vector<std::string>& segments,
                            std::size_t fileLength) {
    std::size_t total = path.size() + fileLength;
    for (const std::string& segment : segments) total += segment.size() + 1;
    std::size_t i = 0;
    for (; i < segments.size(); ++i) {
        // Unless everything fits, 18 bytes stay reserved for the folded directory. With a prefix
        // of 3800, a file name of 100 and two segments of 150, the total is 4202. The first
        // segment fits (3800 + 151 + 18 + 100 = 4069), the second would make 4220 and is folded.
        const std::size_t room = total <= kMaxLocalPath ? 0 : kFoldedDir;
        if (path.size() + segments[i].size() + 1 + room + fileLength > kMaxLocalPath) break;
        path += segments[i];
        path += '/';
    }
    if (i < segments.size()) {
        std::string rest;
        // The slashes are hashed as well, so "a/b" and "ab" get different tags.
        for (; i < segments.size(); ++i) rest += segments[i] + '/';
        path += HashTag(rest);
        path += '/';
    }
    return path;
}

}  // namespace

std::string MakeFileName(const std::string& file) {
    if (!file.empty()) return file;
    // Each call with an empty part takes a new number, even for the same address.
    return "index_" + std::to_string(IndexPageCounter.fetch_add(1)) + ".html";
}

std::string LocalComponent(std::string_view name) {
    if (name.empty()) return "_";
    // These two names would mean the directory itself and its parent, so they are spelled out as
    // text.
    if (name == ".") return "%2e";
    if (name == "..") return "%2e%2e";
    std::string out(name);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/' || c == '\\') c = '_';
    }
    // Shortening comes last, on a name of unchanged length, as each byte was replaced by one byte.
    return Shorten(out);
}

std::string LocalHostName(std::string_view host) {
    if (!host.starts_with("//")) return {};
    host.remove_prefix(2);
    // The path is cut off before the search for '@', so an '@' in the path is not taken for user
    // information. "//user:pw@host:8080/" gives "host:8080".
    host = host.substr(0, host.find('/'));
    const std::size_t at = host.rfind('@');
    if (at != std::string_view::npos) host.remove_prefix(at + 1);
    if (host.empty() || host.front() == ':') return {};
    return LocalComponent(host);
}

std::string MirrorDirectory(const std::string& address) {
    const std::string document(WithoutHashRoute(address));
    const UrlParts parts = SplitUrl(document, document);
    std::string directory = LocalHostName(parts.host);
    if (directory.empty()) return directory;
    directory += '/';
    for (const std::string& segment : DirectorySegments(parts.directory)) {
        directory += segment;
        directory += '/';
    }
    return directory;
}

std::string QueryFileName(std::string_view name, std::string_view query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : query) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F ||
            std::string_view("/\\%:*?\"<>|#").find(c) != std::string_view::npos) {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0xF];
        } else {
            escaped += c;
        }
    }
    const std::size_t dot = name.rfind('.');
    const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
    std::string out(name.substr(0, stem));
    out += '@';
    out += escaped;
    out += name.substr(stem);
    return out;
}

LocalTarget PrepareLocalPath(const std::string& address, const std::string& folder,
                             bool keepQueries) {
    LocalTarget target;
    std::string_view query;
    const std::size_t routeStart = HashRouteStart(address);
    const std::string_view route = routeStart == std::string::npos
                                       ? std::string_view()
                                       : std::string_view(address).substr(routeStart);
    std::string path(std::string_view(address).substr(0, routeStart));
    if (keepQueries) {
        // The query starts at the first '?' after the host.
        const std::size_t scheme = address.find("//");
        const std::size_t host = address.find('/', scheme == std::string::npos ? 0 : scheme + 2);
        const std::size_t mark = path.find('?', host == std::string::npos ? 0 : host);
        if (host != std::string::npos && mark != std::string::npos) {
            query = std::string_view(address).substr(mark + 1, path.size() - mark - 1);
            path.resize(mark);
        }
    }
    target.parts = SplitUrl(path, path);
    target.canonical = BuildUrl(target.parts);
    if (keepQueries && !query.empty()) {
        target.canonical += '?';
        target.canonical += query;
    }

    const std::string host = LocalHostName(target.parts.host);
    if (host.empty() || folder.empty()) return target;
    std::string prefix = folder;
    if (!prefix.ends_with('/')) prefix += '/';
    prefix += host;
    prefix += '/';
    if (prefix.size() + kFoldedDir + kMaxLocalName > kMaxLocalPath) return target;

    const std::vector<std::string> segments = DirectorySegments(target.parts.directory);
    std::string name = MakeFileName(target.parts.file);
    if (!query.empty()) name = QueryFileName(name, query);
    // A hash route is stored beside its document, under a name of its own.
    if (!route.empty()) name = QueryFileName(name, route);
    const std::string file = LocalComponent(name);
    const std::string directory = JoinDirectories(std::move(prefix), segments, file.size());
    // Nearly every element lands in a directory made for an earlier one. The look-up needs
    // no lock; only the making is done under it, so that no worker waits on another's
    // file-system calls.
    if (!IsDirectory(directory)) {
        std::lock_guard lock(ElementLock);
        MakeDirs(directory);
    }
    target.localPath = directory + file;
    return target;
}
