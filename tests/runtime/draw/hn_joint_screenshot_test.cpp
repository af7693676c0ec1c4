// A person's view of joint chains and physics pieces: a boss whose skinned FK tail swings behind it as it
// turns, with a turret riding on the tail's last joint, and a debris piece knocked spinning by an impulse
// and falling under gravity, stepped by the world and drawn through the field pass into a render target.
// The picture is written to $TESS_BUILD_DIR/screenshots/joints_physics.png.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "data/kt_node.h"
#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "project/kt_asset_factory.h"
#include "project/kt_script.h"
#include "runtime/object/hn_body.h"
#include "runtime/object/hn_joint.h"
#include "runtime/runtime_test_util.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/step/hn_draw_pass.h"
#include "support/gl_fixture.h"

namespace {

using tess::test::RuntimeFixture;

// A 32 x 32 bank: an orange plate with a dark rim and a light stripe down its middle.
void BuildPlateBank(KT_TEXTURE& texture) {
    plat::Image image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool rim = x < 3 || y < 3 || x > 28 || y > 28;
            const bool stripe = x >= 13 && x <= 18;
            image.SetPixel(x, y,
                           rim      ? plat::PackRGBA(90, 30, 20, 255)
                           : stripe ? plat::PackRGBA(255, 220, 140, 255)
                                    : plat::PackRGBA(230, 120, 40, 255));
        }
    const std::vector<uint8_t> png = image.EncodePNG();
    KT_NODE node;
    node.Init();
    node.WriteString("IMAGENAME", "plate.png");
    node.WriteBool("BUILDIN", true);
    node.WriteInt("MEMORYSIZE", static_cast<int32_t>(png.size()));
    node.WriteArray("MEMORY", png.data(), static_cast<int32_t>(png.size()));
    texture.Read(node);
    node.Free();
    texture.Build(DefaultAssetFactory());
}

using tess::test::BuildDir;

class JointScreenshot : public tess::test::GlFixture {};

}  // namespace

TEST_F(JointScreenshot, BossTailAndDebrisPiece) {
    RuntimeFixture fx(64, 8);
    fx.project->BOX2DUSE = true;
    fx.project->GRAVITYY = 320.0f;
    fx.project->VELOCITYIT = 8;
    fx.project->POSITIONIT = 3;
    BuildPlateBank(fx.sprite->Banks[0]);
    for (KT_SPRITE_PTN& p : fx.sprite->Patterns) {
        p.UW = p.VH = 1.0f;
        p.RW = p.RH = 20;
        p.CX = p.CY = 10;
    }
    HN_WORLD& w = *fx.world;
    w.StartStage(fx.stage, 0);
    w.Mode = MODE_GAME;
    w.SubState = 1;

    // The boss: a skinned FK tail of six segments curling a little at each joint, a turret on the last.
    KT_OBJECT* turret = fx.Template(MF_NO_SELF_DESTRUCT);
    KT_OBJECT* boss = fx.Template(MF_NO_SELF_DESTRUCT | MF_ENABLE_JOINTS);
    boss->Born.CONTROL = JOINT_FK;
    boss->Born.DRAWTYPE = 1;
    for (int32_t i = 0; i < 6; ++i) {
        KT_OBJECT_JOINT j;
        j.MINANGLE = j.MAXANGLE = 12;
        j.MINDIS = j.MAXDIS = 16;
        j.PTNNO = 1;
        if (i == 5) {
            j.OBJECTGUID = KT_REF(turret->GUID);
            j.OBJECTGUID.pRecord = turret;
        }
        boss->Born.Joints.push_back(j);
    }
    HN_OBJECT* b = fx.Spawn(boss, 100, 60);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b->pJoints, nullptr);
    b->pJoints->StartTransition(0, 0, 12 * 0.017453292f, false, 16, false, 0.8f, 0.9f);
    HN_OBJECT* rider = w.FindBySerial(b->pJoints->Joints[5].EntitySerial);
    ASSERT_NE(rider, nullptr);
    rider->Local.scale = 45000;

    // The debris: a dynamic body that drives its character, knocked sideways off its centre.
    KT_OBJECT* debris = fx.Template(MF_NO_SELF_DESTRUCT);
    debris->B2_ENABLE = true;
    debris->B2_PHYSICS = true;
    KT_OBJECT_SHAPE box;
    box.TYPE = 0;
    box.SX[0] = box.SY[0] = 20;
    debris->Shapes = {box};
    HN_OBJECT* d = fx.Spawn(debris, 200, 40);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->pBody, nullptr);
    d->Script.pObject = d;
    d->Script.pWorld = &w;
    w.Tick();  // places the body
    HN_TASK task;
    KT_SCRIPT_LOGIC impulse;
    impulse.GROUP = 11;
    impulse.INDEX = 3;
    impulse.PARAM = {0, -10, -1, 0};
    CmdPhysicsImpulse(d->Script, task, impulse);

    // The boss turns a little every step: its tail lags behind and swings.
    for (int i = 0; i < 40; ++i) {
        b->Local.angle += i < 25 ? 700 : -300;
        w.Tick();
    }
    EXPECT_GT(d->World.y, 41.0f);   // falling
    EXPECT_LT(d->World.x, 199.0f);  // knocked left
    EXPECT_NE(d->World.angle, 0);   // and spinning
    EXPECT_NE(b->pJoints->Joints[0].FkAngleLag, 0.0f);

    plat::RenderTexture target(288, 224, plat::ColorF(0, 0, 0, 1));
    Renderer().SetRenderTarget(&target);
    Renderer().Clear(plat::ColorF(0.08f, 0.1f, 0.2f, 1.0f));
    HnDrawField(w, *fx.device);
    const plat::Image shot = Read();
    Renderer().SetRenderTarget(nullptr);
    ASSERT_EQ(shot.Width(), 288);
    const std::filesystem::path out = BuildDir() / "screenshots";
    std::filesystem::create_directories(out);
    std::string error;
    EXPECT_TRUE(shot.SavePNG((out / "joints_physics.png").string(), &error)) << error;

    // Every joint of the tail and the debris show the plate's colours.
    const uint32_t background = plat::ColorF(0.08f, 0.1f, 0.2f, 1.0f).ToRGBA8();
    for (const HN_JOINT_NODE& n : b->pJoints->Joints)
        EXPECT_NE(shot.GetPixel(static_cast<int>(n.X), static_cast<int>(n.Y)), background)
            << n.X << "," << n.Y;
    EXPECT_NE(shot.GetPixel(static_cast<int>(d->World.x), static_cast<int>(d->World.y)), background);
    w.EndStage();
    fx.sprite->Banks[0].Clear();
}
