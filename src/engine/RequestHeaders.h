// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

// Header lines a user adds to every HTTP request, after the request's own lines.

// Why line cannot be added ("" when it can): it is no "Name: value" line, it holds a line
// break, or it would replace one of the lines the request sets itself (Host,
// If-Modified-Since, Accept-Charset).
std::string ExtraHeaderProblem(const std::string& line);

// The setting "ExtraHeaders" holds the lines one after the other, each ended by the two
// characters "\n" (the last one may go without).
std::vector<std::string> SplitHeaderSetting(const std::string& text);
std::string JoinHeaderSetting(const std::vector<std::string>& lines);
