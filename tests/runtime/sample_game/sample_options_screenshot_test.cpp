// The sample game through the real frame functions, from boot into stage 1: an item that adds options
// is collected and the options follow the ship and fire with it; the HUD's power gauge and combo move
// as the gauge fills; after the last ship the continue prompt counts down and a press of the continue
// button takes a continue. The pictures go to $TESS_BUILD_DIR/screenshots/ (options_firing.png,
// hud_gauge_low.png, hud_gauge_high.png, continue_prompt.png) so a person can look at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "held_buttons.h"
#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "project/kt_layout.h"
#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_project_load.h"
#include "runtime/hn_runtime.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/player/hn_player.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/step/hn_draw_pass.h"
#include "runtime/world/hn_world.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"
#include "support/test_colors.h"

namespace {

using tess::test::BuildDir;
using SamplePackage = tess::test::SampleGamePackage;

class SampleOptionsScreen : public tess::test::GlFixture {
protected:
    void TearDown() override {
        GameRunning = 0;
        DestroyWorld();
        project_.reset();
        tess::test::GlFixture::TearDown();
    }

    // The sample's first stage under way, or null.
    HN_WORLD* StartGame() {
        std::string error;
        pack_.StartLoader();
        EXPECT_TRUE(pack_.Mount(package_.Package().string(), &error)) << error;
        project_ = KtLoadProjectFromPackage(pack_, &error);
        EXPECT_TRUE(project_) << error;
        if (!project_) return nullptr;
        project_->SetPack(&pack_);
        project_->SAVEFOLDER = saves_.Path.string();
        device_->bInputEnabled = 0;  // no live keyboard: the test presses the buttons
        HN_WORLD* w = StartRuntime(*project_, *device_);
        if (w == nullptr) return nullptr;
        w->TickSource = [] { return 0u; };
        device_->pGameScreen = CreateGameRenderTexture(640, 480);
        // Button 0 now and then through the title, the select screen and the opening.
        for (int i = 0; i < 6000 && w->Mode != MODE_GAME; ++i)
            Frame(w, i % 120 >= 60 && i % 120 < 63 ? 0x1u : 0u);
        for (int i = 0; i < 400; ++i) Frame(w);  // past the stage title
        return w->Mode == MODE_GAME && w->Players.Count > 0 ? w : nullptr;
    }

    // One game step with `hold` held, as an input poll leaves the device's masks, then one displayed
    // frame as the game window's paint draws it.
    void Frame(HN_WORLD* w, uint32_t hold = 0) {
        KT_DEVICE& d = *device_;
        FeedHeldButtons(d, hold);
        w->Tick();
        d.pGameScreen->Clear(plat::ColorF(0, 0, 0, 1));
        GameStep(w, d, false);
        DrawFront(w, d);
    }

    plat::Image Save(const std::string& name) {
        plat::Image shot = device_->pGameScreen->ReadPixels();
        const std::filesystem::path out = BuildDir() / "screenshots";
        std::filesystem::create_directories(out);
        std::string error;
        EXPECT_TRUE(shot.SavePNG((out / name).string(), &error)) << error;
        return shot;
    }

    // A character template of the sample that is an item adding options.
    const KT_OBJECT* OptionItem() const {
        for (const auto& r : project_->Records) {
            const auto* o =
                r && r->ClassKind() == KT_KIND_OBJECT ? static_cast<const KT_OBJECT*>(r.get()) : nullptr;
            if (o != nullptr && o->MAINKIND == 9 && o->ITEM_ENABLED[12] && o->ITEM_PARAM[12] > 0) return o;
        }
        return nullptr;
    }

    SamplePackage package_;
    testsupport::TempDir saves_;
    KT_PACK pack_;
    std::unique_ptr<KT_PROJECT> project_;
    std::unique_ptr<KT_DEVICE> device_ = std::make_unique<KT_DEVICE>();
};

using tess::test::IsBlack;

int64_t LitIn(const plat::Image& image, const KT_LAYOUT_PARTS& part) {
    int64_t lit = 0;
    for (int y = part.RECTY; y < part.RECTY + part.RECTH; ++y)
        for (int x = part.RECTX; x < part.RECTX + part.RECTW; ++x)
            lit += IsBlack(image.GetPixel(x, y)) ? 0 : 1;
    return lit;
}

// The first part of the running HUD layout of this class, or null.
const KT_LAYOUT_PARTS* HudPart(const HN_WORLD& w, int32_t index) {
    if (w.Layout == nullptr || w.Layout->Record == nullptr) return nullptr;
    for (const auto& part : w.Layout->Record->Parts)
        if (part && part->ClassIndex() == index) return part.get();
    return nullptr;
}

}  // namespace

