// SPDX-License-Identifier: MIT
#include "support/HttpDateText.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace testsupport {
namespace {

// Converts between seconds since 1970 and HTTP date text in GMT, using these English name tables
// in both directions. FormatHttpDate indexes them with the fields gmtime_r fills in, so Sunday and
// January must stay at 0. ParseHttpDate tells the forms apart by their comma, looks the month up
// through MonthIndex and lets timegm do the arithmetic; the day name is skipped unchecked.
const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

int MonthIndex(const char* name) {
    for (int i = 0; i < 12; ++i) {
        if (strncasecmp(name, kMonths[i], 3) == 0) return i;
    }
    return -1;
}

}  // namespace

// Written by hand rather than with strftime so that the process locale cannot change the names.
std::string FormatHttpDate(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return text;
}

std::optional<std::int64_t> ParseHttpDate(const std::string& text) {
    char month[4] = {};
    int day = 0, year = 0, hour = 0, minute = 0, second = 0;
    const char* comma = std::strchr(text.c_str(), ',');
    bool ok = false;
    if (comma) {
        ok = std::sscanf(comma + 1, " %d %3s %d %d:%d:%d", &day, month, &year, &hour, &minute,
                         &second) == 6;
        if (!ok) {
            // "06-Nov-94" fails the first pattern, where %3s takes "-No" and the year then meets a
            // "v".
            ok = std::sscanf(comma + 1, " %d-%3s-%d %d:%d:%d", &day, month, &year, &hour, &minute,
                             &second) == 6;
            // Two-digit years pivot at 70: 94 becomes 1994 and 26 becomes 2026.
            if (ok && year < 100) year += year >= 70 ? 1900 : 2000;
        }
    } else {
        ok = std::sscanf(text.c_str(), "%*3s %3s %d %d:%d:%d %d", month, &day, &hour, &minute,
                         &second, &year) == 6;
    }
    const int monthIndex = ok ? MonthIndex(month) : -1;
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (monthIndex < 0 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return std::nullopt;
    }
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = monthIndex;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm));
}

}  // namespace testsupport
