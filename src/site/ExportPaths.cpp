// SPDX-License-Identifier: MIT
#include "site/ExportPaths.h"

#include <vector>

#include "engine/LocalNaming.h"
#include "engine/PercentEscape.h"

namespace {

bool EscapedForBrowser(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return false;
    for (char kept : std::string_view("/-._~!$*+,;=@"))
        if (c == static_cast<unsigned char>(kept)) return false;
    return true;
}

std::vector<std::string_view> Components(std::string_view path) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

bool IsSafeRelative(std::string_view path) {
    if (path.empty()) return false;
    for (std::string_view part : Components(path))
        if (part.empty() || part == "." || part == "..") return false;
    return true;
}

}  // namespace

std::optional<std::string> MirrorRelativePath(const std::string& address,
                                              const std::string& localPath,
                                              const std::string& folder) {
    const std::size_t slash = localPath.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string file = localPath.substr(slash + 1);
    const std::string directory = MirrorDirectory(address);
    if (!directory.empty()) {
        const std::string relative = directory + file;
        if (localPath.size() > relative.size() && localPath.ends_with("/" + relative) &&
            IsSafeRelative(relative))
            return relative;
    }
    std::string root = folder;
    if (!root.empty() && !root.ends_with('/')) root += '/';
    if (!root.empty() && localPath.starts_with(root)) {
        std::string relative = localPath.substr(root.size());
        if (IsSafeRelative(relative)) return relative;
    }
    return std::nullopt;
}

std::string EscapeForBrowser(std::string_view path) {
    return PercentEscape(path, EscapedForBrowser);
}

std::string RelativeLink(std::string_view from, std::string_view to) {
    const std::vector<std::string_view> source = Components(from);
    const std::vector<std::string_view> target = Components(to);
    // Directories only: the last component of each is its file.
    std::size_t common = 0;
    while (common + 1 < source.size() && common + 1 < target.size() &&
           source[common] == target[common])
        ++common;
    std::string link;
    for (std::size_t i = common; i + 1 < source.size(); ++i) link += "../";
    for (std::size_t i = common; i < target.size(); ++i) {
        link += target[i];
        if (i + 1 < target.size()) link += '/';
    }
    return EscapeForBrowser(link);
}
