// The sample game's boss with its tail of links and the turret on the last one, and embers beside an
// explosion (physics bodies that their own script knocks and spins with PHYSICS Impulse and Torque),
// drawn through the real frame path into the play-field render target. The picture is written to
// $TESS_BUILD_DIR/screenshots/sample_boss_debris.png so a person can look at it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "platform/image/image.h"
#include "platform/render/render_texture.h"
#include "project/kt_object.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/object/hn_body.h"
#include "runtime/object/hn_joint.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"
#include "support/gl_fixture.h"

namespace {

const KT_OBJECT* TemplateNamed(const KT_PROJECT& project, const std::string& title) {
    for (const auto& r : project.Records)
        if (r != nullptr && r->ClassKind() == KT_KIND_OBJECT && r->TITLE == title)
            return static_cast<const KT_OBJECT*>(r.get());
    return nullptr;
}

class SampleBossDebris : public tess::test::SampleGameGlTest {};

}  // namespace

TEST_F(SampleBossDebris, BossTailAndEmbersShow) {
    ASSERT_NE(StartGameStage(1), nullptr);
    HN_WORLD* w = Game().w;
    KT_PROJECT& project = *Game().project;
    KT_DEVICE& device = *Game().device;
    std::string error;
    ASSERT_TRUE(device.pRenderTarget);

    const KT_OBJECT* bossTemplate = TemplateNamed(project, "Boss");
    const KT_OBJECT* blastTemplate = TemplateNamed(project, "Explosion");
    const KT_OBJECT* emberTemplate = TemplateNamed(project, "Debris");
    ASSERT_NE(bossTemplate, nullptr);
    ASSERT_NE(blastTemplate, nullptr);
    ASSERT_NE(emberTemplate, nullptr);
    HN_OBJECT* boss = w->SpawnObject(bossTemplate, nullptr);
    ASSERT_NE(boss, nullptr);
    boss->Local.x = boss->World.x = 180;
    boss->Local.y = boss->World.y = 120;
    const int32_t bossSerial = boss->Serial;
    ASSERT_NE(boss->pJoints, nullptr);
    EXPECT_GE(boss->pJoints->Count(), 5);

    for (int i = 0; i < 150; ++i) GameStep(w, device, true);
    ASSERT_EQ(w->FindBySerial(bossSerial), boss);
    HN_OBJECT* blast = w->SpawnObject(blastTemplate, nullptr);
    ASSERT_NE(blast, nullptr);
    blast->Local.x = blast->World.x = 260;
    blast->Local.y = blast->World.y = 300;
    std::vector<int32_t> serials;
    for (int k = 0; k < 6; ++k) {
        HN_OBJECT* ember = w->SpawnObject(emberTemplate, nullptr);
        ASSERT_NE(ember, nullptr);
        ember->Local.x = ember->World.x = 250.0f + 4.0f * static_cast<float>(k);
        ember->Local.y = ember->World.y = 300.0f - 3.0f * static_cast<float>(k);
        serials.push_back(ember->Serial);
    }
    // The embers' script waits one step, then knocks and spins them; two steps later they are in flight.
    for (int i = 0; i < 3; ++i) GameStep(w, device, true);
    for (int32_t serial : serials) {
        const HN_OBJECT* o = w->FindBySerial(serial);
        ASSERT_NE(o, nullptr);
        EXPECT_NE(o->pBody, nullptr);
        EXPECT_NE(o->World.angle, 0);   // spun by the Torque command
        EXPECT_LT(o->World.y, 280.0f);  // thrown up by the Impulse command
    }

    const plat::Image shot = device.pRenderTarget->ReadPixels();
    ASSERT_FALSE(shot.IsEmpty());
    const std::filesystem::path out = ScreenshotDir();
    EXPECT_TRUE(shot.SavePNG((out / "sample_boss_debris.png").string(), &error)) << error;
}
