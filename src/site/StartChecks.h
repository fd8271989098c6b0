// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What both front ends check before a download starts, so that input that can never give a
// copy is refused with a message instead of an empty run. Each returns "" when all is well,
// else the message.

// The address as typed: after the same normalising the workers apply, it must name a server.
std::string StartAddressProblem(const std::string& address);

// The download folder must exist or be creatable, and be writable. Creates it when missing.
std::string DownloadFolderProblem(const std::string& folder);

// The file --save names: its folder must exist and take new files, and the name must not be a
// folder.
std::string SaveFileProblem(const std::string& path);
