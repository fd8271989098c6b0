// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>

#include "cli/CliApp.h"
#include "cli/ProgressRender.h"
#include "cli/ProgressState.h"

namespace {

using namespace progress_render;

// Pins down the exact text of the terminal display by calling its functions directly, with no
// terminal involved. Worker events go into ProgressState, whose snapshot RenderLines combines with
// the statistics into lines, and Redraw wraps such lines in the escape sequences that overwrite
// the previous drawing. Text from outside passes through TerminalText, so that control bytes in an
// address cannot steer the terminal.
TEST(ProgressRender, TerminalTextIsSafeAndFits) {
    // The width counts characters, not bytes: two columns keep two three-byte characters. Each
    // byte of a rejected sequence gives its own question mark. The C1 literal is split because its
    // hex escape would otherwise swallow the digits 31.
    struct {
        std::string text;
        int columns;
        std::string expected;
    } cases[] = {
        {"host/a.html", 40, "host/a.html"},
        {"abcdef", 3, "abc"},
        {"abc", 0, ""},
        {"a\x1b[2Jb", 40, "a?[2Jb"},
        {"\t\r\n\x7f", 40, "????"},
        {"caf\xc3\xa9", 40, "caf\xc3\xa9"},
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", 2, "\xe6\x97\xa5\xe6\x9c\xac"},
        {"\xc2\x9b"
         "31m",
         40, "??31m"},  // C1 control sequence introducer
        {"\xff\xfe", 40, "??"},
        {"ab\xe6\x97", 40, "ab??"},   // cut sequence
        {"\xe0\x80\x80", 40, "???"},  // overlong
        {"\xed\xa0\x80", 40, "???"},  // surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(TerminalText(c.text, c.columns), c.expected) << c.text;
}

// The bar has 20 cells and the share is rounded down: 1 of 3 gives 20 / 3, so 6 cells. A position
// beyond the range fills the bar, and a range of 0 leaves it empty.
TEST(ProgressRender, BarShowsThePositionsShareOfTheRange) {
    struct {
        int range, position;
        std::string expected;
    } cases[] = {
        {100, 0, "[....................]"},   {100, 50, "[##########..........]"},
        {100, 100, "[####################]"}, {0, 0, "[....................]"},
        {3, 1, "[######..............]"},     {4, 7, "[####################]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bar(WorkerRow{"", c.range, c.position}), c.expected)
            << c.range << " " << c.position;
}

TEST(ProgressRender, EventsMoveTheBarLikeTheProgressControl) {
    ProgressState state;
    state.ThreadStep(0);  // no range yet: a 0-to-100 bar
    EXPECT_EQ(state.Snapshot().rows[0].position, 1);
    EXPECT_EQ(state.Snapshot().rows[0].range, 100);

    state.ThreadRange(2, 3);
    std::string positions;
    for (int i = 0; i < 5; ++i) {
        state.ThreadStep(2);
        positions += std::to_string(state.Snapshot().rows[2].position);
    }
    EXPECT_EQ(positions, "12301");  // a step past the upper bound starts over at 0
    state.ThreadReset(2);
    EXPECT_EQ(state.Snapshot().rows[2].position, 0);

    state.ThreadRange(4, 0);  // shorter than 4096 bytes: stays empty
    state.ThreadStep(4);
    EXPECT_EQ(Bar(state.Snapshot().rows[4]), "[....................]");

    state.ThreadText(1, "127.0.0.1/a.html");
    state.ThreadText(1, " ");
    state.SessionStatus("Connecting to the server");
    state.ThreadText(-1, "x");
    state.ThreadText(16, "x");
    state.ThreadStep(16);
    const ProgressSnapshot snapshot = state.Snapshot();
    EXPECT_EQ(snapshot.rows[1].text, " ");
    EXPECT_EQ(snapshot.status, "Connecting to the server");

    // The waiting on a slow server lasts until it ends, or the worker's next text or reset.
    const struct {
        void (*event)(ProgressState&);
        bool waiting;
    } waits[] = {
        {[](ProgressState&) {}, true},
        {[](ProgressState& s) { s.ThreadWaiting(3, false); }, false},
        {[](ProgressState& s) { s.ThreadText(3, "127.0.0.1/next.html"); }, false},
        {[](ProgressState& s) { s.ThreadReset(3); }, false},
        {[](ProgressState& s) { s.ThreadStep(3); }, true},
        {[](ProgressState& s) { s.ThreadText(4, "other worker"); }, true},
    };
    for (const auto& w : waits) {
        state.ThreadWaiting(3, true);
        w.event(state);
        EXPECT_EQ(state.Snapshot().rows[3].waiting, w.waiting);
    }
}

TEST(ProgressRender, LinesOfTheDisplay) {
    ProgressSnapshot snapshot;
    snapshot.rows[0] = {"127.0.0.1:8080/docs/index.html", 10, 5};
    snapshot.rows[1] = {"", 100, 0};
    snapshot.rows[2] = {"127.0.0.1:8080/\x1b]0;title\x07", 0, 0};
    snapshot.rows[3] = {"127.0.0.1:8080/slow.html", 100, 0, true};
    snapshot.status = "Receiving the answer";
    StatsFigures figures;
    figures.Apply({"0012", "0003", "0034 KB", "00034 B/S", "00:00:07 "});
    figures.Apply({"0013", "0003", "0035 KB", "00035 B/S", std::nullopt});

    struct {
        int workers, columns, rows;
        std::vector<std::string> expected;
    } cases[] = {
        {3,
         200,
         0,
         {" 1 [##########..........] 127.0.0.1:8080/docs/index.html", " 2 [....................] ",
          " 3 [....................] 127.0.0.1:8080/?]0;title?",
          "known 0013  stored 0003  received 0035 KB  speed 00035 B/S  remaining 00:00:07 ",
          "Receiving the answer"}},
        {3,
         30,
         0,
         {" 1 [##########..........] 127.", " 2 [....................] ",
          " 3 [....................] 127.", "known 0013  stored 0003  recei",
          "Receiving the answer"}},
        // A short terminal keeps the statistics and the status; the workers get what is left.
        {3, 12, 4, {" 1 [########", "known 0013  ", "Receiving th"}},
        {4,
         200,
         0,
         {" 1 [##########..........] 127.0.0.1:8080/docs/index.html", " 2 [....................] ",
          " 3 [....................] 127.0.0.1:8080/?]0;title?",
          " 4 [....................] 127.0.0.1:8080/slow.html - waiting on a slow server",
          "known 0013  stored 0003  received 0035 KB  speed 00035 B/S  remaining 00:00:07 ",
          "Receiving the answer"}},
        {0, 12, 0, {"known 0013  ", "Receiving th"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RenderLines(snapshot, c.workers, figures, c.columns, c.rows), c.expected)
            << c.workers << " " << c.columns << " " << c.rows;

    EXPECT_EQ(StatsLine(StatsFigures{}, 200),
              "known 0000  stored 0000  received 0000 KB  speed 0000 B/S  remaining --:--:--");
}

// The number is how many lines were drawn before, and the cursor first moves up by that many.
// Going from three lines to one, the closing sequence clears the two left over. For 0 no move is
// written, as terminals commonly read a zero count as one.
TEST(ProgressRender, RedrawReplacesTheLinesInPlace) {
    EXPECT_EQ(Redraw({"a", "b"}, 0), "\ra\x1b[K\n\rb\x1b[K\n\x1b[J");
    EXPECT_EQ(Redraw({"a"}, 3), "\x1b[3A\ra\x1b[K\n\x1b[J");
}

// Sizes are rounded down: 34 KB and 5 bytes show as 0034 KB. The 10300000 bytes are about 9.8 MB
// and show as 0009 MB, where KB would need five digits.
TEST(ProgressRender, SummaryLine) {
    EXPECT_EQ(SummaryLine(12, 12, 34 * 1024 + 5), "Trawlix: 12 known, 12 stored, 0034 KB received");
    EXPECT_EQ(SummaryLine(0, 0, 10300000), "Trawlix: 0 known, 0 stored, 0009 MB received");
}

}  // namespace
