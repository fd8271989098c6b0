// SPDX-License-Identifier: MIT
// The flat toolbar as painted: read back from the rendered buttons and separators.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>
#include <map>
#include <memory>

#include "app/GuiTestSupport.h"
#include "bars/CToolBarEx.h"
#include "bars/CToolDockBar.h"

namespace {

QIcon SolidIcon(const QColor& colour, const QSize& size) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// Counts the paints each watched widget receives.
class PaintCounter : public QObject {
  public:
    void Watch(QWidget* widget) { widget->installEventFilter(this); }
    int Of(QWidget* widget) const {
        auto it = m_counts.find(widget);
        return it == m_counts.end() ? 0 : it->second;
    }
    void Clear() { m_counts.clear(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++m_counts[watched];
        return false;
    }

  private:
    std::map<QObject*, int> m_counts;
};

// A window with a flat bar of three buttons (the second checkable, the third disabled) of
// 42 by 40 pixels with 16 by 15 black pictures and labels, and two separators.
class FlatBar : public ::testing::Test {
  protected:
    void SetUp() override {
        bar = new CToolBarEx(QStringLiteral("Test"), &window);
        bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        for (int i = 0; i < 3; ++i) {
            actions[i] = new QAction(SolidIcon(Qt::black, QSize(16, 15)), "B", bar);
            bar->AddButton(actions[i], 100 + i);
        }
        actions[1]->setCheckable(true);
        actions[2]->setEnabled(false);
        narrow = bar->AddSeparator(8);
        wide = bar->AddSeparator(400);
        bar->SetSizes(QSize(42, 40), QSize(16, 15));
        bar->SetCursorSource([this] { return cursor; });
        window.setCentralWidget(new QWidget);
        EnableToolDocking(&window, Qt::AllToolBarAreas);
        ToolDockBarOf(&window, Qt::TopToolBarArea)->DockControlBar(bar);
        window.resize(900, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QWidget* Button(int i) const { return bar->ButtonWidget(100 + i); }
    QRgb Pixel(int i, int x, int y) const {
        return guitest::Render(Button(i)).pixel(x, y) | 0xFF000000u;
    }
    void MoveOver(int i) {
        cursor = Button(i)->mapToGlobal(QPoint(20, 20));
        // A move to where the mouse already is sends no event: an earlier test may have
        // left it there.
        QTest::mouseMove(Button(i), QPoint(19, 19));
        QTest::mouseMove(Button(i), QPoint(20, 20));
        guitest::ProcessEvents();
    }
    QRgb Face() const { return bar->m_clrFace.rgb() | 0xFF000000u; }
    QRgb Highlight() const { return bar->m_clrHighlight.rgb() | 0xFF000000u; }
    QRgb Shadow() const { return bar->m_clrShadow.rgb() | 0xFF000000u; }
    QRgb Light() const { return bar->m_clrLight.rgb() | 0xFF000000u; }

    QMainWindow window;
    CToolBarEx* bar = nullptr;
    QAction* actions[3] = {};
    QWidget* narrow = nullptr;
    QWidget* wide = nullptr;
    QPoint cursor{-100, -100};
};

TEST_F(FlatBar, HotButtonIsRaisedUntilTheMouseLeavesTheBar) {
    EXPECT_EQ(Pixel(0, 0, 0), Face()) << "no frame at rest";
    MoveOver(0);
    EXPECT_EQ(bar->HotButton(), 0);
    EXPECT_EQ(Pixel(0, 0, 0), Highlight());
    EXPECT_EQ(Pixel(0, 41, 39), Shadow());

    cursor = QPoint(-100, -100);
    ASSERT_TRUE(
        guitest::WaitUntil([&] { return bar->HotButton() == -1; }, std::chrono::seconds(5)));
    EXPECT_EQ(Pixel(0, 0, 0), Face());
    EXPECT_EQ(Pixel(0, 41, 39), Face());
}

TEST_F(FlatBar, MovingToTheNextButtonRepaintsOnlyTheTwo) {
    MoveOver(0);
    PaintCounter paints;
    for (int i = 0; i < 3; ++i) paints.Watch(Button(i));
    paints.Watch(narrow);
    MoveOver(1);
    EXPECT_EQ(bar->HotButton(), 1);
    EXPECT_TRUE(
        guitest::WaitUntil([&] { return paints.Of(Button(0)) >= 1 && paints.Of(Button(1)) >= 1; }));
    EXPECT_EQ(paints.Of(Button(2)), 0);
    EXPECT_EQ(paints.Of(narrow), 0);
}

TEST_F(FlatBar, CheckedLookAwayFromTheMouseAndUnderIt) {
    actions[1]->setChecked(true);
    guitest::ProcessEvents();
    // Sunken frame, a face-coloured frame inside it, then the checkerboard.
    EXPECT_EQ(Pixel(1, 0, 0), Shadow());
    EXPECT_EQ(Pixel(1, 41, 39), Highlight());
    EXPECT_EQ(Pixel(1, 1, 1), Face());
    const QRgb a = Pixel(1, 3, 30), b = Pixel(1, 4, 30);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == Highlight() && b == Face()) || (a == Face() && b == Highlight()));

