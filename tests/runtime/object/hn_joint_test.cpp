// Joint chains: creation from the template with entities on the joints and their release; inverse
// kinematics towards reachable, unreachable and straight-ahead targets within the step and angle limits;
// forward kinematics over frames with follow-through; the trail, delay and line modes following a moving
// owner and its parent; the world's allowance for trail history shared by a pool of long trails; a table
// of degenerate chains that must never produce a NaN; and the script commands that reach the chain (Send
// sig. to the joints, Joint FK, Stop).
#include "runtime/object/hn_joint.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/log.h"
#include "runtime/object/hn_joint_budget.h"
#include "runtime/script/cmd_test_util.h"

using tess::test::CmdFixture;
using tess::test::Halves;

namespace {

constexpr float kRad = 9.58738e-5f;

KT_OBJECT_JOINT Joint(int32_t minAngle, int32_t maxAngle, int32_t dist, int32_t maxDelta = 0,
                      int32_t span = 0, int32_t maxDist = 0) {
    KT_OBJECT_JOINT j;
    j.MINANGLE = minAngle;
    j.MAXANGLE = maxAngle;
    j.MINDIS = dist;
    j.MAXDIS = maxDist;
    j.MAXDELTA = maxDelta;
    j.TRACESPAN = span;
    j.PTNNO = 1;
    return j;
}

struct JointFixture : CmdFixture {
    using CmdFixture::CmdFixture;
    // A character with a chain of `joints` in control mode `mode`, at (100, 100).
    HN_OBJECT* Chain(int32_t mode, std::vector<KT_OBJECT_JOINT> joints, KT_OBJECT* entity = nullptr) {
        KT_OBJECT* t = Template(MF_NO_SELF_DESTRUCT | MF_ENABLE_JOINTS);
        t->Born.CONTROL = mode;
        t->Born.Joints = std::move(joints);
        if (entity != nullptr)
            for (KT_OBJECT_JOINT& j : t->Born.Joints) {
                j.OBJECTGUID = KT_REF(entity->GUID);
                j.OBJECTGUID.pRecord = entity;
            }
        return Runner(t, 100, 100);
    }
};

bool Finite(const HN_JOINT& c) {
    for (const HN_JOINT_NODE& n : c.Joints)
        if (!std::isfinite(n.X) || !std::isfinite(n.Y) || !std::isfinite(n.OffsetX) ||
            !std::isfinite(n.OffsetY) || !std::isfinite(n.Distance) || !std::isfinite(n.FkAngleLag) ||
            !std::isfinite(n.FkDistanceLag))
            return false;
    return true;
}

// The end point of the last segment of an IK chain (its tip).
void Tip(const HN_JOINT& c, float& x, float& y) {
    const HN_JOINT_NODE& n = c.Joints.back();
    x = n.X - std::sin(static_cast<float>(n.AbsoluteAngle) * kRad) * n.DistanceA;
    y = n.Y + std::cos(static_cast<float>(n.AbsoluteAngle) * kRad) * n.DistanceA;
}

}  // namespace

