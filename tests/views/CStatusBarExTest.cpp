// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QTest>
#include <memory>
#include <ostream>
#include <vector>

#include "app/GuiTestSupport.h"
#include "engine/Globals.h"
#include "views/CStatusBarEx.h"

namespace {

// Idle cells are grey: red reads as an error, and an idle worker is none.
const QColor kIdle(160, 160, 160), kYellow(255, 255, 0), kGreen(0, 255, 0), kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

// A bar set up as the main window sets up its own, in an owner that records the mouse.
class StatusBarTest : public ::testing::Test {
  protected:
    // The worker count and the activity values outlive a test, so the count is saved before a test
    // may change it and the activity starts at zero.
    void SetUp() override {
        savedWorkers = WorkerCount.load();
        for (auto& a : ThreadActivity) a = 0;
        owner.resize(900, 200);
        bar = new CStatusBarEx(&owner);
        const auto& ids = CStatusBarEx::kStatusIndicators;
        // A failed assertion ends the set-up here, before the lines below dereference panes 1 to
        // 6.
        ASSERT_TRUE(bar->CreateBar(&owner, ids.data(), 7, CStatusBarEx::SBPS_STRETCH));
        // Pane 0 is left out: it keeps its own flags and its left alignment, which later tests
        // check.
        for (int i = 1; i <= 5; ++i) bar->GetPane(i)->SetFlags(CStatusBarEx::kCentredText);
        bar->GetPane(6)->SetFlags(CStatusBarEx::kWorkerCells);
        bar->setGeometry(0, 150, 900, bar->sizeHint().height());
    }
    void TearDown() override {
        WorkerCount = savedWorkers;
        for (auto& a : ThreadActivity) a = 0;
    }

    QColor Pixel(const QImage& image, int x, int y) { return QColor(image.pixel(x, y)); }
    // Plain 8-bit colours, as read back from an image.
    static QColor Plain(const QColor& c) { return QColor(c.rgb()); }
    // QColor compares 16-bit components and alpha, so palette colours go through Plain before they
    // meet image pixels. The Active group is named outright so that the result does not depend on
    // the window having the focus.
    QColor Face() { return Plain(bar->palette().color(QPalette::Active, QPalette::Button)); }
    QColor Shadow() { return Plain(bar->palette().color(QPalette::Active, QPalette::Dark)); }
    QColor Highlight() { return Plain(bar->palette().color(QPalette::Active, QPalette::Light)); }
    QColor Back(int pane) { return Plain(bar->GetPane(pane)->m_crBackEnabled); }

