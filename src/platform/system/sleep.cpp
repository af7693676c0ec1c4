/*
 * Wraps std::this_thread, yielding instead of sleeping for zero or negative durations.
 */
#include "platform/system/sleep.h"

#include <chrono>
#include <thread>

namespace plat {

void SleepMillis(int ms) {
    // Widened to 64 bits before multiplying so int cannot overflow.
    SleepMicros(int64_t(ms) * 1000);
}

void SleepMicros(int64_t us) {
    if (us <= 0) {
        std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(us));
}

void YieldThread() {
    std::this_thread::yield();
}

}  // namespace plat