TEST(HnJoint, ChainAndEntitiesComeFromTheTemplateAndGoWithTheCharacter) {
    JointFixture f;
    KT_OBJECT* entity = f.Template(MF_NO_SELF_DESTRUCT);
    const int32_t before = f.world->LiveCount();
    HN_OBJECT* o = f.Chain(JOINT_IK, {Joint(-90, 30, 20, 150, 3, 40), Joint(0, 0, 10)}, entity);
    ASSERT_NE(o->pJoints, nullptr);
    const HN_JOINT& c = *o->pJoints;
    ASSERT_EQ(c.Count(), 2);
    EXPECT_NEAR(c.Joints[0].AngleA, -90 * 0.017453292f, 1e-6f);
    EXPECT_NEAR(c.Joints[0].StepLimit, 1.5f * 0.017453292f, 1e-6f);
    EXPECT_EQ(c.Joints[0].RelativeAngle, static_cast<int32_t>(-30 * 0.017453292f * 10430.378f));  // IK: mean
    EXPECT_EQ(c.Joints[0].Distance, 20.0f);
    EXPECT_EQ(c.Joints[0].DistanceB, 40.0f);
    EXPECT_EQ(c.Joints[0].TraceSpan, 3);
    EXPECT_EQ(c.Joints[0].PatternRequest, 1);
    EXPECT_EQ(f.world->LiveCount(), before + 3);
    for (int32_t i = 0; i < 2; ++i) {
        HN_OBJECT* e = f.world->FindBySerial(c.Joints[static_cast<size_t>(i)].EntitySerial);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Relation & REL_JOINT, REL_JOINT);
        EXPECT_EQ(e->JointIndex, i);
        EXPECT_EQ(e->ParentSerial, o->Serial);
        EXPECT_EQ(e->ChildPriority, 1);
        EXPECT_EQ(e->ParamB, i);
    }
    // Other modes start at angle A.
    HN_OBJECT* fk = f.Chain(JOINT_FK, {Joint(45, 90, 5)});
    EXPECT_EQ(fk->pJoints->Joints[0].RelativeAngle, static_cast<int32_t>(45 * 0.017453292f * 10430.378f));
    // Without MAIN_FLAG bit 4 or without joints there is no chain.
    KT_OBJECT* plain = f.Template(MF_NO_SELF_DESTRUCT);
    plain->Born.Joints = {Joint(0, 0, 5)};
    EXPECT_EQ(f.Spawn(plain, 0, 0)->pJoints, nullptr);
    EXPECT_EQ(f.Chain(JOINT_IK, {})->pJoints, nullptr);
    // Releasing the character frees the chain and its entities.
    const int32_t live = f.world->LiveCount();
    f.world->FreeObject(o);
    EXPECT_EQ(f.world->LiveCount(), live - 3);
}

TEST(HnJoint, EntitiesThatCarryChainsOfTheirOwnStopAtAFixedDepth) {
    JointFixture f(400, 4);
    KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT | MF_ENABLE_JOINTS);
    t->Born.Joints = {Joint(0, 0, 5)};
    t->Born.Joints[0].OBJECTGUID = KT_REF(t->GUID);  // each entity is the same chained template
    t->Born.Joints[0].OBJECTGUID.pRecord = t;
    const int32_t before = f.world->LiveCount();
    HN_OBJECT* o = f.Spawn(t, 0, 0);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(f.world->LiveCount(), before + 1 + HN_JOINT::MAX_NESTING);
}

TEST(HnJoint, EntityStandsOnItsJoint) {
    JointFixture f;
    KT_OBJECT* entity = f.Template(MF_NO_SELF_DESTRUCT);
    HN_OBJECT* o = f.Chain(JOINT_LINE, {Joint(0, 0, 0), Joint(0, 0, 0)}, entity);
    HN_OBJECT* parent = f.Spawn(f.templ, 100, 20);
    o->ParentSerial = parent->Serial;
    HN_OBJECT* e = f.world->FindBySerial(o->pJoints->Joints[0].EntitySerial);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(o->Update());
    ASSERT_TRUE(e->Update());
    EXPECT_EQ(e->World.x, 100.0f);
    EXPECT_EQ(e->World.y, 20.0f);  // joint 0 lies on the parent
}

TEST(HnJoint, IkStraightAheadTargetChangesNothing) {
    JointFixture f;
    HN_OBJECT* o = f.Chain(JOINT_IK, {Joint(-90, 90, 20, 500), Joint(-90, 90, 20, 500)});
    HN_JOINT& c = *o->pJoints;
    const int32_t a0 = c.Joints[0].RelativeAngle, a1 = c.Joints[1].RelativeAngle;
    // Angle 0 points down: the chain's line goes straight down from (100, 100).
    for (int i = 0; i < 10; ++i) c.Update(0, 100, 100, 100, 300);
    EXPECT_EQ(c.Joints[0].RelativeAngle, a0);
    EXPECT_EQ(c.Joints[1].RelativeAngle, a1);
}

