// The game window's frames reach the window straight from the game screen when nothing else is drawn
// into the scene, and the window shows the very picture the way through the scene gives: the game alone
// (landscape at scales 1 and 2, nearest and linear), portrait fitted, the config screen over the game,
// and a screenshot of a frame that was going to be presented straight.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_window_fixture.h"
#include "gamewindow/game_screen_fit.h"
#include "platform/image/image.h"
#include "platform/input/vk_codes.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/render/shapes.h"

namespace {

class GameWindowPresent : public tess::test::GameWindowFixture {
protected:
    void TearDown() override {
        System().SetDirectPresent(true);
        tess::test::GameWindowFixture::TearDown();
        System().Resize(640, 480, false);
    }

    // A frame as Main runs it: the previous one presented and a new one begun, then the GUI pass.
    void PresentedFrame(const std::function<void()>& events = {}) {
        ASSERT_TRUE(System().Update());
        Frame(events);
    }

    // The scene as the frame chain has always made it from the game screen alone: the scene's black,
    // the game screen copied opaque into its fitted place, then the whole scene made opaque.
    plat::Image OldChain() {
        plat::Scene& scene = System().GetScene();
        const GW_RECT d = FitGameScreen(GameScreenFitInput(project.get(), scene.Width(), scene.Height()));
        plat::RenderTexture rt(scene.Width(), scene.Height(), plat::ColorF(0, 0, 0, 1));
        plat::Renderer& r = Renderer();
        const plat::RenderTexture* previous = r.GetRenderTarget();
        r.SetRenderTarget(&rt);
        r.SetTransform(plat::Mat3x2::Identity(), plat::Mat3x2::Identity());
        r.ClearScissor();
        plat::SamplerState s;
        s.filter = Device.Filter != 0 ? plat::TextureFilter::Linear : plat::TextureFilter::Nearest;
        r.SetSampler(0, s);
        r.SetBlend(plat::BlendState::Opaque());
        const float x = float(d.x), y = float(d.y), w = float(d.w), h = float(d.h);
        const plat::Vertex2D v[4] = {{x, y, 0, 0, 0xFFFFFFFFu, 0},
                                     {x, y + h, 0, 1, 0xFFFFFFFFu, 0},
                                     {x + w, y, 1, 0, 0xFFFFFFFFu, 0},
                                     {x + w, y + h, 1, 1, 0xFFFFFFFFu, 0}};
        const uint16_t idx[6] = {0, 1, 2, 1, 2, 3};
        r.DrawTriangles(v, 4, idx, 6, Device.pGameScreen.get());
        plat::BlendState alphaOnly;
        alphaOnly.srcColor = plat::BlendFactor::Zero;
        alphaOnly.dstColor = plat::BlendFactor::One;
        alphaOnly.srcAlpha = plat::BlendFactor::One;
        alphaOnly.dstAlpha = plat::BlendFactor::Zero;
        r.SetBlend(alphaOnly);
        plat::DrawRect(r, plat::RectF(0, 0, float(scene.Width()), float(scene.Height())),
                       plat::ColorF(1, 1, 1, 1));
        plat::Image image = rt.ReadPixels();
        r.ResetState();
        (void)previous;
        return image;
    }

    // After a frame of the game alone: nothing but the game reached the scene, the window shows the
    // picture the way through the scene gives (presented straight or not, as `straight` says), and the
    // scene equals the old chain's.
    void ExpectSamePicture(bool straight) {
        plat::Scene& scene = System().GetScene();
        ASSERT_TRUE(scene.IsHeldBack()) << "nothing but the game reached the scene";
        ASSERT_NE(scene.HeldCopy(), nullptr);
        const plat::Image direct = System().ReadWindowPixels();
        ASSERT_EQ(scene.IsHeldBack(), straight);
        const plat::Image old = OldChain();
        const plat::Image made = scene.Target().ReadPixels();
        const plat::Image through = System().ReadWindowPixels();
        std::string where;
        EXPECT_EQ(tess::test::Differences(made, old, &where), 0) << where;
        EXPECT_EQ(tess::test::Differences(direct, through, &where), 0) << where;
    }

