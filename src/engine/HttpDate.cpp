// SPDX-License-Identifier: MIT
#include "engine/HttpDate.h"

#include <curl/curl.h>

#include <cstdio>
#include <ctime>

namespace {

// Fixed English names, as HTTP requires whatever the locale. The order matches tm_wday and tm_mon,
// which index these tables directly.
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Uses gmtime_r, which fills the caller's struct, so workers do not share a buffer. Returns false
// when the year does not fit.
bool ToGmt(std::int64_t time, std::tm& out) {
    const std::time_t t = static_cast<std::time_t>(time);
    return gmtime_r(&t, &out) != nullptr;
}

}  // namespace

std::string FormatHttpDate(std::int64_t time) {
    std::tm tm{};
    if (!ToGmt(time, tm)) return {};
    char date[64];
    std::snprintf(date, sizeof date, "%s, %02d %s %d %02d:%02d:%02d GMT", kWeekdays[tm.tm_wday],
                  tm.tm_mday, kMonths[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return date;
}

std::string FormatIfModifiedSince(std::int64_t time) {
    const std::string date = FormatHttpDate(time);
    return date.empty() ? std::string() : "If-Modified-Since: " + date;
}

bool ParseHttpDate(std::string_view text, std::int64_t& time) {
    // curl_getdate needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    const std::time_t parsed = curl_getdate(copy.c_str(), nullptr);
    if (parsed == static_cast<std::time_t>(-1)) return false;
    time = static_cast<std::int64_t>(parsed);
    return true;
}

int CompareCalendarDate(std::int64_t a, std::int64_t b) {
    std::tm ta{};
    std::tm tb{};
    // Times that cannot be converted compare as equal.
    if (!ToGmt(a, ta) || !ToGmt(b, tb)) return 0;
    // The first differing field decides: 31 Dec 1999 is before 1 Jan 2000 by the year alone.
    if (ta.tm_year != tb.tm_year) return ta.tm_year < tb.tm_year ? -1 : 1;
    if (ta.tm_mon != tb.tm_mon) return ta.tm_mon < tb.tm_mon ? -1 : 1;
    if (ta.tm_mday != tb.tm_mday) return ta.tm_mday < tb.tm_mday ? -1 : 1;
    return 0;
}
