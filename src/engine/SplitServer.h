// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

enum class ServerBrackets {
    Keep,  // "[v6]" stays as written, ready to stand in an address
    Drop,  // only the address between the brackets
};

// Splits "host", "host:port", "[v6]:port" into host and port (0 when none is written); false
// for a text that names no usable server.
bool SplitServer(std::string_view server, std::string& host, int& port, ServerBrackets brackets);
