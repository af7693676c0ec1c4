// Waiting in a test for work another thread does (a loader, a feeder, a sound device).
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// How long a test waits for another thread before it gives up. It only ends a test whose awaited work never
// comes: it is hundreds of times what that work takes even on a slow, busy machine, so no verdict depends
// on the machine's speed (and still well inside the test programs' time limit).
inline constexpr std::chrono::seconds kPatientWait{120};

// Polls `done` every millisecond until it holds (true) or `limit` has passed (false).
template <class Done>
bool WaitUntil(Done done, std::chrono::milliseconds limit = kPatientWait) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace testsupport
