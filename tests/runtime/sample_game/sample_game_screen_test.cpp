// The sample game's game screen through the real frame functions, as the program's frame runs them: the
// game screen cleared, GameStep (game steps and the play field), DrawFront (the front with the HUD
// layouts), PresentGame. From boot, a press of button 0 on the title leads into stage 1; the game screen
// must then show the sea tiles inside the HUD layout's MAIN rectangle. The picture is written to
// $TESS_BUILD_DIR/screenshots/game_screen.png so a person can look at it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "project/kt_layout.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"
#include "support/test_colors.h"

namespace {

using tess::test::BuildDir;
using SamplePackage = tess::test::SampleGamePackage;

class SampleGameScreen : public tess::test::GlFixture {
protected:
    // One displayed frame as the program's frame runs it (the game window's paint).
    void Frame(HN_WORLD* w, KT_DEVICE& device) {
        device.pGameScreen->Clear(plat::ColorF(0, 0, 0, 1));
        GameStep(w, device, true);
        DrawFront(w, device);
        PresentGame(device, 0, 0, 640, 480);
    }
};

using tess::test::IsBlack;

}  // namespace

TEST_F(SampleGameScreen, StageOneShowsTheSeaInsideTheMainRectangle) {
    SamplePackage package;
    KT_PACK pack;
    pack.StartLoader();
    std::string error;
    ASSERT_TRUE(pack.Mount(package.Package().string(), &error)) << error;
    std::unique_ptr<KT_PROJECT> project = KtLoadProjectFromPackage(pack, &error);
    ASSERT_TRUE(project) << error;
    project->SetPack(&pack);  // real textures on the headless context
    // Nothing this test does writes score.bin; a fresh folder keeps a stray one out of the build tree.
    const testsupport::TempDir saveFolder;
    project->SAVEFOLDER = saveFolder.Path.string();
    auto device = std::make_unique<KT_DEVICE>();
    device->bInputEnabled = 0;  // no live keyboard: the test presses the buttons
    HN_WORLD* w = StartRuntime(*project, *device);
    ASSERT_NE(w, nullptr);
    device->pGameScreen = CreateGameRenderTexture(640, 480);
    ASSERT_TRUE(device->pGameScreen);

    // The title: its logo text stands on the game screen.
    for (int i = 0; i < 20; ++i) Frame(w, *device);
    ASSERT_EQ(w->Mode, MODE_TITLE);
    ASSERT_NE(w->Layout, nullptr);
    const plat::Image title = device->pGameScreen->ReadPixels();
    // The logo stands centred on (192, 160), the HUD's texts on the right.
    auto litIn = [](const plat::Image& image, int x0, int y0, int x1, int y1) {
        int64_t lit = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) lit += IsBlack(image.GetPixel(x, y)) ? 0 : 1;
        return lit;
    };
    EXPECT_GT(litIn(title, 192 - 60, 160 - 10, 192 + 60, 160 + 10), 0) << "the title logo is missing";
    EXPECT_GT(litIn(title, 400, 0, 640, 480), 0) << "the HUD is missing";
    const std::filesystem::path out = BuildDir() / "screenshots";
    std::filesystem::create_directories(out);
    EXPECT_TRUE(title.SavePNG((out / "title_screen.png").string(), &error)) << error;

    // Button 0 on the title and on the select menu, through the device's masks as the input poll leaves
    // them (a frame would poll the disabled live input over them, so a press step is a bare tick).
    ASSERT_TRUE(tess::test::StartGameFromTitle(*w, *device, [&] {
        if (device->Trigger != 0)
            w->Tick();
        else
            Frame(w, *device);
    }));
    KT_STAGE* first = project->Stages.at(0).As<KT_STAGE>();
    ASSERT_EQ(w->Stage, first);
    // Half a second in: the field has faded in, the ship is still below it.
    for (int i = 0; i < 30; ++i) Frame(w, *device);
    ASSERT_EQ(w->Stage, first);
    ASSERT_NE(w->Layout, nullptr);

    const HN_RECT main = w->Layout->PlayRect;
    ASSERT_GT(main.w, 0);
    ASSERT_GT(main.h, 0);
    EXPECT_EQ(w->PlayRect.x, main.x);
    EXPECT_EQ(w->PlayRect.w, main.w);
    const plat::Image shot = device->pGameScreen->ReadPixels();
    ASSERT_EQ(shot.Width(), 640);
    ASSERT_EQ(shot.Height(), 480);
    EXPECT_TRUE(shot.SavePNG((out / "game_screen.png").string(), &error)) << error;

    // Inside the MAIN rectangle: the play field as the field pass drew it this frame (the previous target
    // after the swap), the sea (no black, mostly blue water around its islands). Outside it, left of it:
    // black.
    ASSERT_TRUE(device->pRenderTargetPrev);
    const plat::Image field = device->pRenderTargetPrev->ReadPixels();
    ASSERT_EQ(field.Width(), main.w);
    ASSERT_EQ(field.Height(), main.h);
    std::set<uint32_t> colours;
    int64_t black = 0, total = 0, blue = 0, mismatched = 0;
    for (int y = 0; y < main.h; y += 3)
        for (int x = 0; x < main.w; x += 3) {
            const uint32_t p = shot.GetPixel(main.x + x, main.y + y);
            ++total;
            colours.insert(p);
            if (IsBlack(p)) ++black;
            if (tess::test::Channel(p, 2) > tess::test::Channel(p, 0) + 40) ++blue;
            if (!tess::test::ColorNear(p, field.GetPixel(x, y), 2)) ++mismatched;
        }
    ASSERT_GT(total, 0);
    EXPECT_EQ(black, 0) << "of " << total;
    EXPECT_GT(blue * 2, total) << blue << " sea-coloured of " << total;
    EXPECT_GE(colours.size(), 2u);
    EXPECT_EQ(mismatched, 0) << "of " << total << " differ from the field render target";
    for (int y = 0; y < shot.Height(); y += 7)
        for (int x = 0; x < main.x; ++x)
            EXPECT_TRUE(IsBlack(shot.GetPixel(x, y))) << "(" << x << "," << y << ") outside the field";

    w->EndStage();
    GameRunning = 0;
    DestroyWorld();
    KtReleaseSoundPlayers(*project);
    project.reset();
    pack.StopLoader();
}
