// SPDX-License-Identifier: MIT
#include "engine/FtpListing.h"

#include <array>

#include "base/AsciiText.h"
#include "engine/Clock.h"
#include "engine/FtpListingLines.h"

namespace {

// A blank-separated word of a listing line. end lets NameAfter cut the name out of the line
// itself, since a name with blanks spans several tokens; text is a view and lives no longer than
// the line.
struct Token {
    std::string_view text;
    std::size_t end;  // offset just past the token in the line
};

std::vector<Token> Tokens(std::string_view line) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) tokens.push_back({line.substr(start, i - start), i});
    }
    return tokens;
}

bool AllDigits(std::string_view text, std::size_t minLength, std::size_t maxLength) {
    if (text.size() < minLength || text.size() > maxLength) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Does not check for non-digits or overflow: callers have passed the text through AllDigits with
// at most four digits.
int Number(std::string_view digits) {
    int value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return value;
}

// A byte count; sizes beyond what 64 bits hold are taken as the largest.
bool Size(std::string_view text, std::uint64_t& size) {
    if (!AllDigits(text, 1, 64)) return false;
    size = 0;
    for (char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so size never wraps: with 1844674407370955161 read so far, a 5
        // still fits and gives UINT64_MAX, while a 6 ends the loop with that same value.
        if (size > (UINT64_MAX - digit) / 10) {
            size = UINT64_MAX;
            return true;
        }
        size = size * 10 + digit;
    }
    return true;
}

int Month(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (text.size() != 3) return 0;
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        if (ascii::EqualsNoCase(text, kMonths[m])) return static_cast<int>(m) + 1;
    }
    return 0;
}

// Days from 1970-01-01 to the civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Counts years from March, so that a leap day comes last in its year and month lengths follow
    // one formula. For 1970-01-01 y becomes 1969, era 4, yoe 369 and doy 306; doe is 135080, and 4
    // * 146097 + 135080 - 719468 is 0.
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Runs DaysFromCivil backwards as far as the year. Division rounds down for times before 1970 as
// well: -1 falls on day -1, the last of 1969. Since the counted year starts in March, January and
// February get one added at the end.
int YearOf(std::int64_t time) {
    std::int64_t days = time >= 0 ? time / 86400 : (time - 86399) / 86400;
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t doe = days - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

bool ValidDate(int year, int month, int day) {
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    if (day > kDays[static_cast<std::size_t>(month - 1)]) return false;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return !(month == 2 && day == 29 && !leap);
}

std::int64_t Seconds(int year, int month, int day, int hour, int minute) {
    return DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60;
}

// "HH:MM" or "HH:MM:SS" (the seconds are dropped); false for anything else.
bool ClockTime(std::string_view text, int& hour, int& minute) {
    if (text.size() != 5 && text.size() != 8) return false;
    if (!AllDigits(text.substr(0, 2), 2, 2) || text[2] != ':' ||
        !AllDigits(text.substr(3, 2), 2, 2)) {
        return false;
    }
    if (text.size() == 8 && (text[5] != ':' || !AllDigits(text.substr(6, 2), 2, 2))) return false;
    hour = Number(text.substr(0, 2));
    minute = Number(text.substr(3, 2));
    return hour < 24 && minute < 60;
}

bool ValidName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // The cast keeps bytes from 0x80 up, as in UTF-8 names, from turning negative where char
        // is signed and being taken for control bytes.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '/') return false;
    }
    return true;
}

// Looks at the nine mode letters only. The type letter in front is judged by ParseUnix, and a mark
// after them, such as '+' for an ACL, is let through.
bool IsPermissions(std::string_view text) {
    if (text.size() < 10) return false;
    for (std::size_t i = 1; i < 10; ++i) {
        if (std::string_view("-rwxsStTlL").find(text[i]) == std::string_view::npos) return false;
    }
    return true;
}

// The name starts one blank after the date: more would be the name's own leading blanks.
std::string_view NameAfter(std::string_view line, std::size_t end) {
    return end + 1 < line.size() ? line.substr(end + 1) : std::string_view();
}

