// SPDX-License-Identifier: MIT
// The tool dock bars of a frame: rows of flat bars edge to edge, the first row 2 pixels out,
// wrapping, and other bars overlapping by their 2-pixel border.
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QPixmap>

#include "app/GuiTestSupport.h"
#include "bars/CToolBarEx.h"
#include "bars/CToolDockBar.h"

namespace {

class ToolDocking : public ::testing::Test {
  protected:
    void SetUp() override {
        window.setCentralWidget(new QWidget);
        EnableToolDocking(&window, Qt::AllToolBarAreas);
        window.resize(600, 400);
        window.show();
        guitest::ProcessEvents();
        top = ToolDockBarOf(&window, Qt::TopToolBarArea);
        ASSERT_NE(top, nullptr);
    }

    // A bar of n buttons of 40 by 30 pixels.
    CToolBarEx* Bar(int n, const QString& name) {
        auto* bar = new CToolBarEx(name, &window);
        bar->setObjectName(name);
        QPixmap picture(16, 16);
        picture.fill(Qt::blue);
        for (int i = 0; i < n; ++i) bar->AddButton(new QAction(QIcon(picture), name, bar), i + 1);
        bar->SetSizes(QSize(40, 30), QSize(16, 16));
        return bar;
    }

    QMainWindow window;
    CToolDockBar* top = nullptr;
};

TEST_F(ToolDocking, SidesHaveTheirIdsAndASecondCallKeepsThem) {
    const struct {
        Qt::ToolBarArea side;
        int id;
    } sides[] = {{Qt::TopToolBarArea, 0xE81B},
                 {Qt::BottomToolBarArea, 0xE81E},
                 {Qt::LeftToolBarArea, 0xE81C},
                 {Qt::RightToolBarArea, 0xE81D}};
    CToolBarEx* bar = Bar(2, "a");
    top->DockControlBar(bar);
    std::vector<CToolDockBar*> before;
    for (const auto& s : sides) {
        ASSERT_NE(ToolDockBarOf(&window, s.side), nullptr);
        EXPECT_EQ(ToolDockBarOf(&window, s.side)->Id(), s.id);
        before.push_back(ToolDockBarOf(&window, s.side));
    }
    EnableToolDocking(&window, Qt::AllToolBarAreas);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(ToolDockBarOf(&window, sides[i].side), before[i]);
    EXPECT_EQ(DockedSide(&window, bar), Qt::TopToolBarArea);
    EXPECT_TRUE(bar->m_bInToolDockBar);
}

TEST_F(ToolDocking, FlatBarsTouchAndLaterRowsStartAtTheEdge) {
    CToolBarEx* a = Bar(2, "a");
    CToolBarEx* b = Bar(3, "b");
    CToolBarEx* c = Bar(1, "c");
    top->DockControlBar(a, 0);
    top->DockControlBar(b, 0);
    top->DockControlBar(c, 1);
    guitest::ProcessEvents();
    EXPECT_EQ(a->pos(), QPoint(-2, -2));
    EXPECT_EQ(b->x(), a->x() + a->width());
    EXPECT_EQ(b->y(), -2);
    EXPECT_EQ(c->pos(), QPoint(0, -2 + std::max(a->height(), b->height())));
    // Two rows and the dock bar's own 2-pixel border, less the 2 pixels the first row is out.
    EXPECT_EQ(top->height(), -2 + a->height() + c->height() + CToolDockBar::kBorder);
}

TEST_F(ToolDocking, BarsOtherThanFlatOnesOverlapByTheirBorder) {
    CToolBarEx* a = Bar(2, "a");
    CToolBarEx* b = Bar(2, "b");
    a->m_bFlat = false;
    b->m_bFlat = false;
    top->DockControlBar(a, 0);
    top->DockControlBar(b, 0);
    guitest::ProcessEvents();
    EXPECT_EQ(b->x(), a->x() + a->width() - 2);
    EXPECT_FALSE(a->m_bInToolDockBar);
}

TEST_F(ToolDocking, ABarThatNoLongerFitsWrapsUnlessItIsFirstInItsRow) {
    CToolBarEx* wide = Bar(20, "wide");  // wider than the window
    CToolBarEx* a = Bar(4, "a");
    CToolBarEx* b = Bar(4, "b");
    top->DockControlBar(wide, 0);
    top->DockControlBar(a, 1);
    top->DockControlBar(b, 1);
    window.resize(300, 400);
    guitest::ProcessEvents();
    auto rows = top->Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], std::vector<CToolBarEx*>{wide});
    EXPECT_EQ(rows[1], std::vector<CToolBarEx*>{a});
    EXPECT_EQ(rows[2], std::vector<CToolBarEx*>{b});
    EXPECT_EQ(b->x(), 0);

    // Wide again, the rows the layout made are gone.
    window.resize(1200, 400);
    guitest::ProcessEvents();
    rows = top->Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1], (std::vector<CToolBarEx*>{a, b}));
}

TEST_F(ToolDocking, BarsDockOnEverySideUprightOnTheLeftAndRight) {
    CToolBarEx* bar = Bar(3, "a");
    const Qt::ToolBarArea sides[] = {Qt::LeftToolBarArea, Qt::BottomToolBarArea,
                                     Qt::RightToolBarArea, Qt::TopToolBarArea};
    for (Qt::ToolBarArea side : sides) {
        ToolDockBarOf(&window, side)->DockControlBar(bar);
        guitest::ProcessEvents();
        EXPECT_EQ(DockedSide(&window, bar), side);
        const bool upright = side == Qt::LeftToolBarArea || side == Qt::RightToolBarArea;
        EXPECT_EQ(bar->orientation(), upright ? Qt::Vertical : Qt::Horizontal);
        EXPECT_GT(upright ? bar->height() : bar->width(), 3 * (upright ? 30 : 40)) << side;
    }
}

}  // namespace
