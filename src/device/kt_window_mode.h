// The window mode: the game screen scaled by a whole factor, in a sizable window or full screen.
// ApplyWindowMode sizes the window and the scene from the project's screen settings and the device's scale
// and full-screen settings, switches between windowed and full screen, and re-creates the game screen.
// It is called at start-up, by the full-screen key, the config screen and the script's configuration
// command; the caller lays out the GUI desktop to the returned size.
#pragma once

#include <cstdint>

#include "platform/render/scene.h"

class KT_DEVICE;
namespace plat {
class System;
}

// The project's screen settings the window mode reads.
struct KT_SCREEN_SETTINGS {
    int32_t ScreenW = 640;  // SCREENW
    int32_t ScreenH = 480;  // SCREENH
    int32_t ScreenR = 0;    // SCREENR: the scale is SCREENR + 1 when the device's Size is 0 or less
    bool Portrait = false;  // PORTRAIT
};

// The largest client area a window may have: the usable part of the desktop (without panels, docks and
// the window's frame). A side of 0 or less sets no limit (headless, or a desktop that cannot tell).
struct KT_CLIENT_LIMIT {
    int32_t Width = 0;
    int32_t Height = 0;
};

struct KT_WINDOW_SIZE {
    int32_t Scale = 1;
    int32_t RequestedScale = 1;  // the scale the settings ask for, before any limit
    int32_t Width = 0;           // window client and scene size
    int32_t Height = 0;
    plat::ScaleMode Mode = plat::ScaleMode::AspectFit;
    int32_t ScreenW = 0;  // game screen size (the project's, limited to 1..8192)
    int32_t ScreenH = 0;
};

// The game view rectangle (0, 0, SCREENW, SCREENH) written by ApplyWindowMode; the script's mouse-position
// variables are clamped to it.
struct KT_VIEW_RECT {
    int32_t x = 0, y = 0, w = 0, h = 0;
};
extern KT_VIEW_RECT GameViewRect;

// The sizes as a pure function. The screen size is limited to 1..8192 per side and the scale to at least 1
// and at most what keeps the window within 8192 per side and within `limit`: a scale that does not fit
// (a window scale saved on a larger screen, or a damaged one) falls back to the largest that fits, and
// to 1 when not even that does. Portrait swaps width and height of the window. The device's Size itself
// is left as the player set it.
KT_WINDOW_SIZE ComputeWindowSize(int32_t deviceSize, const KT_SCREEN_SETTINGS& screen,
                                 const KT_CLIENT_LIMIT& limit = {});

// Applies the window mode (centre: centre the resized window on its display), with the scale limited to
// the usable desktop of the window's display (a log line says so when it is), and replaces
// device.pGameScreen with a new SCREENW x SCREENH one. Full screen requested while already full screen
// changes nothing but the game screen. Returns the sizes used.
KT_WINDOW_SIZE ApplyWindowMode(KT_DEVICE& device, plat::System& system, const KT_SCREEN_SETTINGS& screen,
                               bool centre);