TEST_F(SampleOptionsScreen, OptionsGaugeComboAndTheContinuePrompt) {
    HN_WORLD* w = StartGame();
    ASSERT_NE(w, nullptr);
    HN_PLAYER* p = w->Players[0];
    ASSERT_NE(p->Ship, nullptr);
    ASSERT_GT(p->OptionSlotCount(), 0) << "the sample's ship has no options";

    // The sample's items that add options, dropped where the ship stands and collected.
    const KT_OBJECT* item = OptionItem();
    ASSERT_NE(item, nullptr) << "the sample has no item that adds options";
    for (int k = 0; k < p->OptionSlotCount(); ++k) {
        const int32_t before = p->ActiveOptionCount();
        HN_OBJECT* drop = w->SpawnObject(item, nullptr);
        ASSERT_NE(drop, nullptr);
        drop->Local.x = drop->World.x = p->Ship->World.x;
        drop->Local.y = drop->World.y = p->Ship->World.y - 4;
        for (int i = 0; i < 30 && p->ActiveOptionCount() == before; ++i) Frame(w);
    }
    EXPECT_EQ(p->ActiveOptionCount(), p->OptionSlotCount());

    // Up the field with the shot held: the options follow and fire with the ship.
    const uint32_t shot = PadCodeBits(p->Record->BUTTON[0]);
    for (int i = 0; i < 40; ++i) Frame(w, kt_mask::kUp | (i % 10 < 8 ? shot : 0u));
    for (int i = 0; i < 6; ++i) Frame(w, shot);
    int32_t optionShots = 0;
    for (int k = 0; k < p->OptionSlotCount(); ++k) {
        const HN_PLAYER_OPTION& slot = p->Options[static_cast<size_t>(k)];
        ASSERT_NE(slot.Character, nullptr);
        const auto& place = slot.Option->Placement[0];
        EXPECT_NEAR(slot.Character->World.x,
                    p->TrailAll[static_cast<size_t>(slot.Option->MOVEDELAY)].x + static_cast<float>(place.X),
                    1e-3);
        optionShots += slot.Shots[0].Count;
    }
    EXPECT_GT(optionShots, 0) << "the options fired nothing";
    Save("options_firing.png");

    // The power gauge fills (the occasions all go through AddXp); at its maximum the combo goes up.
    const KT_LAYOUT_PARTS* gaugePart = HudPart(*w, KT_LAYOUT_PARTS::GAUGE);
    const KT_LAYOUT_PARTS* comboPart = HudPart(*w, KT_LAYOUT_PARTS::COMBO);
    ASSERT_NE(gaugePart, nullptr);
    ASSERT_NE(comboPart, nullptr);
    KT_PLAYER_GAUGE& power = p->Record->Gauges[0];
    ASSERT_TRUE(power.ENABLED);
    ASSERT_GT(power.MAX, 3);
    power.EFFECT[2] = true;  // this sample gauge gives no combo of its own: combo + 1 when full
    p->AddXp(0, -power.MAX);
    p->AddXp(0, power.MAX / 4);
    Frame(w);
    const plat::Image low = Save("hud_gauge_low.png");
    for (int k = 0; k < 2; ++k) {
        p->AddXp(0, power.MAX);  // full: combo + 1, then emptied by the sample's own effect
        p->AddXp(0, power.MAX - 1);
    }
    Frame(w);
    const plat::Image high = Save("hud_gauge_high.png");
    EXPECT_GE(p->Combo, 2);
    EXPECT_GT(LitIn(high, *gaugePart), LitIn(low, *gaugePart) * 3) << "the gauge did not grow on screen";
    EXPECT_EQ(LitIn(low, *comboPart), 0) << "a combo below 2 is not shown";
    EXPECT_GT(LitIn(high, *comboPart), 0) << "the combo is not shown";

    // The last ship lost: the continue prompt counts down until the continue button is pressed.
    p->Lives = 0;
    p->OnShipLost();
    const int32_t continues = p->Continues;
    ASSERT_GT(continues, 0);
    for (int i = 0; i < 200 && !(w->GameOverActive && w->GameOverState == 1); ++i) Frame(w);
    ASSERT_EQ(w->GameOverState, 1);
    for (int i = 0; i < 75; ++i) Frame(w);
    const std::vector<HN_SYSTEM_TEXT> texts = HnSystemTexts(*w);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "CONTINUE? " + std::to_string(continues));
    EXPECT_EQ(texts[1].text, "08");
    const plat::Image prompt = Save("continue_prompt.png");
    int64_t lit = 0;
    const int cx = static_cast<int>(texts[0].x), cy = static_cast<int>(texts[0].y);
    for (int y = cy - 8; y <= cy + 48; ++y)
        for (int x = cx - 60; x <= cx + 60; ++x) lit += IsBlack(prompt.GetPixel(x, y)) ? 0 : 1;
    EXPECT_GT(lit, 0);
    const int32_t frame = w->FrameCount;
    for (int i = 0; i < 10; ++i) Frame(w);
    EXPECT_EQ(w->FrameCount, frame);             // the game stands while the prompt runs
    Frame(w, PadCodeBits(project_->BUTTON[4]));  // the step of the press plays on
    EXPECT_EQ(w->GameOverActive, 0);
    EXPECT_EQ(p->Continues, continues - 1);
    EXPECT_EQ(p->Lives, project_->PARAM[0]);
    Frame(w);
    EXPECT_EQ(w->FrameCount, frame + 2);
}
