// SPDX-License-Identifier: MIT
#include "site/StartChecks.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/UrlUtils.h"

std::string StartAddressProblem(const std::string& address) {
    const std::string normalized = NormalizeUrl(address);
    const UrlParts parts = SplitUrl(normalized, normalized);
    // The host part is "//name/".
    const std::string name =
        parts.host.size() > 3 ? parts.host.substr(2, parts.host.size() - 3) : std::string();
    const bool usable = !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
    if (usable) return "";
    return "cannot copy from \"" + address + "\": the address names no server";
}

std::string DownloadFolderProblem(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create the download folder " + folder + ": " + ec.message();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot write to the download folder " + folder + ": " + std::strerror(errno);
    return "";
}

std::string SaveFileProblem(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path file(path);
    if (path.empty() || path.back() == '/' || std::filesystem::is_directory(file, ec))
        return "cannot save the site document as " + path + ": it is a folder";
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    if (!std::filesystem::is_directory(folder, ec))
        return "cannot save the site document as " + path + ": its folder " + folder.string() +
               " does not exist";
    // The document is written beside its name and renamed into place: the folder must take
    // new files.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot save the site document as " + path + ": " + std::strerror(errno);
    return "";
}
