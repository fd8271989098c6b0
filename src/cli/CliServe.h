// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <string>

// trawlix-cli --serve DIR [--port N]: serves the copy in DIR on 127.0.0.1 until SIGINT or
// SIGTERM, after printing its address on out. The stop signals must be installed. Returns the
// exit status.
int RunServe(const std::string& folder, int port, std::FILE* out, std::FILE* err);
