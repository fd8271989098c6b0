// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Resolves reference against base by the rules of RFC 3986 section 5.2 (strict: a reference
// with a scheme of its own is taken as it is). Nothing is percent-encoded or decoded and the
// scheme keeps its case. The result is in the form the engine cuts into parts: the fragment is
// dropped (it never reaches a server) and an address with an authority always has a path, so
// "http://host" comes back as "http://host/". Fails when a relative reference meets a base
// without a scheme.
std::optional<std::string> ResolveUrl(std::string_view base, std::string_view reference);

// The path with its "." and ".." segments removed (RFC 3986 section 5.2.4).
std::string RemoveDotSegments(std::string_view path);
