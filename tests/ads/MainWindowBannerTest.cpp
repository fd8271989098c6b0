// SPDX-License-Identifier: MIT
// The main window as a user sees it, with the program's own module in its advert bar.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "ads/AimDll.h"
#include "ads/CAdvertBar.h"
#include "ads/TestModules.h"
#include "app/CMainFrame.h"
#include "app/GuiTestSupport.h"
#include "bars/CToolBarEx.h"

namespace {

TEST(MainWindowBanner, TheAdvertBarShowsTheProgramsBannerAboveTheToolbars) {
    CMainFrame frame;
    ASSERT_TRUE(frame.OnCreate());
    frame.AdvertBar()->SetModuleFolder(QString::fromStdString(testmodules::ProgramFolder()));
    frame.resize(1000, 600);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    guitest::ProcessEvents();
    const QImage image = guitest::Render(&frame);
    // Set TRAWLIX_RENDER_DIR to keep the picture.
    if (const QByteArray dir = qgetenv("TRAWLIX_RENDER_DIR"); !dir.isEmpty())
        image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/main-window.png"));

    CAdvertBar* bar = frame.AdvertBar();
    ASSERT_TRUE(bar->Wrapper()->isOkay());
    const QPoint origin = bar->mapTo(&frame, QPoint(0, 0));
    EXPECT_EQ(bar->width(), 1000);
    EXPECT_EQ(bar->AdLeft(), 266);
    EXPECT_EQ(frame.ToolBar()->parentWidget()->mapTo(&frame, QPoint(0, 0)).y(), origin.y() + 62);
    // The banner's frame at the advert's corner and the green disc of the program's icon.
    const QPoint ad = origin + QPoint(bar->AdLeft(), CAdvertBar::kAdTop);
    EXPECT_EQ(image.pixelColor(ad), QColor(112, 140, 176));
    const QColor disc = image.pixelColor(ad + QPoint(6 + 38, 6 + 39));
    EXPECT_GT(disc.green(), disc.red() + 60) << disc.name().toStdString();
    EXPECT_GT(disc.green(), disc.blue() + 60) << disc.name().toStdString();
    // Left of the banner the bar's own face.
    EXPECT_EQ(image.pixel(origin + QPoint(100, 30)),
              bar->palette().color(QPalette::Active, QPalette::Button).rgb());
}

}  // namespace
