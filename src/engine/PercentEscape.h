// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// text with every byte that mustEscape picks written as '%' and two upper-case hex digits.
std::string PercentEscape(std::string_view text, bool (*mustEscape)(unsigned char));
