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

// ResolveUrl for callers that resolve many references: the result goes into a string of the
// caller's, and the scratch text of a merge is kept, so a steady stream of references
// allocates nothing once the buffers have grown.
class UrlResolver {
  public:
    // Writes the resolved address into out (replacing its text); false, with out unspecified,
    // when the combination fails.
    bool Resolve(std::string_view base, std::string_view reference, std::string& out);

  private:
    std::string m_merged;
};

// Views of the four address parts within one resolved address, cut as SplitUrl cuts them. The
// parts follow each other without a gap: scheme, host, directory and file together are the
// whole address.
struct UrlPartViews {
    std::string_view scheme;
    std::string_view host;
    std::string_view directory;
    std::string_view file;
};
UrlPartViews CutUrl(std::string_view address);
