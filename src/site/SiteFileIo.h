// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// Whole-file reads and writes for the document file. Both return "" on success, else the
// message to show, naming the file.

// Writes bytes to a new file in the folder of path and renames it over path, keeping the mode
// of a file it replaces. On failure the old file is untouched and the new one removed.
std::string WriteFileAtomically(const std::string& path, const std::string& bytes);

std::string ReadWholeFile(const std::string& path, std::string& bytes);
