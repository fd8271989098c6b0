// SPDX-License-Identifier: MIT
// The main window's flat bars: edge to edge in their row, the address bar fitting a window of
// any width, and their places kept across runs.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "app/AppFixture.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "app/Resource.h"
#include "bars/CAddressBar.h"
#include "bars/CToolBarEx.h"

namespace {

class MainFrameBars : public guitest::AppFixture {
  protected:
    void SetUp() override {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Frame()->showNormal();
    }
    // The widget's rectangle in the main window's coordinates.
    QRect InFrame(const QWidget* widget) const {
        return QRect(widget->mapTo(Frame(), QPoint(0, 0)), widget->size());
    }
};

TEST_F(MainFrameBars, TheTwoBarsTouchInOneRowOfAWideWindow) {
    Frame()->resize(1280, 700);
    guitest::ProcessEvents();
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
        const QRect button = InFrame(Frame()->AddressBar()->ButtonWidget(res::ID_SITE_DOWNLOAD));
        const QRect box = InFrame(Frame()->AddressEdit());
        EXPECT_TRUE(Frame()->AddressBar()->ButtonWidget(res::ID_SITE_DOWNLOAD)->isVisible())
            << c.width;
        EXPECT_TRUE(window.contains(button)) << c.width;
        EXPECT_TRUE(window.contains(box)) << c.width;
        EXPECT_GE(box.width(), CAddressBar::kMinAddressWidth) << c.width;
        const bool ownRow =
            InFrame(Frame()->AddressBar()).top() != InFrame(Frame()->ToolBar()).top();
        EXPECT_EQ(ownRow, c.ownRow) << c.width;
    }
}

TEST_F(MainFrameBars, BarPlacesAreKeptAcrossRuns) {
    Frame()->addToolBar(Qt::LeftToolBarArea, Frame()->AddressBar());
    Frame()->addToolBar(Qt::BottomToolBarArea, Frame()->ToolBar());
    guitest::ProcessEvents();
    app->ExitInstance();
    app.reset();
    guitest::ProcessEvents();

    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame()->toolBarArea(Frame()->AddressBar()), Qt::LeftToolBarArea);
    EXPECT_EQ(Frame()->toolBarArea(Frame()->ToolBar()), Qt::BottomToolBarArea);
    // Upright, the address bar is as wide as its smallest box.
    EXPECT_EQ(Frame()->AddressBar()->orientation(), Qt::Vertical);
    EXPECT_EQ(Frame()->AddressEdit()->width(), CAddressBar::kMinAddressWidth);

    // And back to the top, where the box takes its full width again.
    Frame()->addToolBar(Qt::TopToolBarArea, Frame()->AddressBar());
    Frame()->resize(1280, 700);
    guitest::ProcessEvents();
    EXPECT_EQ(Frame()->AddressBar()->orientation(), Qt::Horizontal);
    EXPECT_EQ(Frame()->AddressEdit()->width(), CAddressBar::kAddressWidth);
}

}  // namespace
