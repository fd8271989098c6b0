// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

// Every reference value of one tag text (what lies between '<' and '>'), left to right by
// position, as views into the tag: the values of the eight reference attributes as the
// reference scanner takes them. With keepQueries a value runs on over '?' and '&', so that
// it keeps its query.
void TagValues(std::string_view tag, std::vector<std::string_view>& values,
               bool keepQueries = false);