std::optional<FtpEntry> ParseUnix(std::string_view line, const std::vector<Token>& tokens,
                                  std::int64_t now) {
    // Five is the shortest form: permissions, size, ISO date, time and name.
    if (tokens.size() < 5 || !IsPermissions(tokens[0].text)) return std::nullopt;
    FtpEntry entry;
    switch (tokens[0].text[0]) {
        case '-':
            break;
        case 'd':
            entry.isDirectory = true;
            break;
        case 'l':
            entry.isLink = true;
            break;
        default:
            return std::nullopt;  // devices, pipes, sockets: nothing to fetch
    }
    // The number of columns before the date varies, so the loop looks for a size followed by a
    // date. In "-rw-r--r-- 1 owner group 1234 Dec 18 15:55 name" the 1 passes as a size but
    // "owner" is no date; the match comes at m = 5, with 1234 before "Dec".
    for (std::size_t m = 2; m + 1 < tokens.size(); ++m) {
        if (!Size(tokens[m - 1].text, entry.size)) continue;
        int year = 0, month = 0, day = 0, hour = 0, minute = 0;
        std::size_t end = 0;
        bool yearKnown = true;
        if ((month = Month(tokens[m].text)) != 0) {
            if (m + 2 >= tokens.size() || !AllDigits(tokens[m + 1].text, 1, 2)) continue;
            day = Number(tokens[m + 1].text);
            const std::string_view last = tokens[m + 2].text;
            if (AllDigits(last, 4, 4)) {
                year = Number(last);
            } else if (ClockTime(last, hour, minute)) {
                yearKnown = false;
                year = YearOf(now);
            } else {
                continue;
            }
            end = tokens[m + 2].end;
        } else {
            const std::string_view date = tokens[m].text;  // "2026-12-18 15:55"
            if (date.size() != 10 || !AllDigits(date.substr(0, 4), 4, 4) || date[4] != '-' ||
                !AllDigits(date.substr(5, 2), 2, 2) || date[7] != '-' ||
                !AllDigits(date.substr(8, 2), 2, 2) ||
                !ClockTime(tokens[m + 1].text, hour, minute)) {
                continue;
            }
            year = Number(date.substr(0, 4));
            month = Number(date.substr(5, 2));
            day = Number(date.substr(8, 2));
            end = tokens[m + 1].end;
        }
        // With now on 2026-03-10, "Dec 18 15:55" would lie in the future as 2026 and becomes 2025.
        // "Feb 29" in a year that has none also goes back one year, and is passed over if that has
        // none either.
        if (!yearKnown && (!ValidDate(year, month, day) ||
                           Seconds(year, month, day, hour, minute) > now + 86400)) {
            --year;  // a date without a year lies in the past twelve months
        }
        if (!ValidDate(year, month, day)) continue;
        std::string_view name = NameAfter(line, end);
        // Servers show a link as "name -> target"; without an arrow find gives npos and the name
        // stays whole.
        if (entry.isLink) name = name.substr(0, name.find(" -> "));
        if (!ValidName(name)) return std::nullopt;
        entry.name = std::string(name);
        entry.hasTime = true;
        entry.time = Seconds(year, month, day, hour, minute);
        return entry;
    }
    return std::nullopt;
}

std::optional<FtpEntry> ParseDos(std::string_view line, const std::vector<Token>& tokens) {
    if (tokens.size() < 4) return std::nullopt;
    const std::string_view date = tokens[0].text;  // "12-18-26" or "12-18-2026"
    if ((date.size() != 8 && date.size() != 10) || !AllDigits(date.substr(0, 2), 2, 2) ||
        (date[2] != '-' && date[2] != '/') || !AllDigits(date.substr(3, 2), 2, 2) ||
        date[5] != date[2] || !AllDigits(date.substr(6), 2, 4)) {
        return std::nullopt;
    }
    int year = Number(date.substr(6));
    if (date.size() == 8) year += year < 70 ? 2000 : 1900;
    const int month = Number(date.substr(0, 2));
    const int day = Number(date.substr(3, 2));
    if (!ValidDate(year, month, day)) return std::nullopt;

    std::size_t next = 1;
    std::string_view time = tokens[next].text;
    std::string_view half;
    if (time.size() == 7) {
        half = time.substr(5);
        time = time.substr(0, 5);
    } else if (tokens[next + 1].text.size() == 2) {
        half = tokens[++next].text;  // "03:55 PM"
    }
    int hour = 0, minute = 0;
    if (time.size() != 5 || !ClockTime(time, hour, minute)) return std::nullopt;
    if (!half.empty()) {
        const char h = ascii::Lower(half[0]);
        if ((h != 'a' && h != 'p') || ascii::Lower(half[1]) != 'm' || hour < 1 || hour > 12) {
            return std::nullopt;
        }
        hour = hour % 12 + (h == 'p' ? 12 : 0);
    }
    if (++next >= tokens.size()) return std::nullopt;

    FtpEntry entry;
    if (tokens[next].text == "<DIR>" || tokens[next].text == "<dir>") {
        entry.isDirectory = true;
    } else if (!Size(tokens[next].text, entry.size)) {
        return std::nullopt;
    }
    if (next + 1 >= tokens.size()) return std::nullopt;
    const std::size_t start = tokens[next + 1].end - tokens[next + 1].text.size();
    const std::string_view name = line.substr(start);
    if (!ValidName(name)) return std::nullopt;
    entry.name = std::string(name);
    entry.hasTime = true;
    entry.time = Seconds(year, month, day, hour, minute);
    return entry;
}

}  // namespace

std::optional<FtpEntry> ParseFtpListingLine(std::string_view line, std::int64_t now) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    const std::vector<Token> tokens = Tokens(line);
    if (tokens.empty()) return std::nullopt;
    // The first character tells the styles apart: an MS-DOS line opens with its date, a Unix line
    // with a letter or '-'.
    const char first = tokens[0].text[0];
    if (first >= '0' && first <= '9') return ParseDos(line, tokens);
    return ParseUnix(line, tokens, now);
}

std::vector<FtpEntry> ParseFtpListing(std::string_view text, std::int64_t now) {
    std::vector<FtpEntry> entries;
    const auto take = [&](std::string_view line) {
        if (std::optional<FtpEntry> entry = ParseFtpListingLine(line, now)) {
            entries.push_back(std::move(*entry));
        }
    };
    FtpListingLines lines;
    lines.Add(text, take);
    lines.Finish(take);
    return entries;
}

// Reads the clock once, so that all lines are dated against the same moment.
std::vector<FtpEntry> ParseFtpListing(std::string_view text) {
    return ParseFtpListing(text, CurrentClock().Now());
}
