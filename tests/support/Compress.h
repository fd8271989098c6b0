// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace testsupport {

// A body compressed as a server sends it with "Content-Encoding: <encoding>" ("gzip", "br",
// "zstd"); none when this build cannot make that encoding.
std::optional<std::string> Compressed(const std::string& encoding, const std::string& body);

}  // namespace testsupport