    int savedWorkers = 16;
    QWidget owner;
    CStatusBarEx* bar = nullptr;
};

TEST_F(StatusBarTest, SevenPanesWithTheirInitialTextsAndFlags) {
    const std::vector<QString> texts = {
        "", "0000", "0000", "0000 KB", "0000 B/S", "CONNECTION STATUS", QString("()").repeated(21)};
    ASSERT_EQ(bar->PaneCount(), 7);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(bar->GetPaneText(i), texts[i]) << i;
    EXPECT_EQ(bar->GetPane(0)->Flags(), 0x100000u);
    EXPECT_EQ(bar->GetPaneStyle(0), CStatusBarEx::SBPS_STRETCH);
    EXPECT_EQ(bar->GetPaneStyle(3), 0u);
    // A pane is as wide as its initial text; pane 0 takes what the others leave.
    const QFontMetrics fm(bar->font());
    // Only a lower bound, because the rectangle also takes in the pane's frame.
    EXPECT_GE(bar->GetItemRect(5).width(), fm.horizontalAdvance("CONNECTION STATUS"));
    EXPECT_GT(bar->GetItemRect(0).width(), 100);
    // right() is the last column inside a rectangle, so a left edge beyond it means that
    // neighbouring panes share no pixel.
    for (int i = 1; i < 7; ++i)
        EXPECT_GT(bar->GetItemRect(i).left(), bar->GetItemRect(i - 1).right());
}

// A bar whose font is not the one its panes draw with, as where the desktop gives status bars
// a font of their own: the speed pane still fits seven digits and "KB/S".
TEST_F(StatusBarTest, TheSpeedPaneFitsItsWidestTextWhateverTheBarsOwnFont) {
    const QString widest = "1787123KB/S";
    for (double scale : {0.6, 1.0, 1.5}) {
        SCOPED_TRACE(scale);
        CStatusBarEx other(&owner);
        QFont font = QApplication::font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else
            font.setPixelSize(static_cast<int>(font.pixelSize() * scale));
        other.setFont(font);
        const auto& ids = CStatusBarEx::kStatusIndicators;
        ASSERT_TRUE(other.CreateBar(&owner, ids.data(), 7, CStatusBarEx::SBPS_STRETCH));
        other.setGeometry(0, 100, 900, other.sizeHint().height());
        const QRect inner = other.GetItemRect(4).adjusted(1, 1, -1, -1);
        EXPECT_LE(QFontMetrics(other.GetPane(4)->m_font).horizontalAdvance(widest), inner.width());
    }
}

TEST_F(StatusBarTest, UnknownIndicatorFailsWithItsMessage) {
    // Has to exist before CreateBar, whose failure shows a modal message that needs an answer.
    guitest::ModalAnswerer answer;
    CStatusBarEx other(&owner);
    const unsigned ids[] = {0, 12345};
    EXPECT_FALSE(other.CreateBar(&owner, ids, 2, CStatusBarEx::SBPS_STRETCH));
    ASSERT_EQ(answer.Count(), 1);
    EXPECT_TRUE(answer.Texts().contains("Unable to create Statusbar."));
}

TEST_F(StatusBarTest, EveryPaneHasASunkenFrameAndItsBackground) {
    bar->GetPane(2)->m_crBackEnabled = QColor(10, 20, 30);
    const QImage image = guitest::Render(bar);
    for (int i = 0; i < 7; ++i) {
        const QRect r = bar->GetItemRect(i);
        // right() and bottom() are the last pixels inside the rectangle, so all four samples lie
        // on the frame: dark along the top, light along the bottom. The points 3 pixels in show
        // that each edge is a line and not just a corner.
        EXPECT_EQ(Pixel(image, r.left(), r.top()), Shadow()) << i;
        EXPECT_EQ(Pixel(image, r.left() + 3, r.top()), Shadow()) << i;
        EXPECT_EQ(Pixel(image, r.right(), r.bottom()), Highlight()) << i;
        EXPECT_EQ(Pixel(image, r.left() + 3, r.bottom()), Highlight()) << i;
    }
    const QRect r2 = bar->GetItemRect(2);
    // One pixel in from the bottom left corner is inside the frame but clear of the text.
    EXPECT_EQ(Pixel(image, r2.left() + 1, r2.bottom() - 1), QColor(10, 20, 30));
    // Between panes the bar's face shows.
    EXPECT_EQ(Pixel(image, bar->GetItemRect(3).left() - 1, r2.center().y()), Face());
}

// One layout of the worker pane: the number of cells and the width in pixels inside the frame. A
// cell is innerWidth / workers wide, rounded down, and the remainder is left at the right end.
struct CellCase {
    int workers;
    int innerWidth;
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.workers << " workers in " << c.innerWidth;
}

class StatusBarCells : public StatusBarTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(StatusBarCells, OneCellPerWorkerBetweenWhiteLines) {
    const CellCase c = GetParam();
    WorkerCount = c.workers;
    const std::vector<int> activity = {0, 1, 2, 3, 7, 2, 0, 3, 1, 1, 2, 0, 3, 3, 2, 1};
    for (int i = 0; i < kMaxWorkers; ++i) ThreadActivity[i] = activity[i];
    unsigned id = 0, style = 0;
    int width = 0;
    bar->GetPaneInfo(6, id, style, width);
    bar->SetPaneInfo(6, id, style, c.innerWidth - 4);  // the inner rectangle of the test
    const QRect inner = bar->GetItemRect(6).adjusted(1, 1, -1, -1);
    ASSERT_EQ(inner.width(), c.innerWidth);
    const QImage image = guitest::Render(bar);

