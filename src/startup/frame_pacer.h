// Paces the frame loop to 60 frames per second on a FRAME_CLOCK: each frame ends 16.666666666666668 ms
// after the previous frame's mark. A late frame is not made up: the next one is measured from the end of
// the late one. The wait sleeps until about 2 ms before the deadline and yields for the rest, so it hits
// the deadline closely without spinning a core for the whole frame.
#pragma once

#include <cstdint>

#include "startup/frame_clock.h"

class FRAME_PACER {
public:
    static constexpr double kFrameMs = 16.666666666666668;
    // Sleeping stops this long before the deadline; the rest is yielded away.
    static constexpr double kSleepMarginMs = 2.0;

    // The clock must outlive the pacer.
    explicit FRAME_PACER(FRAME_CLOCK& clock) : clock_(clock) {}

    // Waits until a frame's time has passed since the mark, then sets the mark to the last count read.
    // The first call (no mark yet) does not wait.
    void Wait();
    // The same wait for a frame nobody sees (the window minimised), by sleeping alone: no deadline has
    // to be hit closely, and a hidden game must not keep a core busy. Sleeps end somewhat late; a frame
    // that ends less than a frame's time late sets the mark to when it was due, so the game steps keep
    // 60 per second on average. A frame later than that is not made up.
    void WaitSleeping();

    // The mark of the previous frame (0 before the first Wait).
    int64_t Mark() const { return mark_; }
    // Milliseconds between the previous mark and the new one, as measured by the last Wait.
    double LastFrameMs() const { return lastFrameMs_; }

private:
    double ElapsedMs(int64_t now) const;

    FRAME_CLOCK& clock_;
    int64_t mark_ = 0;
    bool hasMark_ = false;
    double lastFrameMs_ = 0.0;
};
