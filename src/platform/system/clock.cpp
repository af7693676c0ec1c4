#include "platform/system/clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace plat {

int64_t SteadyClock::Microseconds() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t ProcessCpuClock::Microseconds() const {
    timespec ts{};
    if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

int64_t ThreadCpuClock::Microseconds() const {
    timespec ts{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0) return 0;
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

const Clock& SystemClock() {
    static const SteadyClock clock;
    return clock;
}

int64_t GetMicrosec() {
    return SystemClock().Microseconds();
}

int64_t PerformanceCounter() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t PerformanceFrequency() {
    return 1'000'000'000;
}

uint32_t TickCount() {
    return uint32_t(uint64_t(GetMicrosec() / 1000));
}

Stopwatch::Stopwatch(bool startNow, const Clock& clock) : clock_(&clock) {
    if (startNow) Start();
}

void Stopwatch::Start() {
    if (running_) return;
    startedAt_ = clock_->Microseconds();
    running_ = true;
}

void Stopwatch::Pause() {
    if (!running_) return;
    accumulated_ = ElapsedMicros();
    running_ = false;
}

void Stopwatch::Restart() {
    accumulated_ = 0;
    startedAt_ = clock_->Microseconds();
    running_ = true;
}

void Stopwatch::Reset() {
    accumulated_ = 0;
    running_ = false;
}

int64_t Stopwatch::ElapsedMicros() const {
    if (!running_) return accumulated_;
    // A clock that stepped backwards counts as no time passed.
    return accumulated_ + std::max<int64_t>(0, clock_->Microseconds() - startedAt_);
}

}  // namespace plat
