// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

inline constexpr int kExitDone = 0;
inline constexpr int kExitDocument = 1;  // the site document could not be read or written
inline constexpr int kExitUsage = 2;
// The start address could not be stored, or an element failed for the network or the local
// disk (a full disk included).
inline constexpr int kExitFailed = 3;
// A download stopped by a signal exits with 128 + the signal's number (130 for SIGINT).
inline constexpr int kExitSignalBase = 128;

// trawlix-cli: args without the program name; returns the exit status.
int RunCli(const std::vector<std::string>& args, const std::string& version, std::FILE* out,
           std::FILE* err);

// "Trawlix: 12 known, 12 stored, 0034 KB received"
std::string SummaryLine(int found, int fetched, std::int64_t bytes);
