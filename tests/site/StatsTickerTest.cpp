// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Globals.h"
#include "site/StatsTicker.h"
#include "site/TransferCounters.h"

namespace {

// Drives StatsTicker::Tick by hand, one call per simulated second, and checks the pane texts, the
// counting of seconds and the detection of a finished download. A tick compares the received bytes
// with a snapshot and looks at the activity of the counted workers; 61 idle ticks in a row report
// the end. The ticker's state and the worker globals outlive a single test, so the fixture resets
// them before and after each one.
constexpr int kTimerId = 1024;

class StatsTickerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StatsTicker::ResetState();
        WorkerCount = 4;
        for (auto& activity : ThreadActivity) activity = 0;
        // A nonzero id marks the timer as running; with 0, a tick changes nothing.
        StatsTicker::SetTimerId(kTimerId);
    }
    void TearDown() override {
        StatsTicker::ResetState();
        WorkerCount = kMaxWorkers;
        for (auto& activity : ThreadActivity) activity = 0;
    }

    // Ticks n times without change; returns the number of the tick (1-based) on which the
    // end of the download fired, 0 when it did not.
    int TickIdle(int n) {
        int fired = 0;
        for (int i = 1; i <= n; ++i) {
            // Tick stands left of && so that it runs in every round, even after the end has fired.
            if (StatsTicker::Tick(counters).endOfDownload && fired == 0) fired = i;
        }
        return fired;
    }

    StatsTicker::Panes TickPanes() {
        auto result = StatsTicker::Tick(counters);
        EXPECT_TRUE(result.panes.has_value());
        // EXPECT_TRUE does not stop the test, so a missing value becomes empty panes instead of an
        // exception.
        return result.panes.value_or(StatsTicker::Panes{});
    }

    TransferCounters counters;
};

TEST(StatsTickerFormat, PaneTexts) {
    struct {
        std::int64_t bytes;
        const char* received;
    } amounts[] = {
        {0, "0000 KB"},
        {1023, "0000 KB"},
        {500000, "0488 KB"},
        {2000000, "1953 KB"},
        {10238976, "9999 KB"},
        {10239999, "9999 KB"},
        {10240000, "0009 MB"},
        {10300000, "0009 MB"},
        {2147483647, "2047 MB"},
        // Past 32 bits: a copy of a few large files.
        {3221225471, "3071 MB"},
        {5LL << 40, "5242880 MB"},
    };
    for (const auto& c : amounts) EXPECT_EQ(StatsTicker::FormatReceived(c.bytes), c.received);

    struct {
        std::int64_t bytes;
        int seconds;
        const char* speed;
    } speeds[] = {
        {500000, 10, "50000 B/S"},      {2000000, 10, "00195KB/S"}, {999990, 10, "99999 B/S"},
        {1000000, 10, "00097KB/S"},     {0, 1, "00000 B/S"},        {123, 0, "00123 B/S"},
        {3221225471, 10, "314572KB/S"},
    };
    for (const auto& c : speeds)
        EXPECT_EQ(StatsTicker::FormatSpeed(c.bytes, c.seconds), c.speed) << c.bytes;

    struct {
        int found, fetched, seconds;
        const char* remaining;
    } remainders[] = {
        {100, 20, 40, "00:02:40 "},
        {20, 20, 500, "00:00:00 "},
        {1000, 1, 100, "27:45:00 "},
        // The start element is stored but not known: below zero at the start of a download,
        // or at the end of a short one, and shown as no time left.
        {0, 1, 10, "00:00:00 "},
        {9, 10, 10, "00:00:00 "},
        {0, 1, 4000, "00:00:00 "},
        // Elements left times seconds passes 32 bits here.
        {2000000000, 1, 100000, "55555555527:46:40 "},
    };
    for (const auto& c : remainders)
        EXPECT_EQ(StatsTicker::FormatRemaining(c.found, c.fetched, c.seconds), c.remaining);

    EXPECT_EQ(StatsTicker::FormatCount(7), "0007");
    EXPECT_EQ(StatsTicker::FormatCount(12345), "12345");
}

TEST_F(StatsTickerTest, PanesFromCountersAfterCountedSeconds) {
    for (int i = 1; i < 10; ++i) {
        counters.m_nBytes = i * 1000;
        TickPanes();
    }
    // The tenth tick counts its own second before the speed is worked out, so 500000 is divided by
    // 10, not 9.
    counters.m_nBytes = 500000;
    counters.m_nFound = 12;
    counters.m_nFetched = 3;
    auto panes = TickPanes();
    EXPECT_EQ(panes.known, "0012");
    EXPECT_EQ(panes.stored, "0003");
    EXPECT_EQ(panes.received, "0488 KB");
    EXPECT_EQ(panes.speed, "50000 B/S");
    EXPECT_EQ(StatsTicker::CurrentState().seconds, 10);

    StatsTicker::ResetState();
    StatsTicker::SetTimerId(kTimerId);
    for (int i = 1; i < 10; ++i) TickPanes();
    counters.m_nBytes = 2000000;
    panes = TickPanes();
    EXPECT_EQ(panes.received, "1953 KB");
    EXPECT_EQ(panes.speed, "00195KB/S");

    counters.m_nBytes = 10300000;
    EXPECT_EQ(TickPanes().received, "0009 MB");
}

TEST_F(StatsTickerTest, RemainingKeptUntilSomethingIsStored) {
    counters.m_nFound = 100;
    // With nothing stored there is no divisor for the estimate, so the pane gets no value. These
    // 39 ticks also stay below the idle limit.
    for (int i = 1; i < 40; ++i) EXPECT_FALSE(TickPanes().remaining.has_value());
    counters.m_nFetched = 20;
    EXPECT_EQ(TickPanes().remaining, "00:02:40 ");
}