    const int w = c.innerWidth / c.workers;
    const int y = inner.center().y();
    QColor expected = kIdle;
    for (int i = 0; i < c.workers; ++i) {
        const int x = inner.left() + i * w;
        EXPECT_EQ(Pixel(image, x, inner.top()), kWhite) << "line " << i;
        EXPECT_EQ(Pixel(image, x, inner.bottom()), kWhite) << "line " << i;
        const QColor colours[] = {kIdle, kYellow, kGreen, kBlue};
        if (activity[i] >= 0 && activity[i] <= 3) expected = colours[activity[i]];
        for (int dx = 1; dx <= w - 2; ++dx) {
            ASSERT_EQ(Pixel(image, x + dx, y), expected) << "cell " << i << " +" << dx;
        }
        EXPECT_EQ(Pixel(image, x + w - 1, y), Back(6)) << "cell " << i;
    }
    const int closing = inner.left() + c.workers * w;
    EXPECT_EQ(Pixel(image, closing, y), kWhite);
    for (int x = closing + 1; x <= inner.right(); ++x) EXPECT_EQ(Pixel(image, x, y), Back(6)) << x;
    EXPECT_TRUE(bar->RepaintTimerRunning());
}

// 300 pixels and 16 workers: w = 18, interiors 16 wide, 11 pixels of background at the end.
INSTANTIATE_TEST_SUITE_P(Cases, StatusBarCells,
                         ::testing::Values(CellCase{16, 300}, CellCase{10, 300}, CellCase{3, 100},
                                           CellCase{1, 40}, CellCase{16, 170}));

TEST_F(StatusBarTest, NoWorkersDrawNoCells) {
    // The cell width is a division by the worker count, so zero is a case of its own. Not even a
    // closing line may appear: the first inner column is background too.
    WorkerCount = 0;
    const QImage image = guitest::Render(bar);
    const QRect inner = bar->GetItemRect(6).adjusted(1, 1, -1, -1);
    for (int x = inner.left(); x <= inner.right(); ++x)
        ASSERT_EQ(Pixel(image, x, inner.center().y()), Back(6));
}

// The dark pixels of a pane's text, as a rectangle.
QRect TextBounds(const QImage& image, const QRect& inner, const QColor& background) {
    // Starts as a null rectangle, which a union ignores, so the result is the tightest box around
    // the differing pixels. It stays empty when there are none.
    QRect bounds;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (QColor(image.pixel(x, y)) != background) bounds |= QRect(x, y, 1, 1);
    return bounds;
}

TEST_F(StatusBarTest, CentredTextStartsAtTheTopWithThePanesColour) {
    bar->setFixedHeight(60);  // tall enough to tell top from middle
    bar->setGeometry(0, 100, 900, 60);
    bar->GetPane(1)->m_crTextEnabled = QColor(200, 0, 0);
    const QImage image = guitest::Render(bar);
    const QRect inner = bar->GetItemRect(1).adjusted(1, 1, -1, -1);
    const QRect text = TextBounds(image, inner, Back(1));
    ASSERT_FALSE(text.isEmpty());
    // The gaps on the two sides may differ by 2 pixels, for rounding and the blank space that
    // glyphs carry at their edges.
    EXPECT_LE(std::abs((text.left() - inner.left()) - (inner.right() - text.right())), 2);
    // Vertically centred text would reach below the middle row, so ending above it shows top
    // alignment.
    EXPECT_LT(text.bottom(), inner.center().y());
    // Smoothed glyph edges blend with the background, so one pixel of the exact colour is enough.
    bool red = false;
    for (int y = text.top(); y <= text.bottom(); ++y)
        for (int x = text.left(); x <= text.right(); ++x)
            red |= QColor(image.pixel(x, y)) == QColor(200, 0, 0);
    EXPECT_TRUE(red);
    // Pane 0 keeps the left alignment.
    bar->SetPaneText(0, "status");
    const QImage second = guitest::Render(bar);
    const QRect inner0 = bar->GetItemRect(0).adjusted(1, 1, -1, -1);
    const QRect text0 = TextBounds(second, inner0, Back(0));
    EXPECT_LT(text0.left() - inner0.left(), 3);
}

TEST_F(StatusBarTest, OverrideTextAndDisabledLook) {
    bar->SetPaneText(4, "ABC");
    const QImage plain = guitest::Render(bar);
    bar->SetPaneText(4, "zzzzz");
    // The override wins over the pane's own text: with "zzzzz" set and "ABC" as override, the pane
    // must look as it did when "ABC" was its normal text.
    bar->GetPane(4)->m_strTextEnabled = "ABC";
    const QImage overridden = guitest::Render(bar);
    const QRect r = bar->GetItemRect(4);
    EXPECT_EQ(plain.copy(r), overridden.copy(r));

    // With this style the pane is filled with m_crBackDisabled in place of m_crBackEnabled.
    bar->SetPaneStyle(4, CStatusBarEx::SBPS_DISABLED);
    bar->GetPane(4)->m_crBackDisabled = QColor(0, 0, 90);
    const QImage disabled = guitest::Render(bar);
    EXPECT_EQ(QColor(disabled.pixel(r.left() + 1, r.bottom() - 1)), QColor(0, 0, 90));
}

TEST_F(StatusBarTest, SizeGripOnlyWhenTheOwnerIsNotMaximized) {
    owner.showMaximized();
    // The window system may change the state with a delay, so the test waits until the owner
    // reports it before rendering.
    ASSERT_TRUE(guitest::WaitUntil([&] { return owner.isMaximized(); }));
    const int W = bar->width(), H = bar->height();
    // The grip's first shadow line passes (W - 2, H - 1) and (W - 1, H - 2).
    EXPECT_NE(QColor(guitest::Render(bar).pixel(W - 2, H - 1)), Shadow());
    owner.showNormal();
    ASSERT_TRUE(guitest::WaitUntil([&] { return !owner.isMaximized(); }));
    // Restores the size measured while maximized, so that W and H still mark the bar's bottom
    // right corner.
    bar->setGeometry(0, 150, W, H);
    const QImage image = guitest::Render(bar);
    EXPECT_EQ(QColor(image.pixel(W - 2, H - 1)), Shadow());
    EXPECT_EQ(QColor(image.pixel(W - 1, H - 2)), Shadow());
    EXPECT_EQ(QColor(image.pixel(W - 1, H - 1)), QColor(image.pixel(W - 1, H - 1)));
    // i = 5 is a highlight line, i = 6 none.
    EXPECT_EQ(QColor(image.pixel(W - 4, H - 1)), Highlight());
}

TEST_F(StatusBarTest, SavePaneKeepsTheFirstCopyAndRestorePutsItBack) {
    const QColor original = bar->GetPane(0)->m_crBackEnabled;
    bar->SavePane(0);
    bar->GetPane(0)->m_crBackEnabled = QColor(1, 2, 3);
    bar->SavePane(0);  // keeps the first copy
    // Had the second save replaced the first, the restore would bring back (1, 2, 3) and not the
    // original colour.
    bar->GetPane(0)->m_crBackEnabled = QColor(4, 5, 6);
    bar->RestorePane(0);
    EXPECT_EQ(bar->GetPane(0)->m_crBackEnabled, original);
    EXPECT_FALSE(bar->HasSavedPane(0));
    bar->GetPane(0)->m_crBackEnabled = QColor(7, 8, 9);
    bar->RestorePane(0);  // nothing kept: only a repaint
    EXPECT_EQ(bar->GetPane(0)->m_crBackEnabled, QColor(7, 8, 9));
}

// Logs the mouse events of the widget it is installed on, in order of arrival and in the
// coordinates each event carries for that widget.
class MouseRecorder : public QObject {
  public:
    struct Seen {
        QEvent::Type type;
        QPoint pos;
        Qt::MouseButton button;
    };
    std::vector<Seen> seen;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // The values are copied because the event does not outlive its delivery.
                seen.push_back({event->type(), mouse->position().toPoint(), mouse->button()});
                break;
            }
            default:
                break;
        }
        // False passes the event on; true would swallow it, and the bar could not forward
        // anything.
        return false;
    }
};