TEST(HnJoint, IkTurnsWithinTheStepLimitAndTheAngleLimits) {
    JointFixture f;
    // Step limit 5 degrees; joint 1 may only turn to 0..20 degrees.
    HN_OBJECT* o = f.Chain(JOINT_IK, {Joint(-180, 180, 30, 500), Joint(0, 20, 30, 500)});
    HN_JOINT& c = *o->pJoints;
    const float step = 5 * 0.017453292f;
    for (int i = 0; i < 200; ++i) {
        const float b0 = static_cast<float>(c.Joints[0].RelativeAngle) * kRad,
                    b1 = static_cast<float>(c.Joints[1].RelativeAngle) * kRad;
        c.Update(0, 100, 100, 40, 100);  // straight left of the base
        EXPECT_LE(std::fabs(static_cast<float>(c.Joints[0].RelativeAngle) * kRad - b0), step + 1e-4f);
        EXPECT_LE(std::fabs(static_cast<float>(c.Joints[1].RelativeAngle) * kRad - b1), step + 1e-4f);
        EXPECT_GE(static_cast<float>(c.Joints[1].RelativeAngle) * kRad, -1e-4f);
        EXPECT_LE(static_cast<float>(c.Joints[1].RelativeAngle) * kRad, 20 * 0.017453292f + 1e-4f);
    }
    // A reachable target (60 pixels of chain, 60 pixels away): the tip gets there.
    c.ForwardPass(100, 100, false);
    float x = 0, y = 0;
    Tip(c, x, y);
    EXPECT_NEAR(x, 40.0f, 2.0f);
    EXPECT_NEAR(y, 100.0f, 2.0f);
}

TEST(HnJoint, IkOutOfReachPointsTheChainAtTheTarget) {
    JointFixture f;
    HN_OBJECT* o = f.Chain(JOINT_IK, {Joint(-180, 180, 20, 1000), Joint(-180, 180, 20, 1000)});
    HN_JOINT& c = *o->pJoints;
    for (int i = 0; i < 300; ++i) c.Update(0, 100, 100, 500, 100);  // far to the right
    c.ForwardPass(100, 100, false);
    float x = 0, y = 0;
    Tip(c, x, y);
    EXPECT_NEAR(x, 140.0f, 1.0f);
    EXPECT_NEAR(y, 100.0f, 1.0f);
}

