// Where the game screen goes in the scene: the whole scene for landscape games, the play rectangle fitted
// and centred for portrait ones.
#include "gamewindow/game_screen_fit.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(GameScreenFit, Table) {
    struct Case {
        GW_FIT_INPUT in;
        GW_RECT want;
    };
    const Case cases[] = {
        // Landscape: the whole scene, whatever the play rectangle.
        {{640, 480, false, 10, 20, 300, 400, 640, 480}, {0, 0, 640, 480}},
        // Portrait, 480 x 640 game screen in a 960 x 640 scene: the height fills, centred across.
        {{960, 640, true, 0, 0, 480, 640, 480, 640}, {240, 0, 480, 640}},
        // Portrait, the width fills (a tall scene): centred down, scaled by 2.
        {{960, 2000, true, 0, 0, 480, 640, 480, 640}, {0, 360, 960, 1280}},
        // A play rectangle inside a larger game screen: its corner moves to the scene's edge.
        {{800, 600, true, 32, 0, 384, 480, 640, 480}, {120, 0, 800, 600}},
        // No play area: the whole scene (no division by zero).
        {{640, 480, true, 0, 0, 0, 640, 480, 640}, {0, 0, 640, 480}},
        {{640, 480, true, 0, 0, 480, -5, 480, 640}, {0, 0, 640, 480}},
        // Huge screens do not wrap around.
        {{8192, 8192, true, 0, 0, 1, 1, INT32_MAX, INT32_MAX}, {0, 0, INT32_MAX, INT32_MAX}},
    };
    for (const Case& c : cases) {
        const GW_RECT r = FitGameScreen(c.in);
        EXPECT_EQ(r, c.want) << "scene " << c.in.SceneW << "x" << c.in.SceneH << " play " << c.in.PlayW << "x"
                             << c.in.PlayH << " -> " << r.x << "," << r.y << "," << r.w << "," << r.h;
    }
}

}  // namespace
