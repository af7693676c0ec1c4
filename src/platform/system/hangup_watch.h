// Closing the terminal the player was started from sends SIGHUP, whose default ends the process at once,
// without the exit save. While a HangupWatch lives, SIGHUP only marks a request to close, which the frame
// loop takes as it takes the window's close button or SIGINT and SIGTERM (which SDL turns into a quit
// event): the player ends through its shutdown order and saves. A SIGHUP that the process was started
// ignoring (nohup) stays ignored, and one that somebody else handles stays theirs.
#pragma once

namespace plat {

class HangupWatch {
public:
    // Takes SIGHUP over when its handling is still the default.
    HangupWatch();
    // Puts the default back (when this watch took it over).
    ~HangupWatch();
    HangupWatch(const HangupWatch&) = delete;
    HangupWatch& operator=(const HangupWatch&) = delete;

    // Whether SIGHUP has arrived since the last call (only while this watch handles it).
    bool TakeRequest();

private:
    bool installed_ = false;
};

}  // namespace plat
