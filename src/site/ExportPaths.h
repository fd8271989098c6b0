// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Paths of a browsable export. A file's place in the export is its path below the download
// folder, '/'-separated: "host/docs/a.html".

// Where the stored copy localPath of the element at address stands below the download folder:
// found from the address's own directories when localPath ends in them, else by cutting
// folder off its front. Nothing when neither fits or the result could leave the export (an
// empty, "." or ".." component).
std::optional<std::string> MirrorRelativePath(const std::string& address,
                                              const std::string& localPath,
                                              const std::string& folder);

// A path written so that a browser finds the file of that name: every byte but letters,
// digits, '/' and "-._~!$*+,;=@" as '%' and two hex digits, so that a stored "%3D" stays
// three characters of the name and no ':', '?', '#', quote or parenthesis changes the
// meaning of the reference around it.
std::string EscapeForBrowser(std::string_view path);

// The reference from the file at `from` to the file at `to`, both places in the export:
// "../img/b.png" from "host/docs/a.html" to "host/img/b.png", escaped for a browser.
std::string RelativeLink(std::string_view from, std::string_view to);