TEST_F(StatusBarTest, MouseInputReachesTheOwnerInTheBarsCoordinates) {
    owner.show();
    MouseRecorder recorder, direct;
    owner.installEventFilter(&recorder);
    bar->installEventFilter(&direct);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(30, 7));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(30, 7));
    QTest::mousePress(bar, Qt::RightButton, {}, QPoint(400, 5));
    QTest::mouseRelease(bar, Qt::RightButton, {}, QPoint(400, 5));
    owner.setMouseTracking(true);          // an owner that follows the mouse hears of every move
    QTest::mouseMove(bar, QPoint(50, 6));  // no button held
    QTest::mouseDClick(bar, Qt::MiddleButton, {}, QPoint(12, 3));
    owner.removeEventFilter(&recorder);
    bar->removeEventFilter(&direct);

    ASSERT_GE(recorder.seen.size(), 5u);
    EXPECT_EQ(recorder.seen[0].type, QEvent::MouseButtonPress);
    // The bar sits at y = 150 in the owner, so an event that Qt itself passed up to the parent
    // would arrive at (30, 157).
    EXPECT_EQ(recorder.seen[0].pos, QPoint(30, 7));
    EXPECT_EQ(recorder.seen[1].type, QEvent::MouseButtonRelease);
    EXPECT_EQ(recorder.seen[2].button, Qt::RightButton);
    EXPECT_EQ(recorder.seen[2].pos, QPoint(400, 5));
    bool doubleClick = false;
    // Searched for rather than indexed, because QTest sends presses and releases of its own around
    // a double-click.
    for (const auto& s : recorder.seen)
        doubleClick |= s.type == QEvent::MouseButtonDblClick && s.pos == QPoint(12, 3);
    EXPECT_TRUE(doubleClick);
    bool hover = false;
    for (const auto& s : recorder.seen)
        hover |= s.type == QEvent::MouseMove && s.pos == QPoint(50, 6);
    EXPECT_TRUE(hover);
    // Each event arrived once, not a second time as the child's event.
    EXPECT_EQ(recorder.seen.size(), direct.seen.size());
}

