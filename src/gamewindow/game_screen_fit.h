// Where the game screen goes in the scene. A landscape game fills the scene; a portrait game is fitted:
// its play rectangle scaled to the largest size that fits the scene and centred in it, so the game
// screen keeps its proportions instead of being stretched.
#pragma once

#include <cstdint>

class KT_PROJECT;

struct GW_RECT {
    int32_t x = 0, y = 0, w = 0, h = 0;
    constexpr bool operator==(const GW_RECT&) const = default;
};

struct GW_FIT_INPUT {
    int32_t SceneW = 0, SceneH = 0;  // the scene
    bool Portrait = false;           // the project's PORTRAIT
    int32_t PlayX = 0, PlayY = 0;    // the project's play rectangle
    int32_t PlayW = 0, PlayH = 0;
    int32_t ScreenW = 0, ScreenH = 0;  // SCREENW, SCREENH
};

// The destination rectangle of the game screen. A play rectangle without area (a side of 0 or less)
// falls back to the whole scene; results beyond the 32-bit range are held at its ends.
GW_RECT FitGameScreen(const GW_FIT_INPUT& in);

// The fit's input for a scene of that size from the project's values (a null project leaves them 0).
GW_FIT_INPUT GameScreenFitInput(const KT_PROJECT* project, int32_t sceneW, int32_t sceneH);
