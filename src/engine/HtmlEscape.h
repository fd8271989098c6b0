// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// Text made safe to stand between tags or in a quoted attribute.
std::string HtmlEscape(std::string_view text);
