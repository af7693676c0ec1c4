// The window and frame loop the demo programs share (tess_gui_demo, tess_platform_demo): the command line
// [--headless] [--frames N] [--shot FILE], a window (the offscreen one with --headless) with vertical sync,
// and a loop that runs until the window is closed, the demo ends it, or N frames have run, saving the
// last one as a PNG with --shot.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/color.h"
#include "platform/window/system.h"

struct DemoOptions {
    bool headless = false;
    long frames = -1;  // -1: until the window is closed
    std::string shot;  // empty: no picture
};

// The options of a demo's command line; none when an argument is unknown, a value is missing, or the
// frame count is not a whole number in 1..1,000,000.
std::optional<DemoOptions> ParseDemoOptions(int argc, const char* const* argv);

// A demo's window, or why it has none: `exitCode` is what main returns then (2 after printing the usage
// for a bad command line, 1 after printing why the window cannot open).
struct DemoWindow {
    DemoOptions options;
    std::unique_ptr<plat::System> system;
    int exitCode = 0;
};

// Reads the command line and opens the window described by `window` (its headless flag comes from the
// command line) with vertical sync on and `background` behind the scene.
DemoWindow OpenDemoWindow(int argc, const char* const* argv, plat::SystemOptions window,
                          const plat::ColorF& background);

// Runs frames: `frame(n)` makes frame n (from 0) after the window's update and returns false to end the
// loop. Returns the number of frames run.
long RunDemoLoop(plat::System& system, const DemoOptions& options, const std::function<bool(long)>& frame);