TEST(HnJoint, FkTransitionOverFramesAndFollowThrough) {
    JointFixture f;
    HN_OBJECT* o = f.Chain(JOINT_FK, {Joint(0, 0, 10), Joint(0, 0, 10)});
    HN_JOINT& c = *o->pJoints;
    // Factor 0 and damping 0 hold the start pose while the owner turns.
    for (int i = 0; i < 5; ++i) c.Update(i * 1000, 100, 100, 0, 0);
    EXPECT_EQ(c.Joints[0].RelativeAngle, 0);
    EXPECT_EQ(c.Joints[1].RelativeAngle, 0);
    // Joint 1 to 90 degrees and distance 30 over 4 frames: a quarter each step, exact at the end.
    ASSERT_TRUE(c.StartTransition(1, 4, 90 * 0.017453292f, false, 30, false, 0, 0));
    c.Update(4000, 100, 100, 0, 0);
    EXPECT_NEAR(static_cast<float>(c.Joints[1].RelativeAngle) * kRad, 22.5f * 0.017453292f, 1e-3f);
    EXPECT_NEAR(c.Joints[1].Distance, 15.0f, 1e-4f);
    for (int i = 0; i < 3; ++i) c.Update(4000, 100, 100, 0, 0);
    EXPECT_FALSE(c.Joints[1].FkActive);
    EXPECT_NEAR(c.Joints[1].RelativeAngle, 16384, 1);
    EXPECT_EQ(c.Joints[1].Distance, 30.0f);
    c.Update(4000, 100, 100, 0, 0);  // holds the new pose
    EXPECT_NEAR(c.Joints[1].RelativeAngle, 16384, 1);
    // Joint 1 of 2 sits at the end of joint 0's segment, turned by the base angle 4000.
    EXPECT_NEAR(c.Joints[1].X, 100 - std::sin(4000 * kRad) * 10, 1e-3f);
    // Frames 0 lands at once; a relative transition adds to the pose.
    ASSERT_TRUE(c.StartTransition(0, 0, 10 * 0.017453292f, false, 5, true, 0, 0));
    c.Update(4000, 100, 100, 0, 0);
    EXPECT_FALSE(c.Joints[0].FkActive);
    EXPECT_EQ(c.Joints[0].Distance, 15.0f);
    EXPECT_FALSE(c.StartTransition(2, 4, 0, false, 0, false, 0, 0));
    // Follow-through: with factor 1 and damping 0.5 a turn of the owner leaves a lag that decays.
    ASSERT_TRUE(c.StartTransition(0, 0, c.Joints[0].AngleA, false, c.Joints[0].DistanceA, false, 1.0f, 0.5f));
    c.Update(4000, 100, 100, 0, 0);
    const int32_t rest = c.Joints[0].RelativeAngle;
    c.Update(5000, 100, 100, 0, 0);  // the owner turns by 1000 units
    const int32_t lagged = c.Joints[0].RelativeAngle;
    EXPECT_NEAR(lagged - rest, -1000, 2);
    c.Update(5000, 100, 100, 0, 0);
    EXPECT_NEAR(c.Joints[0].RelativeAngle - rest, -500, 2);
    // Damping above 1 is held at 1.
    ASSERT_TRUE(c.StartTransition(0, 0, 0, true, 0, true, 1.0f, 7.0f));
    EXPECT_EQ(c.Joints[0].FkDamping, 1.0f);
}

TEST(HnJoint, TrailFollowsTheOwnersPath) {
    JointFixture f;
    HN_OBJECT* o = f.Chain(JOINT_HOMING, {Joint(0, 0, 0, 0, 4), Joint(0, 0, 0, 0, 4)});
    HN_JOINT& c = *o->pJoints;
    EXPECT_EQ(c.HistoryLength, 9);
    // The first steps every joint sits on the owner.
    c.Update(7, 0, 0, 0, 0);
    EXPECT_EQ(c.Joints[1].X, 0.0f);
    EXPECT_EQ(c.Joints[1].AbsoluteAngle, 7);
    for (int s = 1; s <= 20; ++s) {
        c.Update(s, static_cast<float>(s * 10), 0, 0, 0);
        EXPECT_EQ(c.Joints[0].X, static_cast<float>(std::max(0, s - 4) * 10)) << s;
        EXPECT_EQ(c.Joints[1].X, static_cast<float>(std::max(0, s - 8) * 10)) << s;
        EXPECT_EQ(c.Joints[0].AbsoluteAngle, s > 4 ? s - 4 : 7);
    }
    EXPECT_EQ(c.BaseAngle, 20);  // every mode keeps the angle of the last update
    // A negative span counts as 0.
    HN_OBJECT* n = f.Chain(JOINT_HOMING, {Joint(0, 0, 0, 0, -5)});
    EXPECT_EQ(n->pJoints->HistoryLength, 1);
    n->pJoints->Update(0, 3, 4, 0, 0);
    EXPECT_EQ(n->pJoints->Joints[0].X, 3.0f);
}

