// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// The Content-Type a browser needs for the file at path: by its extension (without regard to
// case), else "text/html" when the file begins like a page (a stored directory page or a page
// whose address had no extension), else "application/octet-stream".
std::string ContentTypeOf(const std::string& path);
