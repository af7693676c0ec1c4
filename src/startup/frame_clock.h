// The clock that frame pacing and the splash minimum run on: a high-resolution counter, sleeping and
// yielding. The program uses the platform's counter; tests inject a fake one.
#pragma once

#include <cstdint>

class FRAME_CLOCK {
public:
    virtual ~FRAME_CLOCK() = default;
    // Current count of the high-resolution counter.
    virtual int64_t Counter() = 0;
    // Counts per second (positive).
    virtual int64_t Frequency() = 0;
    // Sleeps about `ms` milliseconds.
    virtual void SleepMs(int32_t ms) = 0;
    // Gives the rest of the time slice to other threads.
    virtual void Yield() = 0;
};

// The platform's performance counter, sleep and yield.
class SYSTEM_FRAME_CLOCK final : public FRAME_CLOCK {
public:
    int64_t Counter() override;
    int64_t Frequency() override;
    void SleepMs(int32_t ms) override;
    void Yield() override;
};
