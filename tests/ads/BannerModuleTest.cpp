// SPDX-License-Identifier: MIT
// The program's own advertising module, loaded from beside the executable as the program
// loads it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <atomic>
#include <filesystem>
#include <iterator>
#include <thread>

#include "ads/AimDll.h"
#include "ads/TestModules.h"
#include "app/GuiTestSupport.h"

namespace {

constexpr int kLeft = 66;
constexpr int kTop = 2;
const QColor kOutside(255, 0, 255);

std::atomic<int> g_calls{0};
std::atomic<bool> g_fromOtherThread{false};
std::thread::id g_mainThread;

int ThreadCount() {
    return static_cast<int>(std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                          std::filesystem::directory_iterator()));
}

void CountCall(void*) {
    ++g_calls;
    if (std::this_thread::get_id() != g_mainThread) g_fromOtherThread = true;
}

class BannerModule : public ::testing::Test {
  protected:
    void SetUp() override {
        g_calls = 0;
        g_fromOtherThread = false;
        g_mainThread = std::this_thread::get_id();
    }
    static std::unique_ptr<AimDll> Load(std::int32_t secondsPerTip) {
        return std::make_unique<AimDll>(testmodules::ProgramFolder(), secondsPerTip, nullptr, 1, 2);
    }
    static QImage Paint(AimDll& banner) {
        QImage image(600, 62, QImage::Format_RGB32);
        image.fill(kOutside);
        QPainter p(&image);
        const QFont font = p.font();
        EXPECT_TRUE(banner.Paint(&p, kLeft, kTop));
        // The painter comes back as it went in.
        EXPECT_FALSE(p.hasClipping());
        EXPECT_EQ(p.font(), font);
        return image;
    }
    // The tip's line, below the name.
    static QImage TipLine(const QImage& image) {
        return image.copy(kLeft + 62, kTop + 34, 396, 18);
    }
};

TEST_F(BannerModule, DrawsTheProgramsBannerInsideItsPlaceOnly) {
    auto banner = Load(264);
    ASSERT_TRUE(banner->isOkay());
    const QImage image = Paint(*banner);
    int outside = 0;
    int dark = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const bool inside = x >= kLeft && x < kLeft + 468 && y >= kTop && y < kTop + 60;
            const QColor c = image.pixelColor(x, y);
            if (!inside && c != kOutside) ++outside;
            if (inside && c.lightness() < 80) ++dark;
        }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(dark, 200);  // the name and the tip
    EXPECT_NE(image.pixelColor(kLeft, kTop), kOutside);
    // The program's icon, whose green disc sits at its lower right.
    const QColor disc = image.pixelColor(kLeft + 6 + 38, kTop + 6 + 39);
    EXPECT_GT(disc.green(), disc.red() + 60) << disc.name().toStdString();
    EXPECT_GT(disc.green(), disc.blue() + 60) << disc.name().toStdString();
    bool okay = false;
    EXPECT_TRUE(banner->IsConnectOkay(okay));
    EXPECT_TRUE(okay);
    EXPECT_FALSE(banner->OnClick());
    EXPECT_EQ(Paint(*banner), image);
}

TEST_F(BannerModule, TheTipTurnsOnRequestAndAsksForARepaint) {
    auto banner = Load(264);
    ASSERT_TRUE(banner->SetCallback(&CountCall, nullptr));
    const QImage first = TipLine(Paint(*banner));
    EXPECT_FALSE(banner->debugTriggerEvent(2));
    EXPECT_EQ(g_calls, 0);
    ASSERT_TRUE(banner->debugTriggerEvent(1));
    EXPECT_EQ(g_calls, 1);
    EXPECT_NE(TipLine(Paint(*banner)), first);
    // The tips come round again.
    int turns = 1;
    while (turns < 20 && TipLine(Paint(*banner)) != first) {
        banner->debugTriggerEvent(1);
        ++turns;
    }
    EXPECT_GT(turns, 3);
    EXPECT_LT(turns, 20);
}

TEST_F(BannerModule, TurnsTheTipOnItsOwnThreadAndStopsItWhenShutDown) {
    // ThreadSanitizer starts a thread of its own with the first thread a program makes: one
    // made and ended here first keeps that thread out of the count.
    std::thread([] {}).join();
    const int threads = ThreadCount();
    auto banner = Load(1);
    EXPECT_EQ(ThreadCount(), threads + 1);
    ASSERT_TRUE(banner->SetCallback(&CountCall, nullptr));
    ASSERT_TRUE(guitest::WaitUntil([] { return g_calls > 0; }));
    EXPECT_TRUE(g_fromOtherThread);
    // A thread left running would call back into an unloaded module.
    banner.reset();
    EXPECT_EQ(ThreadCount(), threads);
    EXPECT_FALSE(testmodules::Resident(testmodules::ProgramFolder() + "/advert.so"));
}

TEST_F(BannerModule, WithoutATipPeriodItRunsNoThread) {
    const int threads = ThreadCount();
    auto banner = Load(0);
    ASSERT_TRUE(banner->isOkay());
    EXPECT_EQ(ThreadCount(), threads);
}

}  // namespace
