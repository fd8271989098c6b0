// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

// The four parts of an address: scheme "http:", host "//host/", directory "docs/api/",
// file "index.htm". Any part may be empty; query text stays in the part where it falls.
struct UrlParts {
    std::string scheme;
    std::string host;
    std::string directory;
    std::string file;
};

// Resolves reference against base (RFC 3986) and cuts the result into its parts. Passing one
// address as both cuts that address. A combination that fails yields four empty parts.
UrlParts SplitUrl(std::string_view base, std::string_view reference);

// Scheme (or "HTTP:" when empty), "//" unless the host has it, host, directory, file.
std::string BuildUrl(const UrlParts& parts);

// Gives an address typed without a scheme the HTTP scheme: "host" becomes "HTTP://host/".
// Addresses beginning with HTTP:, HTTPS:, FTP: or GOPHER: (any case) are left unchanged.
std::string NormalizeUrl(std::string_view address);

// True when the scheme part ("ftp:", "FTP:") names FTP, without regard to case.
bool IsFtpScheme(std::string_view scheme);
// True when address begins with "http://" or "https://", without regard to case.
bool IsWebAddress(std::string_view address);

// True when path names a directory (a trailing '/' is allowed).
bool IsDirectory(const std::string& path);
// Creates every directory level of path up to its last '/'; the last component is not
// created. Failures are ignored. Callers look first whether the directory is there, which it
// nearly always is, instead of a failing mkdir for every level.
void MakeDirs(const std::string& path);

// 1 when the beginning of the stored file looks like an HTML page, 0 otherwise (also when it
// does not exist or cannot be read).
int IsHtmlFile(const std::string& path);
