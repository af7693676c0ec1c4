/*
 * Checks how a fixed-size scene maps into a window. ComputeSceneViewport places the scene in the
 * window for a ScaleMode and gives an offset, a size and one scale factor. WindowToScene and
 * SceneToWindow then convert points using that viewport. The first test runs a table of window and
 * scene sizes through each mode. The second traces one letterboxed viewport through its corner
 * points, a round trip and a zero-scale viewport.
 */
#include <gtest/gtest.h>

#include "platform/render/scene.h"

namespace {

using plat::ComputeSceneViewport;
using plat::ScaleMode;

TEST(SceneMappingTest, ViewportOfEachMode) {
    struct Case {
        int ww, wh, sw, sh;
        ScaleMode mode;
        double x, y, w, h, scale;
    };
    // AspectFit takes the smaller of the two size ratios and centres what is left. For a 1000 x
    // 480 window and a 640 x 480 scene the ratios are 1.5625 and 1, so the scale is 1 and the
    // scene sits (1000 - 640) / 2 = 180 in from the left.
    const Case cases[] = {
        {1280, 960, 640, 480, ScaleMode::AspectFit, 0, 0, 1280, 960, 2},   // exact double
        {1000, 480, 640, 480, ScaleMode::AspectFit, 180, 0, 640, 480, 1},  // pillar boxes
        {640, 800, 640, 480, ScaleMode::AspectFit, 0, 160, 640, 480, 1},   // letter boxes
        {320, 240, 640, 480, ScaleMode::AspectFit, 0, 0, 320, 240, 0.5},   // shrunk
        {960, 640, 960, 640, ScaleMode::ResizeFill, 0, 0, 960, 640, 1},    // 1:1
        {0, -5, 0, 0, ScaleMode::AspectFit, 0, 0, 1, 1, 1},                // sizes below 1 count as 1
    };
    for (const Case& c : cases) {
        // Puts the sizes into any failure message, since every row shares the same assertions.
        SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh << " " << c.sw << "x" << c.sh);
        const plat::SceneViewport vp = ComputeSceneViewport(c.ww, c.wh, c.sw, c.sh, c.mode);
        EXPECT_DOUBLE_EQ(vp.x, c.x);
        EXPECT_DOUBLE_EQ(vp.y, c.y);
        EXPECT_DOUBLE_EQ(vp.w, c.w);
        EXPECT_DOUBLE_EQ(vp.h, c.h);
        EXPECT_DOUBLE_EQ(vp.scale, c.scale);
    }
}

TEST(SceneMappingTest, WindowPositionsMapBackToScene) {
    const plat::SceneViewport vp = ComputeSceneViewport(1000, 960, 640, 480, ScaleMode::AspectFit);
    // min(1000 / 640, 960 / 480) = 1.5625: 1000 x 750, 105 above and below
    EXPECT_DOUBLE_EQ(vp.scale, 1.5625);
    EXPECT_DOUBLE_EQ(vp.y, 105);
    // The window point at the viewport's top-left corner is the scene origin.
    const plat::ScenePoint topLeft = plat::WindowToScene(0, 105, vp);
    EXPECT_DOUBLE_EQ(topLeft.x, 0);
    EXPECT_DOUBLE_EQ(topLeft.y, 0);
    // At the opposite corner, 640 x 1.5625 = 1000 across and 105 + 750 = 855 down map back to 640
    // x 480.
    const plat::ScenePoint bottomRight = plat::WindowToScene(1000, 855, vp);
    EXPECT_DOUBLE_EQ(bottomRight.x, 640);
    EXPECT_DOUBLE_EQ(bottomRight.y, 480);
    // Above the scene in the letter box: negative, not clamped.
    EXPECT_LT(plat::WindowToScene(10, 0, vp).y, 0);
    // Going from scene to window and back must return the same point, fractions included.
    const plat::ScenePoint back = plat::SceneToWindow(123.25, 77.5, vp);
    const plat::ScenePoint again = plat::WindowToScene(back.x, back.y, vp);
    EXPECT_DOUBLE_EQ(again.x, 123.25);
    EXPECT_DOUBLE_EQ(again.y, 77.5);
    // A broken viewport never divides by zero.
    plat::SceneViewport zero;
    zero.scale = 0;
    // With scale zero, the window x comes back as 5 rather than an infinite or NaN value.
    EXPECT_DOUBLE_EQ(plat::WindowToScene(5, 6, zero).x, 5);
}

}  // namespace
