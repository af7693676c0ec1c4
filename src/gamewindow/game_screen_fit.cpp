/*
 * Computes the game screen's destination rectangle in the scene. A landscape game gets the whole
 * scene. A portrait game gets the scale at which the play rectangle is as large as fits, centred
 * on the other axis, and the game screen is offset so that the play rectangle lands in that spot.
 */
#include "gamewindow/game_screen_fit.h"

#include <cmath>
#include <limits>

#include "project/kt_project.h"

namespace {

// trunc(v) as a 32-bit value, held at the ends of the range.
int32_t Trunc32(double v) {
    // NaN fails every comparison, so v == v is false only for NaN, which gives 0.
    if (!(v == v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::trunc(v));
}

}  // namespace

GW_RECT FitGameScreen(const GW_FIT_INPUT& in) {
    const GW_RECT whole{0, 0, in.SceneW, in.SceneH};
    if (!in.Portrait || in.PlayW <= 0 || in.PlayH <= 0) return whole;
    const double sw = in.SceneW, sh = in.SceneH;
    const double px = in.PlayX, py = in.PlayY, pw = in.PlayW, ph = in.PlayH;
    const double a = sw / pw, b = sh / ph;
    // Example: in an 800x600 scene with a 400x600 play rectangle, a = 2 and b = 1, so b < a and
    // the height is filled at scale 1, with x = (800 - 400) / 2 - PlayX = 200 - PlayX.
    if (b >= a) {  // the play area fills the width
        return GW_RECT{Trunc32(-px * a), Trunc32((sh - ph * a) * 0.5 - py * a), Trunc32(in.ScreenW * a),
                       Trunc32(in.ScreenH * a)};
    }
    // the play area fills the height
    return GW_RECT{Trunc32((sw - pw * b) * 0.5 - px * b), Trunc32(-py * b), Trunc32(in.ScreenW * b),
                   Trunc32(in.ScreenH * b)};
}

GW_FIT_INPUT GameScreenFitInput(const KT_PROJECT* project, int32_t sceneW, int32_t sceneH) {
    GW_FIT_INPUT fit;
    fit.SceneW = sceneW;
    fit.SceneH = sceneH;
    if (project != nullptr) {
        fit.Portrait = project->PORTRAIT;
        fit.PlayX = project->PlayX;
        fit.PlayY = project->PlayY;
        fit.PlayW = project->PLAYW;
        fit.PlayH = project->PLAYH;
        fit.ScreenW = project->SCREENW;
        fit.ScreenH = project->SCREENH;
    }
    return fit;
}
