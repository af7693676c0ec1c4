// Main: the program run. Brings the system up in its start order, runs the paced 60 Hz frame loop until
// the window is closed or an exit is requested, then tears everything down in its shutdown order. The
// start steps (1 to 17) and the frame steps (1 and 2) are numbered in main.cpp's comments, the shutdown
// steps (1 to 4) in startup_seams.h; other comments cite them by those numbers.
#pragma once

#include <cstdint>
#include <string>

#include "startup/startup_seams.h"

class FRAME_CLOCK;
class KT_PACK;

// The package and splash file names, relative to the current directory, as found there in any letter
// case (plat::PathAnyCase); set once by Main (the package is unmounted by the same name).
extern std::string ArchiveFileName;
extern std::string SplashFileName;

// The DPI percentage (system DPI × 100 / window DPI, truncated) and scale (system / window), set at start.
extern int32_t DpiPercent;
extern double DpiScale;

struct MAIN_OPTIONS {
    // Run without a display (SDL's offscreen driver; real GL).
    bool headless = false;
    // Empty: the build's names ("Tessaroon.DAT", "Tessaroon.BIN").
    std::string archiveFileName;
    std::string splashFileName;
    // Frames to run before the loop asks to close; -1 runs until the window is closed.
    int64_t maxFrames = -1;
    // The splash stays at least this long (seconds) after it appeared.
    double splashMinimumSeconds = 1.2;
    // Clock of the frame pacing and the splash minimum; null: the system clock.
    FRAME_CLOCK* clock = nullptr;
    // Package manager; null: KT_PACK::Global().
    KT_PACK* pack = nullptr;
};

// Exit status of Main.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInitFailed = 1;

// The whole run. Returns kExitOk after a normal close; kExitInitFailed when the window, the package or
// the project could not be brought up (after the "ERROR" / "Initialize failed" box) or start-up failed
// otherwise. Everything started is released in the shutdown order on every path.
int Main(const MAIN_OPTIONS& options, const STARTUP_SEAMS& seams);
