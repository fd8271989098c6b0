// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Fetches address (http, https, ftp or file) into the file at path, creating its folder.
// Blocks until the transfer ends, at most half a minute. The file is replaced only by a whole
// answer of success: after a failure an earlier file stays as it was. True on success.
bool DownloadToFile(const std::string& address, const std::string& path);