// A template with the longest trails (256 joints of the longest span: 1 + 256 x 4096 entries, 12.6 MB a
// chain) spawned across a pool: the chains share one allowance of the world in spawn order; the chain
// that would pass it gets what is left, later ones none (their joints stay on the character); one log
// line; a freed chain gives its share back.
TEST(HnJoint, TrailHistoryOfAllChainsStaysWithinTheWorldsAllowance) {
    JointFixture f(16, 4);
    KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT | MF_ENABLE_JOINTS);
    t->Born.CONTROL = JOINT_HOMING;
    t->Born.Joints.assign(HN_JOINT::MAX_JOINTS, Joint(0, 0, 0, 0, INT32_MAX));
    constexpr int64_t kFull = 1 + int64_t(HN_JOINT::MAX_JOINTS) * HN_JOINT::MAX_SPAN;
    const HN_JOINT_BUDGET& budget = f.world->JointHistory;
    std::vector<std::string> lines;
    const plat::LogSink previous = plat::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
    std::vector<HN_OBJECT*> chars;
    for (int i = 0; i < 8; ++i) {
        chars.push_back(f.Spawn(t, static_cast<float>(i * 100), 0));
        ASSERT_NE(chars.back(), nullptr);
        ASSERT_NE(chars.back()->pJoints, nullptr);
    }
    plat::SetLogSink(previous);
    int64_t total = 0;
    for (const HN_OBJECT* c : chars) total += static_cast<int64_t>(c->pJoints->History.size());
    EXPECT_LE(total * static_cast<int64_t>(sizeof(HN_JOINT::HISTORY_ENTRY)), int64_t(32) << 20);
    EXPECT_EQ(budget.Reserved(), total);
    const int64_t expected[] = {kFull, kFull, budget.Limit() - 2 * kFull, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < chars.size(); ++i) EXPECT_EQ(chars[i]->pJoints->HistoryLength, expected[i]) << i;
    EXPECT_EQ(lines.size(), 1u);

    // The steps go on: chains without a trail keep every joint on the character, the cut one bunches its
    // later joints at the oldest entry it keeps.
    for (int step = 1; step <= 3; ++step)
        for (size_t i = 0; i < chars.size(); ++i)
            chars[i]->pJoints->Update(step, static_cast<float>(i * 100 + step), 0, 0, 0);
    EXPECT_EQ(chars[2]->pJoints->Joints.back().X, 201.0f);  // where the first step found it
    for (size_t i = 3; i < chars.size(); ++i) {
        EXPECT_EQ(chars[i]->pJoints->Joints.back().X, static_cast<float>(i * 100 + 3)) << i;
        EXPECT_EQ(chars[i]->pJoints->Joints.back().AbsoluteAngle, 3) << i;
    }

    f.world->FreeObject(chars[0]);
    EXPECT_EQ(budget.Reserved(), total - kFull);
    HN_OBJECT* again = f.Spawn(t, 0, 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pJoints->HistoryLength, kFull);
    f.world->FreeAll();
    EXPECT_EQ(budget.Reserved(), 0);
}