    MoveOver(1);
    ASSERT_EQ(bar->HotButton(), 1);
    EXPECT_EQ(Pixel(1, 0, 0), Shadow());
    EXPECT_EQ(Pixel(1, 3, 30), Face());
    EXPECT_EQ(Pixel(1, 4, 30), Face());
}

TEST_F(FlatBar, DisabledButtonIsEmbossedAndNeverHot) {
    MoveOver(2);
    EXPECT_EQ(bar->HotButton(), -1);
    // The black picture at (13, 2) to (28, 16): shadow in its place, highlight one pixel
    // right and down beyond its edge; no frame.
    EXPECT_EQ(Pixel(2, 13, 2), Shadow());
    EXPECT_EQ(Pixel(2, 28, 16), Shadow());
    EXPECT_EQ(Pixel(2, 29, 17), Highlight());
    EXPECT_EQ(Pixel(2, 0, 0), Face());
}

TEST_F(FlatBar, PictureAndLabelOffsetsOfALabelledButton) {
    EXPECT_EQ(bar->ImageLeft(), 13);
    EXPECT_EQ(bar->ImageTop(), CToolBarEx::kTopBorder);
    const QImage image = guitest::Render(Button(0));
    EXPECT_EQ(image.pixel(12, 5) | 0xFF000000u, Face());
    EXPECT_EQ(image.pixel(13, 5) | 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(image.pixel(28, 5) | 0xFF000000u, 0xFF000000u);
    EXPECT_EQ(image.pixel(29, 5) | 0xFF000000u, Face());
    // The label stays in the band below the picture, 3 pixels in from the sides.
    bool inked = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 42; ++x) {
            if (qGray(image.pixel(x, y)) > 96) continue;
            const bool picture = x >= 13 && x <= 28 && y >= 2 && y <= 16;
            if (picture) continue;
            inked = true;
            EXPECT_TRUE(x >= 3 && x <= 38 && y >= 18 && y <= 36) << x << "," << y;
        }
    EXPECT_TRUE(inked);
}

TEST_F(FlatBar, NarrowSeparatorIsAnEtchedLineAndAWideOneIsBlank) {
    const QImage line = guitest::Render(narrow);
    EXPECT_EQ(line.pixel(3, 5) | 0xFF000000u, Shadow());
    EXPECT_EQ(line.pixel(4, 5) | 0xFF000000u, Highlight());
    EXPECT_EQ(line.pixel(1, 5) | 0xFF000000u, Face());
    EXPECT_EQ(line.pixel(6, 5) | 0xFF000000u, Face());
    const QImage blank = guitest::Render(wide);
    for (int x = 0; x < blank.width(); x += 7)
        ASSERT_EQ(blank.pixel(x, blank.height() / 2) | 0xFF000000u, Face()) << x;
}

TEST_F(FlatBar, ShiftClickPressesNothing) {
    int triggered = 0;
    QObject::connect(actions[0], &QAction::triggered, [&] { ++triggered; });
    QTest::mouseClick(Button(0), Qt::LeftButton, Qt::ShiftModifier, QPoint(20, 20));
    EXPECT_EQ(triggered, 0);
    QTest::mouseClick(Button(0), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(triggered, 1);
}

TEST_F(FlatBar, ColoursFollowThePalette) {
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Button, QColor(10, 120, 200));
    palette.setColor(QPalette::Light, QColor(250, 250, 10));
    bar->setPalette(palette);
    guitest::ProcessEvents();
    EXPECT_EQ(bar->m_clrFace, QColor(10, 120, 200));
    EXPECT_EQ(bar->m_clrHighlight, QColor(250, 250, 10));
    EXPECT_EQ(Pixel(0, 0, 0), QColor(10, 120, 200).rgb());
    MoveOver(0);
    EXPECT_EQ(Pixel(0, 0, 0), QColor(250, 250, 10).rgb());
}

TEST_F(FlatBar, GripperIsTwoRaisedLines) {
    const QImage image = guitest::Render(bar);
    const int y = image.height() / 2;
    EXPECT_EQ(image.pixel(4, y) | 0xFF000000u, Highlight());
    EXPECT_EQ(image.pixel(6, y) | 0xFF000000u, Shadow());
    EXPECT_EQ(image.pixel(7, y) | 0xFF000000u, Highlight());
    EXPECT_EQ(image.pixel(9, y) | 0xFF000000u, Shadow());
    EXPECT_EQ(image.pixel(2, y) | 0xFF000000u, Face());
}

}  // namespace
