// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace testsupport {

// Connects to address:port, sends request as it is and reads until the server closes (or ten
// seconds pass without a byte); "" when nothing answers.
std::string Exchange(const char* address, int port, const std::string& request);

}  // namespace testsupport
