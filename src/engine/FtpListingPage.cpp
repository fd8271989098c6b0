// SPDX-License-Identifier: MIT
#include "engine/FtpListingPage.h"

#include <cinttypes>
#include <cstdio>

#include "engine/HtmlEscape.h"
#include "engine/PercentEscape.h"

namespace {

// Kept as they are in a reference: the unreserved bytes and a few sub-delimiters that the
// reference scanner does not treat as the end of a value. All others are escaped.
bool EscapedInReference(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return false;
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '(':
        case ')':
        case '*':
        case '+':
        case ';':
        case '=':
        case '@':
            return false;
        default:
            return true;
    }
}

// Splits a time into its UTC day and the seconds of that day, then turns the day number into a
// date with whole-number arithmetic alone. Day 0 gives z 719468, era 4, doe 135080, yoe 369, doy
// 306 and mp 10, which comes out as 1970-01-01.
std::string DateText(std::int64_t time) {
    // Rounds down for times before 1970 too, so rest stays within 0 to 86399: time -1 gives day -1
    // and rest 86399, shown as 1969-12-31 23:59.
    const std::int64_t days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
    const std::int64_t rest = time - days * 86400;
    // Civil date of the day number (proleptic Gregorian).
    const std::int64_t z = days + 719468;
    // An era is 400 years of 146097 days. Years are counted from 1 March here, so a leap day falls
    // at the end of its year and needs no special case.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const std::int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February still belong to the March-based year before, hence the added 1.
    const std::int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[160];
    std::snprintf(text, sizeof text,
                  "%04" PRId64 "-%02" PRId64 "-%02" PRId64 " %02" PRId64 ":%02" PRId64, year, month,
                  day, rest / 3600, rest / 60 % 60);
    return text;
}

}  // namespace

std::string FtpEntryReference(const FtpEntry& entry) {
    std::string reference = PercentEscape(entry.name, EscapedInReference);
    // Added after the escaping, because EscapedInReference also selects '/': a slash inside a name
    // must not look like the directory mark.
    if (entry.isDirectory) reference += '/';
    return reference;
}

std::string FtpListingPageHead(std::string_view server, std::string_view path) {
    const std::string where = HtmlEscape(path) + " on " + HtmlEscape(server);
    return "<html>\n<head>\n<meta charset=\"utf-8\">\n<title>FTP directory " + where +
           "</title>\n</head>\n<body>\n<h1>FTP directory " + where + "</h1>\n<pre>\n";
}

std::string FtpListingPageLine(const FtpEntry& entry) {
    // The reference needs no HtmlEscape: '&', '<', '>' and both quote characters are among the
    // bytes EscapedInReference selects for escaping.
    std::string line = "<a href=\"" + FtpEntryReference(entry) + "\">" + HtmlEscape(entry.name) +
                       (entry.isDirectory ? "/" : "") + "</a>";
    if (entry.hasTime) line += "  " + DateText(entry.time);
    if (!entry.isDirectory) line += "  " + std::to_string(entry.size);
    line += '\n';
    return line;
}

std::string FtpListingPageTail() {
    return "</pre>\n</body>\n</html>\n";
}
