// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

// RFC 1123 date ("Sun, 06 Nov 1994 08:49:37 GMT") of seconds since 1970, and back; the parser
// also takes the RFC 850 and asctime forms.
std::string FormatHttpDate(std::int64_t seconds);
std::optional<std::int64_t> ParseHttpDate(const std::string& text);

}  // namespace testsupport
