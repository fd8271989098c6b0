// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

#include "engine/FtpListing.h"

// The HTML page that stands for an FTP directory: a head naming the directory, one line with
// one link per entry, and a tail. Built in pieces so a listing can be turned into its page
// line by line as it arrives.

// "<html>" and the head of the page for the directory path (as the server knows it) on server.
std::string FtpListingPageHead(std::string_view server, std::string_view path);
// One line of the page: a link to the entry relative to the directory, directories with a
// closing '/', then its date and size. The reference is percent-encoded wherever a byte could
// end it, start a scheme, or be read as an escape; the shown name is escaped for HTML.
std::string FtpListingPageLine(const FtpEntry& entry);
std::string FtpListingPageTail();

// The reference of an entry as the page writes it ("a%20b.txt", "sub/").
std::string FtpEntryReference(const FtpEntry& entry);
