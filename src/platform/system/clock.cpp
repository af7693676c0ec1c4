/*
 * Gives microsecond clocks: SteadyClock on std::chrono::steady_clock, and process, thread and
 * per-pid CPU time through clock_gettime. SystemClock is one shared SteadyClock used by
 * GetMicrosec and TickCount. A Stopwatch reads whichever Clock it was given and adds up running
 * spans across pauses.
 */
#include "platform/system/clock.h"

#include <time.h>

#include <algorithm>
#include <chrono>

namespace plat {

int64_t SteadyClock::Microseconds() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Microseconds on the system clock `id`, 0 when it cannot be read.
int64_t MicrosecondsOn(clockid_t id) {
    timespec ts{};
    if (clock_gettime(id, &ts) != 0) return 0;
    // Example: 2 s and 500,000,123 ns give 2,500,000 microseconds.
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

int64_t ProcessCpuClock::Microseconds() const {
    return MicrosecondsOn(CLOCK_PROCESS_CPUTIME_ID);
}

int64_t ThreadCpuClock::Microseconds() const {
    return MicrosecondsOn(CLOCK_THREAD_CPUTIME_ID);
}

int64_t ProcessorTimeOf(pid_t pid) {
    clockid_t id = -1;
    // A pid of 0 or below, or one with no CPU clock, gives 0.
    if (pid <= 0 || clock_getcpuclockid(pid, &id) != 0) return 0;
    return MicrosecondsOn(id);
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
    // Milliseconds truncated to 32 bits, so the count wraps after 2^32 ms, about 49.7 days.
    return uint32_t(uint64_t(GetMicrosec() / 1000));
}

// Only a pointer to the clock is kept, so the clock must outlive the stopwatch.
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
    // Folds the running span into accumulated_ before stopping.
    accumulated_ = ElapsedMicros();
    running_ = false;
}

// Unlike Start, this zeroes the total and starts over even while running.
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
