// plat::Clocks for tests: one whose time moves only when the test says so, and one that moves a fixed step
// at every reading (work that costs the same on any machine).
#pragma once

#include <cstdint>

#include "platform/system/clock.h"

namespace tess::test {

class FakeClock final : public plat::Clock {
public:
    explicit FakeClock(int64_t startMicros = 1'000'000) : now_(startMicros) {}
    int64_t Microseconds() const override { return now_; }
    void Advance(int64_t micros) { now_ += micros; }
    void AdvanceMs(int64_t ms) { now_ += ms * 1000; }
    void Set(int64_t micros) { now_ = micros; }

private:
    int64_t now_;
};

// Moves on by `step` microseconds each time it is read: work on it meets a deadline after a fixed number
// of looks at the clock, however fast the machine is.
class SteppingClock final : public plat::Clock {
public:
    explicit SteppingClock(int64_t step) : step_(step) {}
    int64_t Microseconds() const override { return now_ += step_; }

private:
    int64_t step_;
    mutable int64_t now_ = 0;
};

}  // namespace tess::test
