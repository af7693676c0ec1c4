// Frame pacing on a fake clock.
#include "startup/frame_pacer.h"

#include <gtest/gtest.h>

#include "support/fake_frame_clock.h"

namespace {

constexpr double kFrameMs = 16.666666666666668;

TEST(FramePacer, FirstFrameDoesNotWait) {
    FAKE_FRAME_CLOCK clock;
    FRAME_PACER pacer(clock);
    pacer.Wait();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(clock.yields, 0);
    EXPECT_EQ(pacer.Mark(), clock.now);
}

TEST(FramePacer, FirstFrameOnACounterAtZeroDoesNotWaitEither) {
    FAKE_FRAME_CLOCK clock;
    clock.now = 0;
    FRAME_PACER pacer(clock);
    pacer.Wait();
    clock.AdvanceMs(1);
    pacer.Wait();  // now measured from the mark at 0
    EXPECT_GE(static_cast<double>(clock.now) / 1000.0, kFrameMs);
}

TEST(FramePacer, SleepsUntilShortlyBeforeTheDeadlineThenYields) {
    FAKE_FRAME_CLOCK clock;
    FRAME_PACER pacer(clock);
    pacer.Wait();
    const int64_t start = clock.now;
    clock.AdvanceMs(5);  // the frame's work
    pacer.Wait();
    const double elapsed = static_cast<double>(clock.now - start) / 1000.0;
    EXPECT_GE(elapsed, kFrameMs);
    EXPECT_LT(elapsed, kFrameMs + 0.2);  // one yield past the deadline at most
    // One sleep covers the bulk; no sleep ends within the last 2 ms; the rest is yields.
    ASSERT_FALSE(clock.sleeps.empty());
    EXPECT_EQ(clock.sleeps.front(), 9);  // 11.67 ms left, minus the 2 ms margin, whole ms
    EXPECT_GT(clock.yields, 0);
    EXPECT_LT(clock.yields, 40);
    EXPECT_EQ(pacer.Mark(), clock.now);
    EXPECT_NEAR(pacer.LastFrameMs(), elapsed, 1e-9);
}

TEST(FramePacer, LateFrameIsNotMadeUp) {
    FAKE_FRAME_CLOCK clock;
    FRAME_PACER pacer(clock);
    pacer.Wait();
    clock.AdvanceMs(40);  // a late frame
    const int64_t lateEnd = clock.now;
    pacer.Wait();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(clock.yields, 0);
    EXPECT_EQ(pacer.Mark(), lateEnd);
    EXPECT_NEAR(pacer.LastFrameMs(), 40.0, 1e-9);

    // The next frame is a full 16.67 ms from the end of the late one, not a shortened one.
    clock.AdvanceMs(1);
    pacer.Wait();
    const double next = static_cast<double>(clock.now - lateEnd) / 1000.0;
    EXPECT_GE(next, kFrameMs);
    EXPECT_LT(next, kFrameMs + 0.2);
}

TEST(FramePacer, SteadyFramesKeepSixtyPerSecond) {
    FAKE_FRAME_CLOCK clock;
    FRAME_PACER pacer(clock);
    pacer.Wait();
    const int64_t start = clock.now;
    for (int i = 0; i < 60; ++i) {
        clock.AdvanceMs(3);
        pacer.Wait();
    }
    const double total = static_cast<double>(clock.now - start) / 1000.0;
    EXPECT_GE(total, 1000.0);
    EXPECT_LT(total, 1000.0 + 60 * 0.2);
}

TEST(FramePacer, AHiddenFrameSleepsAloneAndKeepsSixtyPerSecondThroughLateSleeps) {
    for (const int64_t over : {0, 300, 900}) {
        SCOPED_TRACE(over);
        FAKE_FRAME_CLOCK clock;
        clock.sleepOverMicros = over;
        FRAME_PACER pacer(clock);
        pacer.WaitSleeping();  // no mark yet: no wait
        EXPECT_TRUE(clock.sleeps.empty());
        const int64_t start = clock.now;
        for (int i = 0; i < 600; ++i) {
            clock.AdvanceMs(2);  // the steps
            pacer.WaitSleeping();
        }
        EXPECT_EQ(clock.yields, 0) << "never spins";
        // Ten seconds of frames take ten seconds (within one late sleep), late sleeps or not.
        const double total = static_cast<double>(clock.now - start) / 1000.0;
        EXPECT_GE(total, 600 * kFrameMs - 1.0);
        EXPECT_LT(total, 600 * kFrameMs + 2.0);
    }
}

TEST(FramePacer, AHiddenFrameLaterThanAFrameIsNotMadeUp) {
    FAKE_FRAME_CLOCK clock;
    FRAME_PACER pacer(clock);
    pacer.WaitSleeping();
    clock.AdvanceMs(40);
    const int64_t lateEnd = clock.now;
    pacer.WaitSleeping();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(pacer.Mark(), lateEnd);
    clock.AdvanceMs(1);
    pacer.WaitSleeping();
    EXPECT_GE(static_cast<double>(clock.now - lateEnd) / 1000.0, kFrameMs - 0.001);
}

}  // namespace
