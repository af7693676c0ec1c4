// A plat::Clock whose time moves only when the test says so.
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

}  // namespace tess::test
