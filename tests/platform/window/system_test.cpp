#include "platform/window/system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/image/image.h"
#include "platform/input/input.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

namespace {

using plat::PackRGBA;

using tess::test::FillRect;

class SystemTest : public tess::test::GlFixture {};

TEST_F(SystemTest, OnlyOneSystemAtATime) {
    std::string error;
    plat::SystemOptions options;
    options.headless = true;
    EXPECT_EQ(plat::System::Create(options, &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(plat::System::Current(), &System());
    EXPECT_EQ(plat::Renderer::Current(), &Renderer());
}

TEST_F(SystemTest, UpdatePresentsShowsWindowAndStartsFromBackground) {
    System().GetScene().SetBackground(plat::ColorF(0, 0, 1, 1));
    FillRect(Renderer(), 0, 0, 10, 10, PackRGBA(255, 0, 0, 255));
    const uint64_t frames = System().FrameCount();
    ASSERT_TRUE(System().Update());
    EXPECT_EQ(System().FrameCount(), frames + 1);
    EXPECT_TRUE(System().IsShown());
    EXPECT_EQ(Read().GetPixel(5, 5), PackRGBA(0, 0, 255, 255));
    // Drawing targets the scene again after a frame that drew into a texture.
    plat::RenderTexture rt(2, 2);
    Renderer().SetRenderTarget(&rt);
    ASSERT_TRUE(System().Update());
    EXPECT_EQ(Renderer().GetRenderTarget(), nullptr);
    EXPECT_EQ(System().WindowDpi(), 96);
}

TEST_F(SystemTest, ScreenshotSavesTheNextPresentedFrame) {
    const testsupport::TempDir dir;
    const std::string path = dir.File("shot.png");
    FillRect(Renderer(), 100, 50, 20, 10, PackRGBA(0, 255, 0, 255));
    System().RequestScreenshot(path);
    ASSERT_TRUE(System().Update());
    const plat::Image shot = plat::Image::Decode(path);
    ASSERT_EQ(shot.Width(), 640);
    ASSERT_EQ(shot.Height(), 480);
    EXPECT_EQ(shot.GetPixel(110, 55), PackRGBA(0, 255, 0, 255));
    EXPECT_EQ(shot.GetPixel(99, 55), PackRGBA(0, 0, 0, 255));
    // A folder that does not exist: logged, nothing else happens.
    System().RequestScreenshot("/nonexistent/dir/shot.png");
    EXPECT_TRUE(System().Update());
}

TEST_F(SystemTest, AMinimisedWindowPresentsNothingUntilRestored) {
    ASSERT_TRUE(System().Update());  // shown
    const testsupport::TempDir dir;
    const std::string path = dir.File("minimised.png");
    System().SimulateMinimize(true);
    ASSERT_TRUE(System().Update());  // this frame is presented, then the event arrives
    ASSERT_TRUE(System().IsMinimized());
    const uint64_t frames = System().FrameCount();
    System().RequestScreenshot(path);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(System().Update());
    EXPECT_EQ(System().FrameCount(), frames);
    EXPECT_FALSE(std::filesystem::exists(path));  // the screenshot waits for a shown frame
    System().SimulateMinimize(false);
    ASSERT_TRUE(System().Update());
    EXPECT_FALSE(System().IsMinimized());
    ASSERT_TRUE(System().Update());
    EXPECT_EQ(System().FrameCount(), frames + 1);
    EXPECT_TRUE(std::filesystem::exists(path));
    // Headless there is no desktop to fit a window into.
    EXPECT_EQ(System().UsableClientArea().width, 0);
    EXPECT_EQ(System().UsableClientArea().height, 0);
}

TEST_F(SystemTest, AFrameIsDrawnIntoTheWindowAtUpdateAndShownAtShowFrameOrTheNextUpdate) {
    ASSERT_TRUE(System().Update());
    ASSERT_TRUE(System().IsShown());
    const uint64_t frames = System().FrameCount();
    ASSERT_TRUE(System().Update());
    EXPECT_EQ(System().FrameCount(), frames + 1);
    EXPECT_TRUE(System().IsFrameWaiting()) << "drawn, not swapped yet";
    System().ShowFrame();
    EXPECT_FALSE(System().IsFrameWaiting());
    System().ShowFrame();  // nothing waits: nothing happens
    EXPECT_FALSE(System().IsFrameWaiting());
    ASSERT_TRUE(System().Update());
    ASSERT_TRUE(System().Update());  // the earlier frame goes first
    EXPECT_TRUE(System().IsFrameWaiting());
    EXPECT_EQ(System().FrameCount(), frames + 3);
    // Present shows its frame at once.
    System().Present();
    EXPECT_FALSE(System().IsFrameWaiting());
    // A minimised window draws nothing, so nothing waits.
    System().SimulateMinimize(true);
    ASSERT_TRUE(System().Update());
    ASSERT_TRUE(System().IsMinimized());
    ASSERT_TRUE(System().Update());
    EXPECT_FALSE(System().IsFrameWaiting());
    System().SimulateMinimize(false);
    ASSERT_TRUE(System().Update());
    ASSERT_FALSE(System().IsMinimized());
}

TEST_F(SystemTest, WindowSizeStyleAndFullScreenState) {
    System().Resize(0, 9000, true);
    EXPECT_EQ(System().GetScene().Width(), 1);
    EXPECT_EQ(System().GetScene().Height(), 8192);
    System().Resize(320, 200, false);
    EXPECT_EQ(System().ClientWidth(), 320);
    EXPECT_EQ(System().ClientHeight(), 200);
    EXPECT_EQ(Renderer().TargetWidth(), 320);

    System().SetStyle(plat::WindowStyle::Frameless);
    EXPECT_EQ(System().GetStyle(), plat::WindowStyle::Frameless);
    System().SetFullscreen(true);
    EXPECT_TRUE(System().IsFullscreen());
    System().SetFullscreen(false);
    EXPECT_FALSE(System().IsFullscreen());
    System().SetStyle(plat::WindowStyle::Sizable);
    System().SetTitle("Tessaroon \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    EXPECT_EQ(System().GetTitle(), "Tessaroon \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88");
    System().Resize(640, 480, false);
    EXPECT_TRUE(System().Update());
}

TEST_F(SystemTest, ScaleModesAndMouseMapping) {
    // Aspect fit: a 320x240 scene doubled into the 640x480 window.
    System().GetScene().Resize(320, 240);
    ASSERT_TRUE(System().Update());
    const plat::ScenePoint p = System().MapWindowToScene(320, 240);
    EXPECT_DOUBLE_EQ(p.x, 160);
    EXPECT_DOUBLE_EQ(p.y, 120);
    // The input snapshot gets the same mapping.
    plat::SystemInput().OnMouseMove(320, 240);
    EXPECT_EQ(plat::SystemInput().MousePos(), (plat::InputPoint{160, 120}));

    // Resize-fill: the scene follows the window's size on the next frame.
    System().GetScene().SetScaleMode(plat::ScaleMode::ResizeFill);
    System().GetScene().Resize(100, 100);
    ASSERT_TRUE(System().Update());
    EXPECT_EQ(System().GetScene().Width(), 640);
    EXPECT_EQ(System().GetScene().Height(), 480);
    EXPECT_DOUBLE_EQ(System().MapWindowToScene(320, 240).x, 320);
    System().GetScene().SetScaleMode(plat::ScaleMode::AspectFit);
}

TEST_F(SystemTest, VsyncOffPacesPresentsToASixtiethOfASecond) {
    System().SetVSync(false);
    ASSERT_TRUE(System().Update());
    const uint64_t pacedBefore = System().PacedPresents();
    // Each of four presents comes at least 1/60 s after the one before it, so
    // the last three follow the first by 50 ms or more, however late t0 is.
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(System().Update());
    System().ShowFrame();  // the last one's swap
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_GE(ms, 3 * 16.6);
    EXPECT_GE(System().PacedPresents() - pacedBefore, 4u);  // the first may follow no present at all
}

TEST_F(SystemTest, PacingOffPresentsWithoutWaiting) {
    System().SetVSync(false);
    System().SetFramePacing(false);
    bool running = System().Update();
    // Unpaced, no present goes through the wait. (How long the presents take is not judged: on a busy
    // machine they may take as long as paced ones.)
    const uint64_t pacedBefore = System().PacedPresents();
    for (int i = 0; i < 12; ++i) running = System().Update() && running;
    System().ShowFrame();
    System().SetFramePacing(true);
    EXPECT_TRUE(running);
    EXPECT_EQ(System().PacedPresents(), pacedBefore);
}

TEST(SystemLoopTest, CloseButtonAndExitEndTheLoop) {
    plat::System* sys = tess::test::GlSystem();
    ASSERT_NE(sys, nullptr) << tess::test::GlSystemError();
    ASSERT_TRUE(sys->Update());
    sys->SimulateCloseButton();
    EXPECT_FALSE(sys->Update());
    EXPECT_FALSE(sys->Update());  // stays ended
    EXPECT_TRUE(sys->IsClosing());

    sys = tess::test::RecreateGlSystem();
    ASSERT_NE(sys, nullptr) << tess::test::GlSystemError();
    ASSERT_TRUE(sys->Update());
    sys->Exit();
    EXPECT_FALSE(sys->Update());

    // Textures made under the old context are released without touching GL.
    const uint32_t px = 0xFFFFFFFFu;
    auto tex = std::make_unique<plat::Texture>(1, 1, &px);
    sys = tess::test::RecreateGlSystem();
    ASSERT_NE(sys, nullptr);
    tex.reset();
    EXPECT_TRUE(sys->Update());
}

}  // namespace
