// SPDX-License-Identifier: MIT
#include "engine/RenderProgram.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string FindRenderProgram() {
    if (const char* named = std::getenv("TRAWLIX_RENDER"); named != nullptr && *named != 0)
        return named;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "trawlix-render", folder.parent_path() / "render" / "trawlix-render"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}
