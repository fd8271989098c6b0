// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

// "--help" and "--version" are answered on the terminal before the toolkit starts, so they
// work without a display, and so is an option of two dashes that the program does not know.
// The program's exit status when one of them was given, else nothing.
std::optional<int> AnswerOnTerminal(int argc, char** argv, const std::string& version,
                                    std::FILE* out, std::FILE* err);

// Without a display to open (no DISPLAY, no WAYLAND_DISPLAY, no QT_QPA_PLATFORM) says so on
// err in one line and gives the exit status 1, before the toolkit would abort; else nothing.
std::optional<int> RefuseWithoutDisplay(std::FILE* err);

// Says on err that the option is not known; the exit status of a usage error.
int RefuseUnknownOption(std::string_view option, std::FILE* err);
