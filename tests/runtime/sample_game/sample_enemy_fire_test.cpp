// The sample game's first stage played headless through the real frame path until its enemies have
// fired: enemy bullets (MAIN_KIND 2) are live and drawn. The picture is written to
// $TESS_BUILD_DIR/screenshots/enemy_bullets.png so a person can look at it. Then the sample's character
// with draw effects (its explosion) is placed in the field and drawn as its divided mesh:
// screenshots/explosion_effects.png.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "platform/image/image.h"
#include "platform/render/render_texture.h"
#include "project/kt_object.h"
#include "project/kt_object_eff.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "support/gl_fixture.h"

namespace {

constexpr int32_t kEnemyBulletKind = 2;

int32_t LiveOfKind(const HN_WORLD& w, int32_t kind) {
    int32_t n = 0;
    for (const HN_OBJECT* o : w.Objects)
        if (o != nullptr && o->pTemplate != nullptr && o->pTemplate->MAINKIND == kind) ++n;
    return n;
}

class SampleEnemyFire : public tess::test::SampleGameGlTest {};

}  // namespace

TEST_F(SampleEnemyFire, FirstStageEnemiesFireBulletsThatAreDrawn) {
    ASSERT_NE(StartGameStage(0), nullptr);
    HN_WORLD* w = Game().w;
    KT_PROJECT& project = *Game().project;
    KT_DEVICE& device = *Game().device;
    std::string error;

    // Play until a good number of enemy bullets are in the air (the stage's enemies come in within
    // its first seconds), keeping the picture with the most.
    int32_t most = 0;
    plat::Image best;
    for (int step = 0; step < 60 * 40 && w->Stage != nullptr; ++step) {
        GameStep(w, device, true);
        const int32_t bullets = LiveOfKind(*w, kEnemyBulletKind);
        if (bullets > most && step % 5 == 0) {
            most = bullets;
            best = device.pRenderTarget->ReadPixels();
        }
        if (most >= 24) break;
    }
    EXPECT_GE(most, 3) << "no enemy fired";
    ASSERT_FALSE(best.IsEmpty());
    const std::filesystem::path out = ScreenshotDir();
    EXPECT_TRUE(best.SavePNG((out / "enemy_bullets.png").string(), &error)) << error;

    // The first template with an enabled draw effect, placed in the middle of the field.
    const KT_OBJECT* effected = nullptr;
    for (const auto& r : project.Records) {
        if (!r || r->ClassKind() != KT_KIND_OBJECT) continue;
        const auto* t = static_cast<const KT_OBJECT*>(r.get());
        for (const auto& e : t->Effects)
            if (e && e->ENABLED && effected == nullptr) effected = t;
    }
    ASSERT_NE(effected, nullptr) << "the sample has no character with draw effects";
    ASSERT_NE(w->Stage, nullptr);
    HN_OBJECT* o = w->SpawnObject(effected, nullptr);
    ASSERT_NE(o, nullptr);
    o->Local.x = w->ScrollOffsetX + static_cast<float>(w->FieldRect.w) / 2;
    o->Local.y = w->ScrollOffsetY + static_cast<float>(w->FieldRect.h) / 2;
    o->World = o->Local;
    const int32_t serial = o->Serial;
    for (int i = 0; i < 6; ++i) GameStep(w, device, true);
    HN_OBJECT* live = w->FindBySerial(serial);
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(live->HasState(ST_EFFECT_ENABLED));
    EXPECT_GE(live->Effects.size(), 2u);
    const plat::Image effects = device.pRenderTarget->ReadPixels();
    EXPECT_TRUE(effects.SavePNG((out / "explosion_effects.png").string(), &error)) << error;
}