TEST_F(StatsTickerTest, EndOfDownloadOnThe61stIdleTick) {
    // The very first tick takes a snapshot, so these bytes already count as unchanged and tick 1
    // is idle.
    counters.m_nBytes = 777;
    int calls = 0;
    for (int tick = 1; tick <= 61; ++tick) {
        auto result = StatsTicker::Tick(counters, [&] { ++calls; });
        EXPECT_EQ(result.endOfDownload, tick == 61) << tick;
        if (tick == 60) {
            EXPECT_EQ(StatsTicker::CurrentState().idleTicks, 60);
        }
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(StatsTicker::CurrentState().idleTicks, 0);
    // The count starts again: a timer that was not stopped fires once more 61 ticks later.
    EXPECT_EQ(TickIdle(61), 61);
}

TEST_F(StatsTickerTest, EndOfDownloadThatStopsTheTimerSetsNoPane) {
    EXPECT_EQ(TickIdle(60), 0);
    const int seconds = StatsTicker::CurrentState().seconds;
    // The callback runs inside Tick, before the second is counted and the panes are filled;
    // clearing the id there makes Tick leave early, with inTimer reset.
    auto result = StatsTicker::Tick(counters, [] { StatsTicker::SetTimerId(0); });
    EXPECT_TRUE(result.endOfDownload);
    EXPECT_FALSE(result.panes.has_value());
    EXPECT_EQ(StatsTicker::CurrentState().seconds, seconds);
    EXPECT_FALSE(StatsTicker::CurrentState().inTimer);
    // Ticks of a stopped timer change nothing.
    EXPECT_FALSE(StatsTicker::Tick(counters).panes.has_value());
    EXPECT_EQ(StatsTicker::CurrentState().seconds, seconds);
}

TEST_F(StatsTickerTest, AByteStartsTheCountAgainFromTheNextSnapshot) {
    EXPECT_EQ(TickIdle(50), 0);
    EXPECT_EQ(StatsTicker::CurrentState().idleTicks, 50);
    counters.m_nBytes += 1;
    StatsTicker::Tick(counters);
    EXPECT_EQ(StatsTicker::CurrentState().idleTicks, 0);
    // The ticks at seconds 50 and 51 still compare with the snapshot of second 48; the snapshot
    // of second 52 takes the byte, and the 61st idle tick after it is the 63rd after the byte.
    EXPECT_EQ(TickIdle(62), 62);
}

TEST_F(StatsTickerTest, ActivityOfCountedWorkersKeepsTheDownloadAlive) {
    EXPECT_EQ(TickIdle(30), 0);
    ThreadActivity[5] = 2;  // beyond WorkerCount: not looked at
    StatsTicker::Tick(counters);
    EXPECT_EQ(StatsTicker::CurrentState().idleTicks, 31);
    ThreadActivity[3] = 1;
    StatsTicker::Tick(counters);
    EXPECT_EQ(StatsTicker::CurrentState().idleTicks, 0);
    ThreadActivity[3] = 0;
    EXPECT_EQ(TickIdle(61), 61);

    // With no counted workers, even slot 0 is ignored and only the bytes matter.
    WorkerCount = 0;
    ThreadActivity[0] = 3;
    EXPECT_EQ(TickIdle(61), 61);
}

TEST_F(StatsTickerTest, ReenteredTickDoesNothing) {
    EXPECT_EQ(TickIdle(60), 0);
    StatsTicker::Result inner;
    StatsTicker::State during;
    // While the callback runs, inTimer is set, so the nested call returns an empty result. The
    // outer tick has not yet counted its second, which is why 60 is seen inside and 61 afterwards.
    auto outer = StatsTicker::Tick(counters, [&] {
        inner = StatsTicker::Tick(counters);
        during = StatsTicker::CurrentState();
    });
    EXPECT_TRUE(outer.endOfDownload);
    EXPECT_TRUE(outer.panes.has_value());
    EXPECT_FALSE(inner.endOfDownload);
    EXPECT_FALSE(inner.panes.has_value());
    EXPECT_TRUE(during.inTimer);
    EXPECT_EQ(during.seconds, 60);
    EXPECT_EQ(StatsTicker::CurrentState().seconds, 61);
}

TEST_F(StatsTickerTest, EachDownloadCountsItsOwnSeconds) {
    counters.m_nBytes = 100;
    for (int i = 0; i < 600; ++i) TickPanes();
    StatsTicker::SetTimerId(0);
    EXPECT_FALSE(StatsTicker::Tick(counters).panes.has_value());

    // A second download in a fresh document: 1,000,000 bytes a second over ten seconds.
    counters.Reset();
    StatsTicker::StartDownload();
    StatsTicker::SetTimerId(kTimerId);
    for (int i = 1; i < 10; ++i) TickPanes();
    counters.m_nBytes = 10000000;
    counters.m_nFound = 30;
    counters.m_nFetched = 10;
    const auto panes = TickPanes();
    EXPECT_EQ(panes.speed, "00976KB/S");
    EXPECT_EQ(panes.remaining, "00:00:20 ");
    EXPECT_EQ(StatsTicker::CurrentState().seconds, 10);
}

TEST_F(StatsTickerTest, StoppedTimerTakesNoSnapshot) {
    StatsTicker::SetTimerId(0);
    counters.m_nBytes = 5;
    StatsTicker::Tick(counters);
    EXPECT_EQ(StatsTicker::CurrentState().snapshot, 0);
    StatsTicker::SetTimerId(kTimerId);
    // The stopped tick counted no second, so this one is still at second 0, where a snapshot is
    // taken.
    StatsTicker::Tick(counters);
    EXPECT_EQ(StatsTicker::CurrentState().snapshot, 5);
}

}  // namespace
