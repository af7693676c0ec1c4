// PHYSICS commands on a character's body: the gravity of the running stage and its return at the next
// stage, material and filter changes (a density change moves the mass), an impulse's velocity and spin,
// force and torque, and characters without a body.
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "runtime/object/hn_body.h"
#include "runtime/script/cmd_test_util.h"

using tess::test::CmdFixture;

namespace {

constexpr uint8_t kPhysics = 11;
enum : uint8_t { kGravity = 0, kParams, kForce, kImpulse, kTorque };

int32_t Bits(float v) {
    return std::bit_cast<int32_t>(v);
}

// A running stage in a project that uses physics, with a character whose 32 x 32 box body (one square
// metre) is dynamic.
struct PhysicsCmd : CmdFixture {
    HN_OBJECT* body = nullptr;
    PhysicsCmd() {
        project->BOX2DUSE = true;
        project->GRAVITYY = 320.0f;
        project->VELOCITYIT = 8;
        project->POSITIONIT = 3;
        world->StartStage(stage, 0);
        o = Runner(templ, 100, 100);  // the stage start released the first one: this one has no body
        KT_OBJECT* t = Template(MF_NO_SELF_DESTRUCT);
        t->B2_ENABLE = true;
        t->B2_DENSITY = 2.0f;
        KT_OBJECT_SHAPE box;
        box.TYPE = 0;
        box.SX[0] = box.SY[0] = 32;
        t->Shapes = {box};
        body = Runner(t, 0, 0);
    }
    b2Body* B() const { return body->pBody->Body(); }
    b2World* B2() const { return world->PhysicsWorld->B2.get(); }
};

}  // namespace

TEST(HnCmdPhysics, GravityChangesForTheStageAndReturnsAtTheNext) {
    PhysicsCmd f;
    ASSERT_NE(f.B(), nullptr);
    // A character without a body changes nothing.
    f.Enter(CmdPhysicsGravity, CmdFixture::Cell(kPhysics, kGravity, {{0, 64}, {1, 64}}));
    EXPECT_EQ(f.B2()->GetGravity(), b2Vec2(0, 10));
    f.Enter(CmdPhysicsGravity, CmdFixture::Cell(kPhysics, kGravity, {{0, -32}, {1, 96}}), f.body);
    EXPECT_EQ(f.B2()->GetGravity(), b2Vec2(-1, 3));
    f.world->EndStage();
    f.world->StartStage(f.stage, 0);
    EXPECT_EQ(f.world->PhysicsWorld->B2->GetGravity(), b2Vec2(0, 10));
}

TEST(HnCmdPhysics, ImpulseGivesVelocityAndSpinByTheInverseMass) {
    PhysicsCmd f;
    ASSERT_NE(f.B(), nullptr);
    EXPECT_FLOAT_EQ(f.B()->GetMass(), 2.0f);
    // 4 units along x, applied 16 pixels (half a metre) below the centre.
    EXPECT_EQ(f.Enter(CmdPhysicsImpulse,
                      CmdFixture::Cell(kPhysics, kImpulse, {{0, 0}, {1, 16}, {2, 4}, {3, 0}}), f.body),
              SCRIPT_NEXT);
    EXPECT_FLOAT_EQ(f.B()->GetLinearVelocity().x, 2.0f);
    EXPECT_FLOAT_EQ(f.B()->GetLinearVelocity().y, 0.0f);
    // Angular velocity += inverse inertia x (r cross p) = (0.5 x 0 - 0 x 4) / I, I = m (w^2 + h^2) / 12.
    const float inertia = 2.0f * (1.0f + 1.0f) / 12.0f;
    EXPECT_NEAR(f.B()->GetAngularVelocity(), -0.5f * 4.0f / inertia, 1e-4f);
}

TEST(HnCmdPhysics, ParamsChangeMaterialFilterAndMass) {
    PhysicsCmd f;
    ASSERT_NE(f.B(), nullptr);
    const uint32_t mask = 1 | 2 | 4 | 8 | 32 | 64 | 128 | 256;
    f.Enter(CmdPhysicsParams,
            CmdFixture::Cell(kPhysics, kParams,
                             {{0, static_cast<int32_t>(mask)},
                              {2, -2},
                              {3, Bits(5.0f)},
                              {4, Bits(0.25f)},
                              {5, Bits(0.75f)},
                              {6, Bits(0.5f)},
                              {7, 0x10008},
                              {8, 0x0F0F},
                              {9, 1}}),
            f.body);
    const b2Fixture* x = f.B()->GetFixtureList();
    ASSERT_NE(x, nullptr);
    EXPECT_FLOAT_EQ(x->GetDensity(), 5.0f);
    EXPECT_FLOAT_EQ(f.B()->GetMass(), 5.0f);  // the new density acts at once
    EXPECT_FLOAT_EQ(x->GetFriction(), 0.25f);
    EXPECT_FLOAT_EQ(x->GetRestitution(), 0.75f);
    EXPECT_FLOAT_EQ(f.B()->GetGravityScale(), 0.5f);
    EXPECT_EQ(x->GetFilterData().groupIndex, -2);
    EXPECT_EQ(x->GetFilterData().categoryBits, 0x0008);
    EXPECT_EQ(x->GetFilterData().maskBits, 0x0F0F);
    EXPECT_TRUE(f.body->pBody->DrivesCharacter());
    // Only the selected changes: bit 4 does nothing, a NaN density is refused.
    const auto nan = std::bit_cast<float>(0x7FC00000);
    f.Enter(CmdPhysicsParams,
            CmdFixture::Cell(kPhysics, kParams, {{0, 1 | 16}, {3, Bits(nan)}, {4, Bits(9.0f)}}), f.body);
    EXPECT_FLOAT_EQ(x->GetDensity(), 5.0f);
    EXPECT_FLOAT_EQ(x->GetFriction(), 0.25f);
}

TEST(HnCmdPhysics, ForceAndTorqueActAtTheNextPhysicsStep) {
    PhysicsCmd f;
    ASSERT_NE(f.B(), nullptr);
    f.B()->SetGravityScale(0);
    f.Enter(CmdPhysicsForce, CmdFixture::Cell(kPhysics, kForce, {{2, 120}, {3, 0}}), f.body);
    f.Enter(CmdPhysicsTorque, CmdFixture::Cell(kPhysics, kTorque, {{0, 10}}), f.body);
    f.B2()->Step(1.0f / 60.0f, 8, 3);
    EXPECT_NEAR(f.B()->GetLinearVelocity().x, 120.0f / 2.0f / 60.0f, 1e-4f);
    EXPECT_GT(f.B()->GetAngularVelocity(), 0.0f);
    // A static body takes neither.
    f.B()->SetType(b2_staticBody);
    f.Enter(CmdPhysicsImpulse, CmdFixture::Cell(kPhysics, kImpulse, {{2, 100}}), f.body);
    EXPECT_EQ(f.B()->GetLinearVelocity().x, 0.0f);
}
