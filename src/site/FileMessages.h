// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <system_error>

// The messages shown when the document file cannot be written or read, naming the file.
std::string WriteFailureMessage(const std::error_code& error, const std::string& path);
std::string ReadFailureMessage(const std::error_code& error, const std::string& path);
