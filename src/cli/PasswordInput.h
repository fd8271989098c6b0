// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Where trawlix-cli takes a password from: never the command line, where every user of the
// machine can read it.

// The first line of the file, without its line end: "" on success, else the message to show.
// A file others may read is used all the same, with a warning in warning.
std::string ReadPasswordFile(const std::string& path, std::string& password, std::string& warning);

// Asks on the controlling terminal with echo off: "" on success, else the message to show
// (no terminal, end of input, or a stop signal received while asking).
std::string AskPassword(const std::string& prompt, std::string& password);
