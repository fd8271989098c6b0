// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>
#include <vector>

// Every reference value of one tag text (what lies between '<' and '>'), left to right by
// position, as views into the tag: the values of the eight reference attributes as the
// reference scanner takes them.
void TagValues(std::string_view tag, std::vector<std::string_view>& values);

// The reference values of a whole page, in the order of the page, as views into it: its tags
// are cut as the reference scanner cuts them (a '<' inside a tag starts the tag anew, the text
// of a tag ends at its first NUL), without the scanner's limit on the length of one tag.
void PageTagValues(std::string_view page, std::vector<std::string_view>& values);
