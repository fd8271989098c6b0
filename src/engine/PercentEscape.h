// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// text with every byte that mustEscape picks written as '%' and two upper-case hex digits.
std::string PercentEscape(std::string_view text, bool (*mustEscape)(unsigned char));

// text with every '%' followed by two hex digits turned into the byte they give; every other
// byte, a '%' of a broken escape included, stays as it is.
std::string PercentDecode(std::string_view text);
