// SPDX-License-Identifier: MIT
// The main window's flat bars: edge to edge in their row, the address bar fitting a window of
// any width, dragged between sides and floating, and their places kept across runs.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "bars/CAddressBar.h"
#include "bars/CMiniDockFrame.h"
#include "bars/CToolBarEx.h"
#include "bars/CToolDockBar.h"

namespace {

class MainFrameBars : public guitest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Frame()->showNormal();
        Frame()->resize(1280, 700);
        guitest::ProcessEvents();
    }
    // The widget's rectangle in the main window's coordinates.
    QRect InFrame(const QWidget* widget) const {
        return QRect(widget->mapTo(Frame(), QPoint(0, 0)), widget->size());
    }
    Qt::ToolBarArea Side(const CToolBarEx* bar) const { return DockedSide(Frame(), bar); }
    // Drags bar by its gripper to a point of the main window.
    void DragBar(CToolBarEx* bar, const QPoint& inFrame) {
        const QPoint grip = bar->GripperRect().center();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, grip);
        QTest::mouseMove(bar, bar->mapFromGlobal(Frame()->mapToGlobal(inFrame)));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier,
                            bar->mapFromGlobal(Frame()->mapToGlobal(inFrame)));
        guitest::ProcessEvents();
    }
};

TEST_F(MainFrameBars, TheTwoBarsTouchInOneRowOfAWideWindow) {
    const QRect standard = InFrame(Frame()->ToolBar());
    const QRect address = InFrame(Frame()->AddressBar());
    EXPECT_EQ(address.top(), standard.top());
    EXPECT_EQ(address.left(), standard.right() + 1);
    EXPECT_EQ(Frame()->AddressEdit()->width(), CAddressBar::kAddressWidth);
}

TEST_F(MainFrameBars, AddressBoxAndSiteDownloadStayInANarrowWindow) {
    const struct {
        int width;
        bool ownRow;
    } cases[] = {{1280, false}, {760, false}, {480, true}, {1280, false}};
    for (const auto& c : cases) {
        Frame()->resize(c.width, 600);
        guitest::ProcessEvents();
        const QRect window = Frame()->rect();
        QWidget* download = Frame()->AddressBar()->ButtonWidget(res::ID_SITE_DOWNLOAD);
        EXPECT_TRUE(download->isVisible()) << c.width;
        EXPECT_TRUE(window.contains(InFrame(download))) << c.width;
        const QRect box = InFrame(Frame()->AddressEdit());
        EXPECT_TRUE(window.contains(box)) << c.width;
        EXPECT_GE(box.width(), CAddressBar::kMinAddressWidth) << c.width;
        const bool ownRow =
            InFrame(Frame()->AddressBar()).top() != InFrame(Frame()->ToolBar()).top();
        EXPECT_EQ(ownRow, c.ownRow) << c.width;
    }
    // At 760 pixels the box gave up width rather than the bar its row.
    Frame()->resize(760, 600);
    guitest::ProcessEvents();
    EXPECT_LT(Frame()->AddressEdit()->width(), CAddressBar::kAddressWidth);
}

TEST_F(MainFrameBars, ABarDraggedToTheLeftComesBackToTheTop) {
    CAddressBar* bar = Frame()->AddressBar();
    DragBar(bar, QPoint(5, Frame()->height() / 2));
    EXPECT_EQ(Side(bar), Qt::LeftToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(Frame()->AddressEdit()->width(), CAddressBar::kMinAddressWidth);

    const QPoint top = InFrame(ToolDockBarOf(Frame(), Qt::TopToolBarArea)).center();
    DragBar(bar, QPoint(Frame()->width() - 200, top.y()));
    EXPECT_EQ(Side(bar), Qt::TopToolBarArea);
    EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    EXPECT_EQ(Frame()->AddressEdit()->width(), CAddressBar::kAddressWidth);
    EXPECT_EQ(InFrame(bar).top(), InFrame(Frame()->ToolBar()).top());
}

TEST_F(MainFrameBars, ABarFloatsAndDocksAgain) {
    CToolBarEx* bar = Frame()->ToolBar();
    DragBar(bar, QPoint(Frame()->width() / 2, Frame()->height() / 2));
    EXPECT_EQ(Side(bar), Qt::NoToolBarArea);
    CMiniDockFrame* mini = CMiniDockFrame::Holding(bar);
    ASSERT_NE(mini, nullptr);
    EXPECT_TRUE(mini->isWindow());
    EXPECT_TRUE(bar->m_bFloatingBar);

    // Its caption dragged to the bottom of the frame.
    const QPoint caption(10, CMiniDockFrame::kCaptionHeight / 2);
    const QPoint bottom = Frame()->mapToGlobal(QPoint(100, Frame()->height() - 30));
    QTest::mousePress(mini, Qt::LeftButton, Qt::NoModifier, caption);
    QTest::mouseMove(mini, mini->mapFromGlobal(bottom));
    // The window follows the mouse: the release is where the caption now is.
    QTest::mouseRelease(mini, Qt::LeftButton, Qt::NoModifier, mini->mapFromGlobal(bottom));
    guitest::ProcessEvents();
    EXPECT_EQ(Side(bar), Qt::BottomToolBarArea);
    EXPECT_FALSE(bar->m_bFloatingBar);
}

TEST_F(MainFrameBars, BarPlacesAreKeptAcrossRuns) {
    ToolDockBarOf(Frame(), Qt::LeftToolBarArea)->DockControlBar(Frame()->AddressBar());
    ToolDockBarOf(Frame(), Qt::BottomToolBarArea)->DockControlBar(Frame()->ToolBar());
    guitest::ProcessEvents();
    app->ExitInstance();
    app.reset();
    guitest::ProcessEvents();

    ASSERT_TRUE(Start());
    EXPECT_EQ(Side(Frame()->AddressBar()), Qt::LeftToolBarArea);
    EXPECT_EQ(Side(Frame()->ToolBar()), Qt::BottomToolBarArea);
    EXPECT_EQ(Frame()->AddressBar()->orientation(), Qt::Vertical);
}

}  // namespace