TEST(HnJoint, DelayAndLineHangBetweenTheOwnerAndItsParent) {
    JointFixture f;
    HN_OBJECT* parent = f.Spawn(f.templ, 0, 0);
    parent->World.angle = 123;
    HN_OBJECT* d = f.Chain(JOINT_DELAY, {Joint(0, 0, 0), Joint(0, 0, 0), Joint(0, 0, 0)});
    HN_JOINT& c = *d->pJoints;
    // Without a parent nothing moves.
    c.Update(0, 50, 50, 0, 0);
    EXPECT_EQ(c.Joints[0].X, 0.0f);
    EXPECT_FALSE(c.Initialised);
    d->ParentSerial = parent->Serial;
    c.Update(0, 40, 0, 0, 0);
    EXPECT_EQ(c.Joints[0].X, 40.0f);
    EXPECT_EQ(c.Joints[2].X, 0.0f);
    EXPECT_EQ(c.Joints[1].X, 20.0f);  // the mean of its neighbours (it started on the owner)
    EXPECT_EQ(c.Joints[2].AbsoluteAngle,
              static_cast<int32_t>((std::atan2(0.0f, 20.0f) - 1.5707964f) * 10430.378f));
    for (int i = 0; i < 3; ++i) c.Update(0, 80, 0, 0, 0);
    EXPECT_EQ(c.Joints[1].X, 40.0f);

    HN_OBJECT* l = f.Chain(JOINT_LINE, {Joint(0, 0, 0), Joint(0, 0, 0), Joint(0, 0, 0)});
    l->ParentSerial = parent->Serial;
    l->pJoints->Update(0, 60, 30, 0, 0);
    EXPECT_EQ(l->pJoints->Joints[0].X, 0.0f);
    EXPECT_EQ(l->pJoints->Joints[1].X, 30.0f);
    EXPECT_EQ(l->pJoints->Joints[1].Y, 15.0f);
    EXPECT_EQ(l->pJoints->Joints[2].X, 60.0f);
    // The parent is gone: the joints stay where they were.
    l->ParentSerial = 99999;
    l->pJoints->Update(0, 500, 500, 0, 0);
    EXPECT_EQ(l->pJoints->Joints[2].X, 60.0f);
}

TEST(HnJoint, DegenerateChainsNeverProduceNaN) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        int32_t mode;
        std::vector<KT_OBJECT_JOINT> joints;
        float px, py, tx, ty;
        int32_t angle;
    } cases[] = {
        {JOINT_IK, {Joint(0, 0, 0), Joint(0, 0, 0)}, 100, 100, 100, 100, 0},  // no length, target on it
        {JOINT_IK, {Joint(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX)}, 0, 0, 5, 5, INT32_MAX},
        {JOINT_IK, {Joint(-180, 180, 10, 100)}, 0, 0, nan, 5, 0},
        {JOINT_IK, {Joint(-180, 180, 10, 100), Joint(-180, 180, 10, 100)}, 0, 0, inf, -inf, 0},
        {JOINT_FK, {Joint(INT32_MAX, INT32_MIN, INT32_MAX, 0, 0, INT32_MIN)}, 0, 0, 0, 0, INT32_MIN},
        {JOINT_FK, {Joint(0, 0, 0)}, 1e38f, -1e38f, 0, 0, 0},
        {JOINT_HOMING, {Joint(0, 0, 0, 0, INT32_MAX), Joint(0, 0, 0, 0, INT32_MAX)}, 1, 1, 0, 0, 0},
        {JOINT_DELAY, {Joint(0, 0, 0)}, 5, 5, 0, 0, 0},
        {JOINT_DELAY, {Joint(0, 0, 0), Joint(0, 0, 0)}, 0, 0, 0, 0, 0},  // owner on its parent
        {JOINT_LINE, {Joint(0, 0, 0)}, 0, 0, 0, 0, 0},
        {99, {Joint(0, 0, 0)}, 0, 0, 0, 0, 0},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        JointFixture f(40, 4);
        const auto& c = cases[k];
        HN_OBJECT* parent = f.Spawn(f.templ, 0, 0);
        HN_OBJECT* o = f.Chain(c.mode, c.joints);
        ASSERT_NE(o->pJoints, nullptr);
        o->ParentSerial = parent->Serial;
        HN_JOINT& chain = *o->pJoints;
        chain.StartTransition(0, 0, nan, false, inf, false, nan, nan);
        for (int i = 0; i < 30; ++i) chain.Update(c.angle, c.px, c.py, c.tx, c.ty);
        EXPECT_TRUE(Finite(chain)) << k;
        chain.StopTransitions();
        EXPECT_TRUE(std::isfinite(chain.Joints[0].AngleA)) << k;
    }
    EXPECT_EQ(HN_JOINT::MAX_SPAN, 4096);  // the trail of two INT32_MAX spans holds 1 + 2 x MAX_SPAN entries
}

