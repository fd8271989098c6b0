// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// Every regular file below folder, as paths relative to it, sorted.
std::vector<std::string> ListFiles(const std::string& folder);
// The whole file; "" when it cannot be read.
std::string ReadFile(const std::string& path);
// Writes content as the file, making the folders on the way.
void WriteFile(const std::string& path, const std::string& content);

}  // namespace testsupport
