// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of an FTP directory listing.
struct FtpEntry {
    std::string name;
    bool isDirectory = false;
    bool isLink = false;     // a symbolic link; name is the link's own name, not its target
    std::uint64_t size = 0;  // bytes, as the server states them
    bool hasTime = false;
    std::int64_t time = 0;  // last write, seconds since 1970, taken as UTC

    bool operator==(const FtpEntry&) const = default;
};

// One line of a LIST answer in the Unix style ("-rw-r--r-- 1 owner group 1234 Dec 18 15:55
// name", also without the group, with "Dec 18  2025" for older files, or with an ISO date) or
// the MS-DOS style ("12-18-26  03:55PM  <DIR>  name", "... 1234 name"). now (seconds since 1970)
// gives the year of Unix dates that carry none: the latest year that does not put the date more
// than a day ahead of now. Nothing for a line that is no entry: "total 12", a heading, a blank or
// unreadable line, "." and "..", a device or pipe, a name with '/' or a control byte.
std::optional<FtpEntry> ParseFtpListingLine(std::string_view line, std::int64_t now);

// Every entry of a whole LIST answer (lines ending in "\n" or "\r\n"), in the server's order;
// a line longer than FtpListingLines::kMaxLine is no entry.
std::vector<FtpEntry> ParseFtpListing(std::string_view text, std::int64_t now);
// The same, with the current time of the process clock.
std::vector<FtpEntry> ParseFtpListing(std::string_view text);
