// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QTest>
#include <QTimerEvent>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ads/AimDll.h"
#include "ads/CAdvertBar.h"
#include "ads/TestModules.h"
#include "app/GuiTestSupport.h"
#include "bars/CToolBarEx.h"

namespace {

using testmodules::Controls;
using testmodules::P;

class AdvertBar : public ::testing::Test {
  protected:
    void Make(const std::string& variant) {
        window = std::make_unique<QMainWindow>();
        bar = new CAdvertBar();
        bar->SetModuleFolder(QString::fromStdString(testmodules::Folder(variant)));
        ASSERT_TRUE(bar->Create(window.get(), 468, 62, 264, 1, 2));
        toolbar = new CToolBarEx(QStringLiteral("Standard"), window.get());
        toolbar->addAction(QStringLiteral("New"));
        window->addToolBar(Qt::TopToolBarArea, toolbar);
        window->setCentralWidget(new QWidget());
    }
    void Show(int width) {
        window->resize(width, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        guitest::ProcessEvents();
    }
    Controls Module() const { return Controls(bar->Wrapper()->ModuleHandle()); }
    int Count(const std::string& what) const {
        const std::string log = Module().Log();
        int n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }

    std::unique_ptr<QMainWindow> window;
    CAdvertBar* bar = nullptr;
    CToolBarEx* toolbar = nullptr;
};

// The left and top of the module's last paint.
std::pair<int, int> LastPaint(const std::string& log) {
    static const std::regex paint(R"(_Paint \S+ \S+ (-?\d+) (-?\d+)\n)");
    std::pair<int, int> last{-1, -1};
    for (std::sregex_iterator it(log.begin(), log.end(), paint), end; it != end; ++it)
        last = {std::stoi((*it)[1]), std::stoi((*it)[2])};
    return last;
}

TEST_F(AdvertBar, SpansTheTopAboveLaterBarsAndStartsTheModuleWithItsValues) {
    Make("complete");
    Show(800);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 800, 62));
    EXPECT_EQ(toolbar->y(), 62);
    EXPECT_FALSE(bar->isMovable());
    EXPECT_FALSE(bar->isFloatable());
    EXPECT_EQ(bar->CalcFixedLayout(true, true), QSize(32767, 62));
    EXPECT_EQ(bar->CalcFixedLayout(true, false), QSize(468, 32767));
    EXPECT_EQ(bar->CalcFixedLayout(false, true), QSize(468, 62));

    ASSERT_TRUE(bar->Started());
    ASSERT_TRUE(bar->Wrapper()->isOkay());
    const std::string context = P(bar->Wrapper()->Context());
    const std::string log = Module().Log();
    // A null window handle; the repaint callback with a null parameter right after.
    const std::string start = "_Startup " + context + " wrapper=" + P(bar->Wrapper()) + " " +
                              P(bar->Wrapper()->ModuleHandle()) + " " + P(nullptr) +
                              " 264 1 2\n_SetCallback " + context + " " +
                              P(reinterpret_cast<void*>(&CAdvertBar::RepaintCallback)) + " " +
                              P(nullptr) + "\n_Paint " + context + " ";
    EXPECT_EQ(log.substr(0, start.size()), start);
}

TEST_F(AdvertBar, PaintsTheAdvertCentredOrPinnedToTheLeft) {
    Make("complete");
    struct Case {
        int width;
        int left;
    };
    const std::vector<Case> cases = {{300, 0}, {468, 0},    {469, 0}, {470, 1},
                                     {471, 1}, {1000, 266}, {200, 0}};
    for (const Case& c : cases) {
        Show(c.width);
        ASSERT_EQ(bar->width(), c.width);
        EXPECT_EQ(bar->AdLeft(), c.left) << c.width;
        Module().ClearLog();
        guitest::Render(bar);
        EXPECT_EQ(LastPaint(Module().Log()), std::make_pair(c.left, CAdvertBar::kAdTop)) << c.width;
    }
}

TEST_F(AdvertBar, StartsOnceWhicheverOfTimerAndPaintComesFirst) {
    for (bool timerFirst : {true, false}) {
        SCOPED_TRACE(timerFirst ? "timer first" : "paint first");
        Make("complete");
        ASSERT_NE(bar->StartTimerId(), 0);
        EXPECT_FALSE(bar->Started());
        EXPECT_EQ(bar->Wrapper(), nullptr);
        auto timer = [this] {
            QTimerEvent event(bar->StartTimerId());
            QCoreApplication::sendEvent(bar, &event);
        };
        if (timerFirst) {
            timer();
            EXPECT_TRUE(bar->Started());
            EXPECT_EQ(bar->StartTimerId(), 0);
            Show(800);
        } else {
            Show(800);
            EXPECT_TRUE(bar->Started());
            timer();
            EXPECT_EQ(bar->StartTimerId(), 0);
        }
        AimDll* first = bar->Wrapper();
        guitest::Render(bar);
        EXPECT_EQ(bar->Wrapper(), first);
        EXPECT_EQ(Count("_Startup "), 1);
        EXPECT_EQ(Count("_SetCallback "), 1);
    }
}

TEST_F(AdvertBar, ALeftClickIsPassedOnWithoutItsPosition) {
    Make("complete");
    // Before the start nothing is there to take it.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(bar->Wrapper(), nullptr);
    Show(800);
    Module().ClearLog();
    QTest::mouseClick(bar, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_EQ(Count("_OnClick"), 0);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 30));
    EXPECT_EQ(Module().Log(), "_OnClick " + P(bar->Wrapper()->Context()) + "\n");
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(AdvertBar, CallbacksFromAnotherThreadLeadToOneRepaint) {
    Make("complete");
    Show(800);
    Module().ClearLog();
    Module().CallBackFromThread(5);
    ASSERT_TRUE(guitest::WaitUntil([this] { return Count("_Paint ") > 0; }));
    // The five requests were all queued before that paint: nothing more comes of them.
    guitest::ProcessEvents();
    EXPECT_EQ(Count("_Paint "), 1);
}

TEST_F(AdvertBar, ALateCallbackAfterTheBarIsGoneDoesNothing) {
    Make("complete");
    Show(800);
    const TrawlixAdvertCallback callback = Module().Callback();
    ASSERT_EQ(callback, &CAdvertBar::RepaintCallback);
    window.reset();
    callback(nullptr);
    std::thread late([callback] { callback(nullptr); });
    late.join();
    guitest::ProcessEvents();
}

TEST_F(AdvertBar, WithoutABoundModuleOnlyTheBackgroundShows) {
    for (const char* variant : {"none", "broken", "startup-fails", "without-Paint"}) {
        SCOPED_TRACE(variant);
        Make(variant);
        Show(600);
        ASSERT_TRUE(bar->Started());
        EXPECT_FALSE(bar->Wrapper()->isOkay());
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(300, 30));
        CAdvertBar::RepaintCallback(nullptr);
        const QImage image = guitest::Render(bar);
        ASSERT_EQ(image.size(), QSize(600, 62));
        const QPalette& pal = bar->palette();
        const QColor face = pal.color(QPalette::Active, QPalette::Button);
        const QColor shadow = pal.color(QPalette::Active, QPalette::Dark);
        const QColor light = pal.color(QPalette::Active, QPalette::Light);
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            const QColor want = y == 0 ? shadow : y == 1 ? light : face;
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != want.rgb()) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
