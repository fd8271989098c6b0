// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A cookie of the download as the renderer takes it: the address whose answer could have set
// it, and the Set-Cookie value that sets it again there.
struct RenderCookie {
    std::string address;    // "https://example.com/shop/"
    std::string setCookie;  // "id=42; Domain=example.com; Path=/shop/; Secure; HttpOnly"
};

// The cookies of a text in the Netscape cookie-file format, as CookieStore::ToNetscape writes
// it. A line whose host, path, name or value could change what the Set-Cookie value says (a
// ';', a space in a name, a control character) is left out: the renderer would read it as
// another cookie or other attributes.
std::vector<RenderCookie> RenderCookiesOf(std::string_view netscape);
