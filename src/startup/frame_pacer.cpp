/*
 * Both waits read the injected clock, wait out the rest of kFrameMs since the mark, record
 * LastFrameMs and then move the mark, so each call paces the next one.
 */
#include "startup/frame_pacer.h"

#include <algorithm>
#include <cmath>

double FRAME_PACER::ElapsedMs(int64_t now) const {
    int64_t frequency = clock_.Frequency();
    if (frequency <= 0) return kFrameMs;  // a broken counter must not hang the loop
    return static_cast<double>(now - mark_) * 1000.0 / static_cast<double>(frequency);
}

void FRAME_PACER::Wait() {
    int64_t now = clock_.Counter();
    if (hasMark_) {
        double elapsed = ElapsedMs(now);
        while (elapsed < kFrameMs) {
            double remaining = kFrameMs - elapsed;
            // Sleeps only when more than the margin plus 1 ms remain, and ends the sleep about the
            // margin early: 16.67 ms left sleeps floor(14.67) = 14 ms, while 3 ms or less is
            // yielded away in short steps.
            if (remaining > kSleepMarginMs + 1.0) {
                clock_.SleepMs(static_cast<int32_t>(std::floor(remaining - kSleepMarginMs)));
            } else {
                clock_.Yield();
            }
            now = clock_.Counter();
            elapsed = ElapsedMs(now);
        }
        lastFrameMs_ = elapsed;
    }
    mark_ = now;
    hasMark_ = true;
}

void FRAME_PACER::WaitSleeping() {
    const int64_t frequency = clock_.Frequency();
    int64_t now = clock_.Counter();
    if (!hasMark_ || frequency <= 0) {
        mark_ = now;
        hasMark_ = true;
        return;
    }
    const double frameTicks = kFrameMs * static_cast<double>(frequency) / 1000.0;
    const int64_t due = mark_ + static_cast<int64_t>(std::llround(frameTicks));
    while (now < due) {
        const double remainingMs = static_cast<double>(due - now) * 1000.0 / static_cast<double>(frequency);
        clock_.SleepMs(std::max(1, static_cast<int32_t>(std::floor(remainingMs))));
        now = clock_.Counter();
    }
    lastFrameMs_ = ElapsedMs(now);
    // With a counter of 1,000,000 per second, frameTicks is 16666.67 and due is the mark plus
    // 16667; waking 5000 ticks late marks due and keeps the schedule, while waking 20000 late
    // restarts from now.
    mark_ = static_cast<double>(now - due) < frameTicks ? due : now;
}