    // Something on the game screen in every channel: a few frames of the title and a front fade.
    void ShowSomething() {
        Frames(30);
        World->FrontFade.Reset(0, 0, project->SCREENW / 2, project->SCREENH / 3);
        World->FrontFade.start = World->FrontFade.target = World->FrontFade.current = 160;
        World->FrontFade.color = 0x2040C0;
    }
};

TEST_F(GameWindowPresent, TheGameAloneGoesStraightToTheWindowWithTheSamePicture) {
    ShowSomething();
    PresentedFrame();
    ExpectSamePicture(true);
    // The window's picture of the game presented straight, for a person to look at. (The offscreen
    // driver keeps the window's surface at its first size, so the larger window below is read only in
    // part.)
    const std::filesystem::path out = tess::test::BuildDir() / "screenshots";
    std::filesystem::create_directories(out);
    std::string error;
    EXPECT_TRUE(System().ReadWindowPixels().SavePNG((out / "game_window_direct.png").string(), &error))
        << error;

    // Scale 2, linear filter: the game screen is stretched into a scene shown 1:1.
    Device.Size = 2;
    Device.Filter = 1;
    window->ApplyWindowMode(false);
    ASSERT_EQ(System().GetScene().Width(), 1280);
    PresentedFrame();
    PresentedFrame();
    ExpectSamePicture(true);
}

TEST_F(GameWindowPresent, TheFrameIsShownOnceTheNextFramesStepsAreDone) {
    PresentedFrame();
    ASSERT_TRUE(System().Update());
    ASSERT_TRUE(System().IsFrameWaiting());
    const int32_t steps = World->FrameCount;
    Frame();
    EXPECT_GT(World->FrameCount, steps);
    EXPECT_FALSE(System().IsFrameWaiting()) << "shown by the game frame";
    // With the config screen open no step runs; the frame is still shown.
    Tap(plat::vk::kEscape);
    ASSERT_TRUE(window->bConfigOpen);
    ASSERT_TRUE(System().Update());
    Frame();
    EXPECT_FALSE(System().IsFrameWaiting());
}

TEST_F(GameWindowPresent, TheConfigScreenOverTheGameGoesThroughTheScene) {
    ShowSomething();
    Tap(plat::vk::kEscape);
    ASSERT_TRUE(window->bConfigOpen);
    PresentedFrame();
    plat::Scene& scene = System().GetScene();
    EXPECT_FALSE(scene.IsHeldBack()) << "the toolkit drew into the scene";
    const plat::Image shown = System().ReadWindowPixels();
    const plat::Image made = scene.Target().ReadPixels();
    std::string where;
    EXPECT_EQ(tess::test::Differences(shown, made, &where), 0) << "the scene shown 1:1: " << where;
    // Outside the panel the game shows as the old chain made it; the panel differs from it.
    const plat::Image old = OldChain();
    EXPECT_EQ(made.GetPixel(2, 2), old.GetPixel(2, 2));
    EXPECT_GT(tess::test::Differences(made, old, &where), 0);
    for (int y = 0; y < made.Height(); y += 13)
        for (int x = 0; x < made.Width(); x += 13)
            ASSERT_EQ(tess::test::Channel(made.GetPixel(x, y), 3), 255);
}

TEST_F(GameWindowPresent, AScreenshotOfAFrameGoingStraightIsTheSceneTheOldChainMade) {
    ShowSomething();
    PresentedFrame();
    ASSERT_TRUE(System().GetScene().IsHeldBack());
    const std::filesystem::path path = save.Path / "direct_shot.png";
    std::filesystem::create_directories(save.Path);
    System().RequestScreenshot(path.string());
    const plat::Image old = OldChain();  // samples the game screen: the copy is made in the scene
    ASSERT_TRUE(System().Update());
    std::string error;
    const plat::Image shot = plat::Image::Decode(path.string(), &error);
    ASSERT_FALSE(shot.IsEmpty()) << error;
    std::string where;
    EXPECT_EQ(tess::test::Differences(shot, old, &where), 0) << where;

    // Nothing else touches the scene this time: the screenshot alone makes the copy.
    PresentedFrame();
    ASSERT_TRUE(System().GetScene().IsHeldBack());
    const plat::Image direct = System().ReadWindowPixels();
    System().RequestScreenshot(path.string());
    ASSERT_TRUE(System().Update());
    const plat::Image second = plat::Image::Decode(path.string(), &error);
    ASSERT_FALSE(second.IsEmpty()) << error;
    EXPECT_EQ(tess::test::Differences(second, direct, &where), 0)
        << "at scale 1 the window is the scene: " << where;
}

class PortraitGameWindowPresent : public GameWindowPresent {
protected:
    PortraitGameWindowPresent() {
        adjustProject = [](KT_PROJECT& p) { p.PORTRAIT = true; };
    }
};

// The fit's scale is not a whole factor: the frame goes through the scene, with the same picture.
TEST_F(PortraitGameWindowPresent, TheFittedGameShowsTheSamePicture) {
    ASSERT_EQ(System().GetScene().Width(), 480);
    ShowSomething();
    PresentedFrame();
    ExpectSamePicture(false);
    Device.Filter = 1;
    PresentedFrame();
    ExpectSamePicture(false);
}

}  // namespace
