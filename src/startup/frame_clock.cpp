/*
 * Passes the frame clock's counter, frequency, sleep and yield to the platform's timing calls; a
 * sleep of zero or below returns at once.
 */
#include "startup/frame_clock.h"

#include "platform/system/clock.h"
#include "platform/system/sleep.h"

int64_t SYSTEM_FRAME_CLOCK::Counter() {
    return plat::PerformanceCounter();
}

int64_t SYSTEM_FRAME_CLOCK::Frequency() {
    return plat::PerformanceFrequency();
}

void SYSTEM_FRAME_CLOCK::SleepMs(int32_t ms) {
    if (ms > 0) plat::SleepMillis(ms);
}

void SYSTEM_FRAME_CLOCK::Yield() {
    plat::YieldThread();
}
