// The game window on the sample game: it runs and shows the game every frame, Escape freezes it under
// the config screen and thaws it, Enter toggles full screen only while the screen is closed, F12 saves
// the presented frame into the save folder, and the toolkit's drawing state survives its paint.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_window_fixture.h"
#include "gui/qel_panel.h"
#include "platform/image/image.h"
#include "platform/input/vk_codes.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "runtime/saves/hn_score.h"
#include "support/names_any_case.h"

namespace {

using tess::test::BuildDir;

class GameWindow : public tess::test::GameWindowFixture {};

TEST_F(GameWindow, IsTheDesktopsMainFormMaximisedWithoutCaptionOrFrame) {
    EXPECT_EQ(qel::GameWindow(), window);
    EXPECT_EQ(desk->pMainForm.Get(), window);
    EXPECT_EQ(window->ClassName(), "UEXEC2");
    EXPECT_EQ(window->pCaption.Get(), nullptr);
    EXPECT_EQ(window->pDocker.Get(), nullptr);
    EXPECT_EQ(window->WindowState, qel::FORM::STATE_MAXIMISED);
    EXPECT_EQ(window->Rect, desk->Rect);
    EXPECT_EQ(desk->Rect, (qel::RECT{0, 0, 640, 480}));
    EXPECT_FALSE(window->bConfigOpen);
    EXPECT_EQ(World->ConfigHost != nullptr, true);
}

TEST_F(GameWindow, EscapeFreezesTheGameUnderTheScreenAndEscapeThawsItWithNothingApplied) {
    Frames(3);
    const int32_t before = World->FrameCount;
    EXPECT_GT(before, 0);
    const KT_DEVICE_SETTINGS settings = Device;

    // Something hovered and pressed before the screen opens does not carry into it.
    desk->pHover = window;
    desk->LeftState = qel::DESKTOP::LEFT_PRESSED;
    Tap(plat::vk::kEscape);
    ASSERT_TRUE(window->bConfigOpen);
    ASSERT_NE(window->ConfigPanel.Get(), nullptr);
    EXPECT_TRUE(window->ConfigPanel->Visible);
    EXPECT_EQ(desk->LeftState, qel::DESKTOP::LEFT_IDLE);
    EXPECT_EQ(desk->pActiveForm.Get(), window);
    EXPECT_EQ(window->pFocused.Get(), window->DecideButton.Get());
    const int32_t frozen = World->FrameCount;
    Frames(5);
    EXPECT_EQ(World->FrameCount, frozen) << "no game step runs while the config screen is open";

    // Controls changed, then Escape: nothing reaches the settings.
    window->BgmBox->Edit->IntValue = 3;
    window->BgmBox->Edit->SyncValue(false);
    window->FullCheck->SetChecked(1);
    const qel::COMPONENT::WEAKREF panel(window->ConfigPanel.Get());
    Tap(plat::vk::kEscape);
    EXPECT_FALSE(window->bConfigOpen);
    EXPECT_EQ(window->ConfigPanel.Get(), nullptr);
    EXPECT_EQ(Device.VolumeBgm, settings.VolumeBgm);
    EXPECT_EQ(Device.Full, settings.Full);
    EXPECT_EQ(Device.Key, settings.Key);
    Frame();
    EXPECT_FALSE(panel.Alive()) << "the closed screen's controls are deleted at the next frame";
    const int32_t thawed = World->FrameCount;
    Frames(2);
    EXPECT_GT(World->FrameCount, thawed);
}

TEST_F(GameWindow, EscapeIsLeftToAnInputMethodThatIsComposing) {
    Frame([&] { input.RequestTextInput(plat::InputRect{0, 0, 10, 10}); });
    Frame([&] {
        input.RequestTextInput(plat::InputRect{0, 0, 10, 10});
        input.OnComposition(U"あ", 0, 1);
        input.OnVirtualKey(plat::vk::kEscape, true);
    });
    EXPECT_FALSE(window->bConfigOpen);
    // The composition ends (Escape cancelled it); right after it the desktop's guard still holds.
    Frame([&] {
        input.RequestTextInput(plat::InputRect{0, 0, 10, 10});
        input.OnComposition(U"", 0, 0);
        input.OnVirtualKey(plat::vk::kEscape, false);
    });
    Frame([&] { input.OnVirtualKey(plat::vk::kEscape, true); });
    EXPECT_FALSE(window->bConfigOpen);
    Frame([&] { input.OnVirtualKey(plat::vk::kEscape, false); });
    Frames(3);
    Tap(plat::vk::kEscape);
    EXPECT_TRUE(window->bConfigOpen);
}

TEST_F(GameWindow, EnterTogglesFullScreenOnlyWhileTheScreenIsClosed) {
    ASSERT_EQ(Device.Full, 0);
    Tap(plat::vk::kEscape);
    ASSERT_TRUE(window->bConfigOpen);
    Tap(plat::vk::kReturn);
    EXPECT_EQ(Device.Full, 0);
    Tap(plat::vk::kEscape);
    ASSERT_FALSE(window->bConfigOpen);
    Tap(plat::vk::kReturn);
    EXPECT_EQ(Device.Full, 1);
    Tap(plat::vk::kReturn);
    EXPECT_EQ(Device.Full, 0);
}

TEST_F(GameWindow, PaintPutsTheToolkitsBlendStateBack) {
    Frame();
    plat::Renderer& r = Renderer();
    const plat::BlendState custom = plat::BlendState::Additive();
    r.SetBlend(custom);
    window->Paint();
    EXPECT_EQ(r.GetBlend(), custom);
}

TEST_F(GameWindow, F12SavesThePresentedGameScreenIntoTheSaveFolder) {
    // The front fade paints the whole game screen a known colour (the world frozen keeps it there).
    Frames(2);
    World->Frozen = 1;
    World->FrontFade.Reset(0, 0, project->SCREENW, project->SCREENH);
    World->FrontFade.start = World->FrontFade.target = World->FrontFade.current = 255;
    World->FrontFade.color = 0x2040C0;
    const std::filesystem::path folder = project->SAVEFOLDER;
    ASSERT_FALSE(std::filesystem::exists(folder));
    Frame([&] { input.OnVirtualKey(plat::vk::kF1 + 11, true); });
    const plat::Image scene = System().GetScene().Target().ReadPixels();
    const plat::Image screen = Device.pGameScreen->ReadPixels();
    System().Update();  // presents: the shot is taken of this frame

    std::vector<std::filesystem::path> shots;
    for (const auto& e : std::filesystem::directory_iterator(folder)) shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    const std::string name = shots[0].filename().string();
    EXPECT_EQ(name.size(), std::string("yyyy-MM-dd-HHmmss-SS.png").size()) << name;
    EXPECT_EQ(shots[0].extension(), ".png");
    std::string error;
    const plat::Image saved = plat::Image::Decode(shots[0].string(), &error);
    ASSERT_FALSE(saved.IsEmpty()) << error;
    ASSERT_EQ(saved.Width(), scene.Width());
    ASSERT_EQ(saved.Height(), scene.Height());
    EXPECT_EQ(saved.Width(), screen.Width());  // landscape at scale 1: the game screen 1:1
    // The colours are the game screen's; the scene is opaque whatever alpha the game left.
    int differing = 0, transparent = 0;
    for (int y = 0; y < saved.Height(); y += 7)
        for (int x = 0; x < saved.Width(); x += 7) {
            const uint32_t p = saved.GetPixel(x, y);
            if (!tess::test::ColorNear(p | 0xFF000000u, screen.GetPixel(x, y) | 0xFF000000u, 2)) ++differing;
            if (tess::test::Channel(p, 3) != 255) ++transparent;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(transparent, 0);
    const uint32_t centre = saved.GetPixel(320, 240);
    EXPECT_TRUE(tess::test::ColorNear(centre, 0xFFC04020u, 2)) << tess::test::ColorText(centre);

    // The game window in the scene, for a person to look at.
    const std::filesystem::path out = BuildDir() / "screenshots";
    std::filesystem::create_directories(out);
    World->FrontFade.current = World->FrontFade.start = World->FrontFade.target = 0;
    World->Frozen = 0;
    Frames(90);
    const plat::Image game = System().GetScene().Target().ReadPixels();
    EXPECT_TRUE(game.SavePNG((out / "game_window.png").string(), &error)) << error;
}

// Scores, replays and screenshots share one save folder: a Windows backslash in SAVEFOLDER separates
// folders for all of them, and a folder already there in another letter case is used, not doubled.
TEST_F(GameWindow, F12SavesIntoTheSaveFolderScoresUseWhateverItsCase) {
    const std::filesystem::path base = std::filesystem::path(project->SAVEFOLDER).parent_path();
    const std::filesystem::path shots = base / "Save" / "SHOTS";
    std::filesystem::create_directories(shots);
    project->SAVEFOLDER = base.string() + "/save\\shots";
    EXPECT_EQ(World->Score->Path(), (shots / "score.bin").string());
    Frames(1);
    Frame([&] { input.OnVirtualKey(plat::vk::kF1 + 11, true); });
    System().Update();  // presents: the shot is taken of this frame

    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(shots))
        names.push_back(e.path().filename().string());
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(std::filesystem::path(names[0]).extension(), ".png");
    EXPECT_EQ(testsupport::NamesAnyCase(base, "save"), std::vector<std::string>{"Save"});
}

class PortraitGameWindow : public tess::test::GameWindowFixture {
protected:
    PortraitGameWindow() {
        adjustProject = [](KT_PROJECT& p) { p.PORTRAIT = true; };
    }
};

TEST_F(PortraitGameWindow, TheGameScreenIsFittedAndCentredNotStretched) {
    // Portrait turns the window: a 480 x 640 scene for the 640 x 480 game screen.
    ASSERT_EQ(System().GetScene().Width(), 480);
    ASSERT_EQ(System().GetScene().Height(), 640);
    Device.pGameScreen->Clear(plat::ColorF(1, 1, 1, 1));
    World->FrontFade.Reset(0, 0, project->SCREENW, project->SCREENH);
    World->FrontFade.start = World->FrontFade.target = World->FrontFade.current = 255;
    World->FrontFade.color = 0xFFFFFF;
    World->Frozen = 1;
    Frame();
    const plat::Image scene = System().GetScene().Target().ReadPixels();
    // The play rectangle (the sample layout's) fills the width and is centred down: the rows above and
    // below it stay the scene's black.
    const double a = 480.0 / project->PLAYW;
    const int top = static_cast<int>((640 - project->PLAYH * a) * 0.5 - project->PlayY * a);
    ASSERT_GT(top, 4);
    EXPECT_EQ(scene.GetPixel(240, top / 2) & 0xFFFFFFu, 0u);
    EXPECT_NE(scene.GetPixel(240, top + 4) & 0xFFFFFFu, 0u);
}

}  // namespace
