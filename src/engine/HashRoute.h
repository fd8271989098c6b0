// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string_view>

// A single-page site's scripts may show other content for the same document under another
// fragment: "#/about", "#!/about". Such a hash route is a page of its own; its address keeps
// the fragment in the element list, while the transfer asks for the document without it.
// Where the route of address begins (its '#'), or npos when the address has no fragment or
// a fragment that only names a place in the page ("#top", "#").
std::size_t HashRouteStart(std::string_view address);

// The address without its hash route; the whole address when it has none.
std::string_view WithoutHashRoute(std::string_view address);
