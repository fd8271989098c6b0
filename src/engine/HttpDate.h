// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The If-Modified-Since line for a stored time (seconds since 1970), in GMT, as an IMF-fixdate:
// "If-Modified-Since: Mon, 05 Jul 1999 07:08:09 GMT". The day has two digits: servers ignore a
// line whose date is no HTTP-date, and answer such a re-check with the whole body.
std::string FormatIfModifiedSince(std::int64_t time);
// The date alone: "Mon, 05 Jul 1999 07:08:09 GMT"; "" for a time gmtime cannot take.
std::string FormatHttpDate(std::int64_t time);

// Reads an HTTP date (RFC 1123, RFC 850 or asctime form) into seconds since 1970.
bool ParseHttpDate(std::string_view text, std::int64_t& time);

// Compares the calendar dates in GMT of two times: negative, 0 or positive as a is earlier,
// on the same day, or later than b. The time of day is not looked at.
int CompareCalendarDate(std::int64_t a, std::int64_t b);
