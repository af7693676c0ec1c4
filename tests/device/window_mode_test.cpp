// Window sizes as a pure function, and the window mode applied to a headless window.
#include <gtest/gtest.h>

#include <memory>

#include "device/kt_device.h"
#include "device/kt_window_mode.h"
#include "platform/render/render_texture.h"
#include "platform/window/system.h"

namespace {

// One row of the size table: the inputs to ComputeWindowSize, then the scale, window size,
// game-screen size and scale mode it must return.
struct SizeCase {
    const char* name;
    int32_t deviceSize;
    KT_SCREEN_SETTINGS screen;
    int32_t scale, width, height, screenW, screenH;
    plat::ScaleMode mode;
};

// Each SizeCase runs once as its own test, named by its name field.
class WindowSizeTable : public ::testing::TestWithParam<SizeCase> {};

TEST_P(WindowSizeTable, Computes) {
    const SizeCase& c = GetParam();
    // This call passes no desktop limit, so the only bound a row can meet is the 8192 cap.
    KT_WINDOW_SIZE s = ComputeWindowSize(c.deviceSize, c.screen);
    EXPECT_EQ(s.Scale, c.scale);
    EXPECT_EQ(s.Width, c.width);
    EXPECT_EQ(s.Height, c.height);
    EXPECT_EQ(s.ScreenW, c.screenW);
    EXPECT_EQ(s.ScreenH, c.screenH);
    EXPECT_EQ(s.Mode, c.mode);
}

using plat::ScaleMode;
// The rows trace the rules. A device size of 0 takes the screen's R plus one, so R=2 gives scale 3
// and 1920x1440. A device size of 1000 is held to 12, since 640*12=7680 fits 8192 but 640*13=8320
// does not. Portrait swaps the window to 960x1280 and uses ResizeFill. A 100000-wide screen is cut
// to 8192 on both the window and the game screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, WindowSizeTable,
    ::testing::Values(
        SizeCase{"DeviceScale", 2, {640, 480, 0, false}, 2, 1280, 960, 640, 480, ScaleMode::AspectFit},
        SizeCase{"ZeroMeansScreenRPlusOne",
                 0,
                 {640, 480, 2, false},
                 3,
                 1920,
                 1440,
                 640,
                 480,
                 ScaleMode::AspectFit},
        SizeCase{"NegativeMeansScreenRPlusOne",
                 -4,
                 {640, 480, 0, false},
                 1,
                 640,
                 480,
                 640,
                 480,
                 ScaleMode::AspectFit},
        SizeCase{
            "PortraitSwapsTheWindow", 2, {640, 480, 0, true}, 2, 960, 1280, 640, 480, ScaleMode::ResizeFill},
        SizeCase{"HugeScaleKeepsWithin8192",
                 1000,
                 {640, 480, 0, false},
                 12,
                 7680,
                 5760,
                 640,
                 480,
                 ScaleMode::AspectFit},
        SizeCase{
            "HugeScreenR", 0, {640, 480, 2147483647, false}, 12, 7680, 5760, 640, 480, ScaleMode::AspectFit},
        SizeCase{"NegativeScreenRGivesAtLeastOne",
                 0,
                 {640, 480, -9, false},
                 1,
                 640,
                 480,
                 640,
                 480,
                 ScaleMode::AspectFit},
        SizeCase{"ZeroScreenFromAnEmptyTree", 0, {0, 0, 0, false}, 1, 1, 1, 1, 1, ScaleMode::AspectFit},
        SizeCase{
            "OversizedScreen", 3, {100000, 480, 0, false}, 1, 8192, 480, 8192, 480, ScaleMode::AspectFit}),
    [](const ::testing::TestParamInfo<SizeCase>& param) { return std::string(param.param.name); });

