// A FRAME_CLOCK whose time moves only when told: sleeping and yielding advance it by fixed amounts, and
// every call is counted. Counter runs in microseconds (frequency 1,000,000).
#pragma once

#include <cstdint>
#include <vector>

#include "startup/frame_clock.h"

class FAKE_FRAME_CLOCK final : public FRAME_CLOCK {
public:
    int64_t Counter() override { return now; }
    int64_t Frequency() override { return 1'000'000; }
    void SleepMs(int32_t ms) override {
        sleeps.push_back(ms);
        now += static_cast<int64_t>(ms) * 1000 + sleepOverMicros;
    }
    void Yield() override {
        ++yields;
        now += yieldMicros;
    }

    void AdvanceMs(double ms) { now += static_cast<int64_t>(ms * 1000.0); }

    int64_t now = 1'000'000;      // microseconds
    int64_t yieldMicros = 100;    // time that passes in one yield
    int64_t sleepOverMicros = 0;  // how much later than asked a sleep ends
    std::vector<int32_t> sleeps;
    int yields = 0;
};
