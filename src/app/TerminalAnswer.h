// SPDX-License-Identifier: MIT
#pragma once

#include <cstdio>
#include <optional>
#include <string>

// "--help" and "--version" are answered on the terminal before the toolkit starts, so they
// work without a display. The program's exit status when one of them was given, else nothing.
std::optional<int> AnswerOnTerminal(int argc, char** argv, const std::string& version,
                                    std::FILE* out);