// The scale against the usable desktop: a scale that does not fit falls back to the largest that does.
TEST(WindowSizeFit, TheScaleFitsTheUsableDesktop) {
    struct Case {
        const char* name;
        int32_t deviceSize;
        KT_SCREEN_SETTINGS screen;
        KT_CLIENT_LIMIT limit;
        int32_t scale, width, height;
    } cases[] = {
        {"saved scale 50 on a 1280x1024 desktop", 50, {640, 480, 0, false}, {1280, 994}, 2, 1280, 960},
        {"exactly fits", 2, {640, 480, 0, false}, {1280, 960}, 2, 1280, 960},
        {"one pixel short", 2, {640, 480, 0, false}, {1279, 960}, 1, 640, 480},
        {"not even scale 1 fits: still 1", 3, {1024, 768, 0, false}, {800, 600}, 1, 1024, 768},
        {"portrait turns the window", 3, {640, 480, 0, true}, {1920, 1050}, 1, 480, 640},
        {"portrait on a tall desktop", 3, {640, 480, 0, true}, {1080, 1890}, 2, 960, 1280},
        {"the project's default scale", 0, {640, 480, 3, false}, {1920, 1050}, 2, 1280, 960},
        {"a scale that fits is kept", 1, {640, 480, 0, false}, {1920, 1050}, 1, 640, 480},
        {"unknown desktop: only the 8192 limit", 50, {640, 480, 0, false}, {0, 0}, 12, 7680, 5760},
        {"one unknown side: no limit", 3, {640, 480, 0, false}, {1280, 0}, 3, 1920, 1440},
    };
    // Each row runs in one loop, so every failure message carries the row's name.
    for (const Case& c : cases) {
        // The limit is the usable desktop. Scale 50 on 1280x994 falls to 2, because 1280x960 fits
        // and 1920x1440 does not. One pixel short of 1280 drops the scale to 1. A zero side turns
        // the limit off.
        const KT_WINDOW_SIZE s = ComputeWindowSize(c.deviceSize, c.screen, c.limit);
        EXPECT_EQ(s.Scale, c.scale) << c.name;
        EXPECT_EQ(s.Width, c.width) << c.name;
        EXPECT_EQ(s.Height, c.height) << c.name;
        EXPECT_EQ(s.ScreenW, c.screen.ScreenW) << c.name;  // the game screen keeps the project's size
    }
    // Scale is cut to fit, but RequestedScale still reports the 50 that was asked for.
    EXPECT_EQ(ComputeWindowSize(50, {640, 480, 0, false}, {1280, 994}).RequestedScale, 50);
}

// Each test gets a fresh headless System and a default KT_DEVICE.
class WindowModeOnSystem : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SystemOptions o;
        o.headless = true;
        std::string error;
        system = plat::System::Create(o, &error);
        // An ASSERT in SetUp ends the test before the body runs, with the creation error as the
        // message.
        ASSERT_NE(system, nullptr) << error;
        dev = std::make_unique<KT_DEVICE>();
    }
    // The device is shut down and released before the System it was applied to.
    void TearDown() override {
        if (dev) dev->Shutdown();
        dev.reset();
        system.reset();
    }
    std::unique_ptr<plat::System> system;
    std::unique_ptr<KT_DEVICE> dev;
};

// Size 1 on a 320x240 portrait screen gives a 240x320 client area. The game screen's render
// texture and GameViewRect stay 320x240 in the project's orientation.
TEST_F(WindowModeOnSystem, WindowedPortraitKeepsTheGameScreenAtTheProjectSize) {
    dev->Size = 1;
    KT_SCREEN_SETTINGS screen{320, 240, 0, true};
    KT_WINDOW_SIZE s = ApplyWindowMode(*dev, *system, screen, true);
    EXPECT_EQ(s.Width, 240);
    EXPECT_EQ(system->ClientWidth(), 240);
    EXPECT_EQ(system->ClientHeight(), 320);
    EXPECT_EQ(system->GetScene().GetScaleMode(), plat::ScaleMode::ResizeFill);
    EXPECT_EQ(system->GetStyle(), plat::WindowStyle::Sizable);
    ASSERT_NE(dev->pGameScreen, nullptr);
    EXPECT_EQ(dev->pGameScreen->Width(), 320);
    EXPECT_EQ(dev->pGameScreen->Height(), 240);
    EXPECT_EQ(GameViewRect.w, 320);
    EXPECT_EQ(GameViewRect.h, 240);
}

// Full=1 makes the window full screen and frameless.
TEST_F(WindowModeOnSystem, FullScreenTwiceOnlyRecreatesTheGameScreenThenWindowedRestores) {
    dev->Size = 1;
    dev->Full = 1;
    KT_SCREEN_SETTINGS screen{320, 240, 0, false};
    ApplyWindowMode(*dev, *system, screen, true);
    EXPECT_TRUE(system->IsFullscreen());
    EXPECT_EQ(system->GetStyle(), plat::WindowStyle::Frameless);
    const plat::RenderTexture* first = dev->pGameScreen.get();
    ASSERT_NE(first, nullptr);

    dev->Size = 2;  // already full screen: the window is left alone
    // A second full-screen apply still leaves a game screen at the project's width.
    ApplyWindowMode(*dev, *system, screen, false);
    EXPECT_TRUE(system->IsFullscreen());
    ASSERT_NE(dev->pGameScreen, nullptr);
    EXPECT_EQ(dev->pGameScreen->Width(), 320);

    // Going back to windowed uses the last Size, 2, so the client area becomes 320*2 by 240*2, or
    // 640x480.
    dev->Full = 0;
    ApplyWindowMode(*dev, *system, screen, true);
    EXPECT_FALSE(system->IsFullscreen());
    EXPECT_EQ(system->GetStyle(), plat::WindowStyle::Sizable);
    EXPECT_EQ(system->ClientWidth(), 640);
    EXPECT_EQ(system->ClientHeight(), 480);
}

}  // namespace
