// SPDX-License-Identifier: MIT
// Address functions together with local naming: whatever the page and the reference, the
// local path stays inside the download folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzTemp.h"
#include "engine/LocalNaming.h"
#include "engine/UrlUtils.h"

namespace fs = std::filesystem;

namespace {

void CheckInside(const std::string& folder, const std::string& localPath) {
    if (localPath.empty()) return;
    if (localPath.compare(0, folder.size(), folder) != 0) std::abort();
    if (localPath.size() > kMaxLocalPath) std::abort();
    const fs::path rest = fs::path(localPath.substr(folder.size()));
    for (const auto& component : rest) {
        const std::string name = component.string();
        if (name.empty() || name == "." || name == ".." || name.size() > kMaxLocalName)
            std::abort();
    }
    const fs::path normal = fs::path(localPath).lexically_normal();
    if (normal.string().compare(0, folder.size(), folder) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string_view base = cut == std::string_view::npos ? input : input.substr(0, cut);
    const std::string_view reference =
        cut == std::string_view::npos ? input : input.substr(cut + 1);

    const UrlParts parts = SplitUrl(base, reference);
    const std::string address = BuildUrl(parts);
    const std::string normalized = NormalizeUrl(reference);
    (void)normalized;

    static int runs = 0;
    const std::string folder = FuzzFolder() + "mirror/";
    const LocalTarget target = PrepareLocalPath(address, folder);
    CheckInside(folder, target.localPath);
    // Keep the folder small: the directories made for earlier inputs are of no use, and one
    // removal of many of them can outlast the time an input may take on a loaded machine.
    if (++runs % 64 == 0) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    return 0;
}
