// SPDX-License-Identifier: MIT
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// A private folder for one fuzzing process, removed at exit.
inline const std::string& FuzzFolder() {
    static const std::string folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "trawlix-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        // The exit handler captures nothing, so the path it uses must be static. It is constructed
        // before atexit is called, so it is destroyed only after the handler has run.
        static const std::string removeAtExit = pattern;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return pattern + "/";
    }();
    return folder;
}
