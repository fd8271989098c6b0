// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/GuiTestSupport.h"
#include "views/CProgressCtrl.h"
#include "views/MyProgress.h"

namespace {

// Feeds a progress view the range, step, reset and text events of its workers and reads back the
// rows. Each table case starts with a new view, runs its events and then compares row 2 twice: the
// control's own bounds and position, and the value the Qt bar displays. The two are checked apart
// because an empty range is kept as 0 to 0 while the Qt bar must still have a real range. The
// remaining tests cover the ids, the order of the rows and the labels. Rows count from 0 to 15.
struct BarState {
    int lower, upper, pos;
};

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores only.
struct ProgressCase {
    const char* name;
    std::function<void(MyProgress&)> events;  // for row 2
    BarState expected;
    int shown;  // the value the Qt bar displays
};

void PrintTo(const ProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class MyProgressRows : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(MyProgressRows, BarFollowsTheWorkersEvents) {
    const ProgressCase& c = GetParam();
    MyProgress view;
    c.events(view);
    const CProgressCtrl* bar = view.GetBar(2);
    EXPECT_EQ(bar->GetLower(), c.expected.lower);
    EXPECT_EQ(bar->GetUpper(), c.expected.upper);
    EXPECT_EQ(bar->GetPos(), c.expected.pos);
    EXPECT_EQ(bar->value(), c.shown);
    // Qt shows a busy bar when minimum and maximum are both 0, so in the EmptyRange case the Qt
    // bar cannot take over the control's bounds.
    EXPECT_LT(bar->minimum(), bar->maximum()) << "an empty range must not show Qt's busy bar";
    // The other rows did not move.
    EXPECT_EQ(view.GetBar(1)->GetPos(), 0);
    // No case sets a range of 100, so this value can only be the one the row started with.
    EXPECT_EQ(view.GetBar(3)->GetUpper(), 100);
}

void Steps(MyProgress& view, int n) {
    for (int i = 0; i < n; ++i) view.OnThreadStep(2);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MyProgressRows,
    ::testing::Values(ProgressCase{"FreshRow", [](MyProgress&) {}, {0, 100, 0}, 0},
                      // Before any range the bar is 0 to 100 with the control's own step of 10.
                      ProgressCase{
                          "StepWithoutRange", [](MyProgress& v) { Steps(v, 3); }, {0, 100, 30}, 30},
                      ProgressCase{"RangeThenSteps",
                                   [](MyProgress& v) {
                                       v.OnThreadRange(2, 5);
                                       Steps(v, 3);
                                   },
                                   {0, 5, 3},
                                   3},
                      ProgressCase{"RangeResetsThePosition",
                                   [](MyProgress& v) {
                                       Steps(v, 5);
                                       v.OnThreadRange(2, 8);
                                   },
                                   {0, 8, 0},
                                   0},
                      // A step past the upper bound starts the bar over.
                      ProgressCase{"WrapAround",
                                   [](MyProgress& v) {
                                       v.OnThreadRange(2, 3);
                                       Steps(v, 4);
                                   },
                                   {0, 3, 0},
                                   0},
                      ProgressCase{"WrapAroundThenOn",
                                   [](MyProgress& v) {
                                       v.OnThreadRange(2, 3);
                                       Steps(v, 6);
                                   },
                                   {0, 3, 2},
                                   2},
                      // A transfer shorter than 4096 bytes: upper bound 0, the bar stays empty.
                      ProgressCase{"EmptyRange",
                                   [](MyProgress& v) {
                                       v.OnThreadRange(2, 0);
                                       Steps(v, 3);
                                   },
                                   {0, 0, 0},
                                   0},
                      ProgressCase{"Reset",
                                   [](MyProgress& v) {
                                       v.OnThreadRange(2, 10);
                                       Steps(v, 7);
                                       v.OnThreadReset(2, 0);
                                   },
                                   {0, 10, 0},
                                   0},
                      ProgressCase{"OutsideRowsIgnored",
                                   [](MyProgress& v) {
                                       v.OnThreadRange(16, 5);
                                       v.OnThreadStep(-1);
                                       v.OnThreadText(99, "x");
                                   },
                                   {0, 100, 0},
                                   0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MyProgress, SixteenRowsWithTheirIdsAndEmptyLabels) {
    MyProgress view;
    // Listed in row order, because these ids do not rise evenly with the rows: 1053 stands between
    // 1042 and 1043. The label ids do, so they are computed as 1055 plus the row.
    const std::vector<int> barIds = {1039, 1040, 1041, 1042, 1053, 1043, 1044, 1045,
                                     1046, 1047, 1052, 1048, 1054, 1049, 1050, 1051};
    for (int r = 0; r < 16; ++r) {
        ASSERT_NE(view.GetBar(r), nullptr);
        EXPECT_EQ(view.GetBar(r)->objectName().toInt(), barIds[r]);
        EXPECT_EQ(view.GetLabel(r)->objectName().toInt(), 1055 + r);
        // Not the template's "Download Thread #n" before a worker reports.
        EXPECT_EQ(view.GetLabel(r)->text(), QString());
    }
    EXPECT_EQ(view.GetBar(16), nullptr);
    EXPECT_EQ(view.GetBar(-1), nullptr);
    // Rows top to bottom.
    view.resize(250, 500);
    // The bars get their final places when the view is laid out for showing, so y is read only
    // after this.
    view.show();
    for (int r = 1; r < 16; ++r) EXPECT_GT(view.GetBar(r)->y(), view.GetBar(r - 1)->y());
}

TEST(MyProgress, TextOfOneRowRewritesEveryLabelFromItsString) {
    MyProgress view;
    view.OnThreadText(5, "host/five.html");
    // Written to the label alone, so the view's own string for row 7 stays empty. The text for row
    // 3 then puts that empty string back.
    view.GetLabel(7)->setText("stale");
    view.OnThreadText(3, "host/three.html");
    EXPECT_EQ(view.GetLabel(3)->text(), "host/three.html");
    EXPECT_EQ(view.GetLabel(5)->text(), "host/five.html");
    EXPECT_EQ(view.GetLabel(7)->text(), QString());
    // The blank a worker sends after each element blanks its label.
    view.OnThreadText(3, " ");
    // The single blank is kept as it is and not trimmed to an empty text.
    EXPECT_EQ(view.LabelText(3), " ");
}

TEST(MyProgress, AWorkerWaitingOnASlowServerSaysSoUntilItMovesOn) {
    MyProgress view;
    const QString waiting = "host/slow.html - waiting on a slow server";
    const struct {
        void (*event)(MyProgress&);
        QString label;
    } cases[] = {
        {[](MyProgress&) {}, waiting},
        {[](MyProgress& v) { v.OnThreadStep(2); }, waiting},
        {[](MyProgress& v) { v.OnThreadWaiting(2, false); }, "host/slow.html"},
        {[](MyProgress& v) { v.OnThreadReset(2); }, "host/slow.html"},
        {[](MyProgress& v) { v.OnThreadText(2, "host/next.html"); }, "host/next.html"},
    };
    for (const auto& c : cases) {
        view.OnThreadText(2, "host/slow.html");
        view.OnThreadWaiting(2, true);
        c.event(view);
        EXPECT_EQ(view.GetLabel(2)->text(), c.label);
        EXPECT_EQ(view.LabelText(2), c.label == waiting ? "host/slow.html" : c.label);
    }
    EXPECT_EQ(view.GetLabel(1)->text(), QString());
}

TEST(MyProgress, RowsKeepTheirHeightAndAShortPaneScrolls) {
    MyProgress view;
    view.show();
    for (const int height : {600, 120}) {
        SCOPED_TRACE(height);
        view.resize(250, height);
        guitest::ProcessEvents();
        for (int r = 0; r < 16; ++r) {
            EXPECT_EQ(view.GetBar(r)->height(), 16);
            EXPECT_EQ(view.GetLabel(r)->height(), 16);
        }
        const bool scrolls = view.verticalScrollBar()->maximum() > 0;
        EXPECT_EQ(scrolls, height < 16 * 20);
    }
    // Scrolled down, the last row is in sight.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    guitest::ProcessEvents();
    const QPoint last = view.GetBar(15)->mapTo(&view, QPoint(0, 0));
    EXPECT_GE(last.y(), 0);
    EXPECT_LE(last.y() + 16, view.height());
}

// A label too narrow for its address shows the address's end, the file name.
TEST(MyProgress, ALongAddressShowsItsEnd) {
    MyProgress view;
    view.resize(250, 400);
    view.show();
    const QString middle(200, u'm');
    const auto shown = [&](const QString& text) {
        view.OnThreadText(0, text.toStdString());
        QLabel* label = view.GetLabel(0);
        const QImage image = guitest::Render(label);
        // The right third of the label, where the end of the text is drawn.
        return image.copy(image.width() * 2 / 3, 0, image.width() / 3, image.height());
    };
    const QImage first = shown("a.org/" + middle + "/index.html");
    const QImage otherStart = shown("b.net/" + middle + "/index.html");
    const QImage otherEnd = shown("a.org/" + middle + "/other.gif");
    EXPECT_EQ(first, otherStart);
    EXPECT_NE(first, otherEnd);
    // The label keeps the whole text.
    EXPECT_EQ(view.GetLabel(0)->text(), "a.org/" + middle + "/other.gif");
}

}  // namespace
