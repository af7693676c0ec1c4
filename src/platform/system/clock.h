// Time for pacing and measuring: a microsecond clock behind a small interface (tests inject a
// fake one), a stopwatch on any clock, and the counters the frame pacing reads.
//
// Never feed game state from these: game state advances by steps, not by time.
#pragma once

#include <sys/types.h>

#include <cstdint>

namespace plat {

// A monotonic microsecond clock. The zero point is unspecified; only differences mean anything.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t Microseconds() const = 0;
};

// std::chrono::steady_clock in microseconds.
class SteadyClock final : public Clock {
public:
    int64_t Microseconds() const override;
};

// Processor time this process has used (all its threads): a bound on work that a busy machine must not
// shorten, as a wall clock would.
class ProcessCpuClock final : public Clock {
public:
    int64_t Microseconds() const override;
};

// Processor time the calling thread has used: what one thread's own work costs, whatever the other
// threads do. Each thread reads its own; only differences taken on one thread mean anything.
class ThreadCpuClock final : public Clock {
public:
    int64_t Microseconds() const override;
};

// Processor time in microseconds that the process `pid` (a child, say) has used, 0 when it cannot be read.
int64_t ProcessorTimeOf(pid_t pid);

// The process's steady clock (lives for the whole run).
const Clock& SystemClock();

// Microseconds on SystemClock().
int64_t GetMicrosec();

// High-resolution counter for frame pacing: ticks and ticks per second (never 0).
int64_t PerformanceCounter();
int64_t PerformanceFrequency();

// Milliseconds since an unspecified start, wrapping at 2^32 (random seeds only).
uint32_t TickCount();

// A moment on a clock by which some work must give up: a bound against hostile input, never something a
// result is meant to depend on. Tests give it a clock they control. The clock must outlive the deadline.
class Deadline {
public:
    Deadline(const Clock& clock, int64_t micros) : clock_(&clock), at_(clock.Microseconds() + micros) {}
    bool Passed() const { return clock_->Microseconds() > at_; }

private:
    const Clock* clock_;
    int64_t at_;
};

// Measures elapsed time on a clock. A new stopwatch is stopped at zero unless startNow is set.
// The clock must outlive the stopwatch.
class Stopwatch {
public:
    explicit Stopwatch(bool startNow = false, const Clock& clock = SystemClock());

    // Starts or resumes; does nothing while running.
    void Start();
    // Stops and keeps the elapsed time; Start resumes from it.
    void Pause();
    // Zero and running.
    void Restart();
    // Zero and stopped.
    void Reset();

    bool IsRunning() const { return running_; }
    int64_t ElapsedMicros() const;
    // Whole milliseconds, truncated.
    int64_t ElapsedMillis() const { return ElapsedMicros() / 1000; }
    double ElapsedSeconds() const { return double(ElapsedMicros()) / 1e6; }

private:
    const Clock* clock_;
    bool running_ = false;
    int64_t startedAt_ = 0;    // clock time of the last start
    int64_t accumulated_ = 0;  // time gathered before the last start
};

}  // namespace plat