TEST(HnJoint, SignalsReachTheEntitiesOfTheChain) {
    JointFixture f;
    KT_OBJECT* entity = f.Template(MF_NO_SELF_DESTRUCT);
    HN_OBJECT* o = f.Chain(JOINT_IK, {Joint(0, 0, 5), Joint(0, 0, 5), Joint(0, 0, 5)}, entity);
    o->Script.pObject = o;
    o->Script.pWorld = f.world.get();
    f.world->FreeObject(f.world->FindBySerial(o->pJoints->Joints[1].EntitySerial));
    // Send sig.: target 3, signal 2, value 9, replace.
    f.Enter(CmdCtrlSendSig, CmdFixture::Cell(3, 8, {{0, 3}, {2, 2}, {3, 9}, {4, 0}}), o);
    for (size_t i : {size_t{0}, size_t{2}}) {
        HN_OBJECT* e = f.world->FindBySerial(o->pJoints->Joints[i].EntitySerial);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Signals[2].Received, 1);
        EXPECT_EQ(e->Signals[2].Value, 9);
    }
    EXPECT_EQ(o->Signals[2].Received, 0);
}

TEST(HnJoint, JointFkCommandStartsAndWaitsAndStopHoldsThePose) {
    JointFixture f;
    HN_OBJECT* o = f.Chain(JOINT_FK, {Joint(0, 0, 10), Joint(0, 0, 10), Joint(0, 0, 10)});
    HN_JOINT& c = *o->pJoints;
    // Joint 1 to 90 degrees relative, distance 20 absolute, over 4 frames; factors 50 and 20 percent.
    const auto cell = CmdFixture::Cell(
        4, 10,
        {{0, Halves(1, 4)}, {1, Halves(90, 1)}, {2, Halves(20, 0)}, {3, Halves(50, 20)}, {4, Halves(70, 0)}},
        WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdMoveJointFk, cell, o), SCRIPT_STAY);
    EXPECT_TRUE(c.Joints[1].FkActive);
    EXPECT_NEAR(c.Joints[1].AngleB, 90 * 3.14159265f / 180, 1e-5f);
    EXPECT_EQ(c.Joints[1].DistanceB, 20.0f);
    EXPECT_EQ(c.Joints[0].FkFollow, 0.0f);
    EXPECT_FLOAT_EQ(c.Joints[1].FkFollow, 0.5f);
    EXPECT_FLOAT_EQ(c.Joints[2].FkDamping, 0.2f);
    c.Update(0, 100, 100, 0, 0);
    c.Update(0, 100, 100, 0, 0);
    EXPECT_EQ(f.Run(CmdMoveJointFk, cell, o), SCRIPT_STAY);
    // Stop with PARAM009: the joint keeps the half-way pose it reached.
    const int32_t reached = c.Joints[1].RelativeAngle;
    f.Enter(CmdMoveStop, CmdFixture::Cell(4, 7, {{9, 1}}), o);
    EXPECT_EQ(f.Run(CmdMoveJointFk, cell, o), SCRIPT_NEXT);
    c.Update(0, 100, 100, 0, 0);
    EXPECT_NEAR(c.Joints[1].RelativeAngle, reached, 1);
    EXPECT_EQ(c.Joints[1].Distance, 15.0f);
    // No such joint: done at once; without a chain too.
    EXPECT_EQ(f.Enter(CmdMoveJointFk, CmdFixture::Cell(4, 10, {{0, Halves(3, 4)}}, WAIT_COMPLETED), o),
              SCRIPT_NEXT);
    EXPECT_EQ(f.Enter(CmdMoveJointFk, CmdFixture::Cell(4, 10, {{0, Halves(0, 4)}}, WAIT_COMPLETED)),
              SCRIPT_NEXT);
}
