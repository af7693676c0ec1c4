// Sleeping and yielding the calling thread.
#pragma once

#include <cstdint>

namespace plat {

// Sleeps about ms milliseconds (1 ms granularity on this platform; 0 or less yields).
void SleepMillis(int ms);

// Sleeps about us microseconds (0 or less yields).
void SleepMicros(int64_t us);

// Gives the rest of the time slice to other threads (Sleep(0)).
void YieldThread();

}  // namespace plat
