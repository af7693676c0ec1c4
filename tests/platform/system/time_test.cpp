/*
 * Tests date formatting, the Stopwatch, and the steady clock and sleep calls. FormatDateTime
 * patterns are traced with fixed field values. The Stopwatch runs on a FakeClock that the test
 * advances by hand, so elapsed times are exact rather than measured.
 */
#include <gtest/gtest.h>

#include "platform/system/clock.h"
#include "platform/system/date_time.h"
#include "platform/system/sleep.h"
#include "support/fake_clock.h"

namespace {

TEST(DateTimeFormat, ScreenshotNamePattern) {
    const plat::DateTime t{2024, 3, 9, 7, 5, 4, 987};
    // "SS" gives the first two digits of the three-digit milliseconds, truncated: 987 becomes 98,
    // and 5 (that is, 005) becomes 00.
    EXPECT_EQ(plat::FormatDateTime(t, "yyyy-MM-dd-HHmmss-SS"), "2024-03-09-070504-98");
    const plat::DateTime noon{1999, 12, 31, 23, 59, 59, 5};
    EXPECT_EQ(plat::FormatDateTime(noon, "yyyy-MM-dd-HHmmss-SS"), "1999-12-31-235959-00");
}

TEST(DateTimeFormat, OtherPatternsQuotesAndOddValues) {
    const plat::DateTime t{2024, 3, 9, 7, 5, 4, 987};
    // Single letters print without padding. "S" is the hundreds digit of the milliseconds (987
    // gives 9) and "SSS" prints all three digits. Quoted text prints literally, and '' prints one
    // quote.
    EXPECT_EQ(plat::FormatDateTime(t, "yy/M/d H:m:s.S SSS"), "24/3/9 7:5:4.9 987");
    EXPECT_EQ(plat::FormatDateTime(t, "'yyyy:' yyyy ''"), "yyyy: 2024 '");
    EXPECT_EQ(plat::FormatDateTime(t, ""), "");
    const plat::DateTime odd{-5, 99, 0, -1, 0, 0, 5000};
    // Out-of-range fields are printed, not rejected. A negative year keeps its sign and is padded
    // to four digits, while 5000 milliseconds print as 99 under SS.
    EXPECT_EQ(plat::FormatDateTime(odd, "yyyy-MM-dd HH SS"), "-0005-99-00 -01 99");
}

TEST(DateTimeFormat, LocalNowIsPlausible) {
    const plat::DateTime now = plat::LocalNow();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12);
    EXPECT_TRUE(now.day >= 1 && now.day <= 31);
    EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

TEST(Stopwatch, StartPauseResumeRestartOnAFakeClock) {
    tess::test::FakeClock clock;
    plat::Stopwatch sw(false, clock);
    EXPECT_FALSE(sw.IsRunning());
    clock.AdvanceMs(100);
    EXPECT_EQ(sw.ElapsedMicros(), 0);

    sw.Start();
    clock.Advance(1500);
    EXPECT_EQ(sw.ElapsedMicros(), 1500);
    EXPECT_EQ(sw.ElapsedMillis(), 1) << "whole milliseconds, truncated";
    sw.Start();  // already running: no effect
    sw.Pause();
    clock.AdvanceMs(50);
    // The 50 ms that pass while the stopwatch is paused are not counted.
    EXPECT_EQ(sw.ElapsedMicros(), 1500);
    sw.Start();
    clock.Advance(500);
    EXPECT_EQ(sw.ElapsedMicros(), 2000);
    // 2000 microseconds are 0.002 seconds.
    EXPECT_DOUBLE_EQ(sw.ElapsedSeconds(), 0.002);

    sw.Restart();
    EXPECT_TRUE(sw.IsRunning());
    EXPECT_EQ(sw.ElapsedMicros(), 0);
    clock.Advance(-10'000);  // a clock stepping back never gives negative time
    EXPECT_EQ(sw.ElapsedMicros(), 0);
    sw.Reset();
    EXPECT_FALSE(sw.IsRunning());
    EXPECT_EQ(sw.ElapsedMicros(), 0);

    // Passing true starts the stopwatch at construction, so the 7 microseconds after it are
    // counted.
    plat::Stopwatch started(true, clock);
    clock.Advance(7);
    EXPECT_EQ(started.ElapsedMicros(), 7);
}

TEST(SystemTime, SteadyClockAndSleepMoveForward) {
    const int64_t a = plat::GetMicrosec();
    plat::SleepMillis(2);
    const int64_t b = plat::GetMicrosec();
    // At least 2000 microseconds pass across a 2 ms sleep. The zero and negative sleeps below only
    // have to return.
    EXPECT_GE(b - a, 2000);
    plat::YieldThread();
    plat::SleepMillis(0);
    plat::SleepMicros(-5);
    EXPECT_GT(plat::PerformanceFrequency(), 0);
    const int64_t c1 = plat::PerformanceCounter();
    EXPECT_GE(plat::PerformanceCounter(), c1);
}

}  // namespace
