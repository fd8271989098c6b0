// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace testsupport {

// The MD5 digest of text as 32 lower-case hexadecimal digits (RFC 1321), for the test
// server's Digest authentication.
std::string Md5Hex(const std::string& text);

}  // namespace testsupport