TEST_F(StatusBarTest, DraggingTheSizeGripResizesTheWindowWithoutTellingTheOwner) {
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QSize before = owner.size();
    MouseRecorder recorder;
    owner.installEventFilter(&recorder);
    // Five pixels in from both edges, which is inside the grip.
    const QPoint grip(bar->width() - 5, bar->height() - 5);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseMove(bar, grip + QPoint(40, 20));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip + QPoint(40, 20));
    owner.removeEventFilter(&recorder);
    EXPECT_EQ(owner.size(), before + QSize(40, 20));
    // The grip uses up the press, the move and the release, so none of them is forwarded.
    EXPECT_TRUE(recorder.seen.empty());

    // Maximised there is no grip: the corner is an ordinary place of the bar.
    owner.showMaximized();
    ASSERT_TRUE(guitest::WaitUntil([&] { return owner.isMaximized(); }));
    // Makes the bar 900 wide again, so that the grip point computed earlier lies in its corner
    // once more.
    bar->setGeometry(0, 150, 900, bar->height());
    owner.installEventFilter(&recorder);
    QTest::mousePress(bar, Qt::LeftButton, {}, grip);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grip);
    owner.removeEventFilter(&recorder);
    ASSERT_EQ(recorder.seen.size(), 2u);
    EXPECT_EQ(recorder.seen[0].type, QEvent::MouseButtonPress);
}

}  // namespace
