// SPDX-License-Identifier: MIT
#include "cli/ProgressRender.h"

#include <algorithm>
#include <cstdio>

// Turns a progress snapshot and the statistics into terminal output. RenderLines makes one line
// per worker and two closing lines, each cut to the width by TerminalText, and Redraw adds the
// escape sequences that overwrite the previous drawing. Apply feeds in new figures and keeps the
// old remaining time when the panes carry none.
void StatsFigures::Apply(const StatsTicker::Panes& panes) {
    known = panes.known;
    stored = panes.stored;
    received = panes.received;
    speed = panes.speed;
    if (panes.remaining) remaining = *panes.remaining;
}

namespace progress_render {

namespace {

// Length of the valid UTF-8 sequence at i that is no control character, 0 when none.
std::size_t PrintableSequence(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead >= 0x20 && lead < 0x7f) return 1;
    std::size_t length = 0;
    unsigned int code = 0;
    // Starts at 0xc2 because 0xc0 and 0xc1 could only begin overlong forms of ASCII characters.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below inside
    // the string.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xc0u) != 0x80u) return 0;
        // Each following byte adds six bits: for C3 A9 the lead leaves 3, and 3 << 6 | 0x29 gives
        // 0xe9.
        code = (code << 6) | (byte(i + k) & 0x3fu);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    const bool surrogate = code >= 0xd800 && code <= 0xdfff;
    // U+0080 to U+009F are control characters that a terminal may obey, so they are rejected
    // although their encoding is valid.
    const bool c1 = code >= 0x80 && code < 0xa0;
    if (overlong || surrogate || c1 || code > 0x10ffff) return 0;
    return length;
}

std::string Fit(const std::string& line, int columns) {
    return TerminalText(line, columns);
}

}  // namespace

std::string TerminalText(const std::string& text, int columns) {
    std::string out;
    int used = 0;
    // Counts sequences, not bytes, so a two-byte letter uses up one column and is never cut in
    // half.
    for (std::size_t i = 0; i < text.size() && used < columns; ++used) {
        const std::size_t length = PrintableSequence(text, i);
        if (length == 0) {
            // Only one byte is replaced, so valid text right after it survives; an escape byte
            // becomes "?" and cannot steer the terminal.
            out += '?';
            ++i;
        } else {
            out.append(text, i, length);
            i += length;
        }
    }
    return out;
}

std::string Bar(const WorkerRow& row, int cells) {
    int filled = 0;
    // An unknown or zero range leaves the bar empty and avoids dividing by zero.
    if (row.range > 0) {
        const long long position = std::clamp(row.position, 0, row.range);
        // The product is computed in long long, since position times cells can exceed int;
        // position 50 of 200 with 20 cells fills 5.
        filled = static_cast<int>(position * cells / row.range);
    }
    return "[" + std::string(filled, '#') + std::string(cells - filled, '.') + "]";
}

std::string WorkerLine(int index, const WorkerRow& row, int columns) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d ", index + 1);
    std::string line = number + Bar(row) + " " + row.text;
    if (row.waiting) line += kSlowServerNote;
    return Fit(line, columns);
}

std::string StatsLine(const StatsFigures& figures, int columns) {
    return Fit("known " + figures.known + "  stored " + figures.stored + "  received " +
                   figures.received + "  speed " + figures.speed + "  remaining " +
                   figures.remaining +
                   (figures.rendering > 0 ? "  " + StatsTicker::RenderingText(figures.rendering)
                                          : std::string()),
               columns);
}

std::string StatusLine(const std::string& status, int columns) {
    return Fit(status, columns);
}

std::vector<std::string> RenderLines(const ProgressSnapshot& snapshot, int workers,
                                     const StatsFigures& figures, int columns, int rows) {
    int shown = std::clamp(workers, 0, static_cast<int>(snapshot.rows.size()));
    if (rows > 0) shown = std::min(shown, std::max(0, rows - 3));
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(shown) + 2);
    for (int i = 0; i < shown; ++i) lines.push_back(WorkerLine(i, snapshot.rows[i], columns));
    lines.push_back(StatsLine(figures, columns));
    lines.push_back(StatusLine(snapshot.status, columns));
    return lines;
}

std::string Redraw(const std::vector<std::string>& lines, int previousLines) {
    std::string out;
    // Moves up to the first line of the previous drawing. It is skipped at 0 because terminals
    // treat a count of 0 as 1.
    if (previousLines > 0) out += "\x1b[" + std::to_string(previousLines) + "A";
    for (const auto& line : lines) out += "\r" + line + "\x1b[K\n";
    // Erases what is left below when the new drawing has fewer lines than the last.
    out += "\x1b[J";
    return out;
}

}  // namespace progress_render
