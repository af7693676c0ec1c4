// Player options: spawned at the respawn, following the ship's trail (also through a lost ship and a
// new stage), switching and turning placements, the direction modes, the ship's angle and scale, and
// options added and removed.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "runtime/player/hn_player_fixture.h"
#include "runtime/runtime_test_util.h"

namespace {

using tess::test::PlayerPartsFixture;

using tess::test::kDown;
using tess::test::kLeft;
using tess::test::kRight;
using tess::test::kUp;
constexpr int32_t kHeld = 0, kSwitching = 1, kTracking = 2, kRotation = 3;

TEST(HnOption, HeldOptionsFollowTheTrailThroughALostShipAndANewStage) {
    PlayerPartsFixture f;
    f.record->MAXOPTION = 2;
    f.record->INITOPTION = 1;
    KT_PLAYER_OPTION& o = f.Option(0, kHeld, -24, 8);
    o.MOVEDELAY = 2;
    o.PARAM_A = 5;
    o.PARAM_B = 6;
    f.Option(1, kHeld, 24, 8);
    HN_PLAYER* p = f.Start(100, 200);
    ASSERT_NE(p, nullptr);
    HN_OBJECT* option = p->Options[0].Character;
    ASSERT_NE(option, nullptr);
    ASSERT_NE(p->Options[1].Character, nullptr);
    EXPECT_EQ(option->pPlayer, p);
    EXPECT_EQ(option->ParamA, 5);
    EXPECT_EQ(option->ParamB, 6);
    EXPECT_FALSE(option->HasState(ST_INACTIVE));
    EXPECT_TRUE(p->Options[1].Character->HasState(ST_INACTIVE));
    EXPECT_FLOAT_EQ(option->Local.x, 192.0f);  // spawned on the ship, before it was placed
    EXPECT_FLOAT_EQ(p->Options[0].Offset[0], -24.0f);

    // Two recorded positions behind the ship; until then off the field.
    const float xs[] = {100, 110, 120, 130};
    for (int i = 0; i < 4; ++i) {
        p->Ship->Local.x = xs[i];
        f.Step();
        if (i < 2) {
            EXPECT_FLOAT_EQ(option->Local.x, -9999.0f - 24) << i;
        } else {
            EXPECT_FLOAT_EQ(option->Local.x, xs[i - 2] - 24) << i;
            EXPECT_FLOAT_EQ(option->Local.y, 208.0f);
        }
    }

    // Through whole world steps: the option has been seen, then the lost ship sends it off the field,
    // and it comes back instead of being destroyed for being off screen.
    const int32_t serial = option->Serial;
    for (int i = 0; i < 5; ++i) f.world->Tick();
    EXPECT_TRUE(option->HasState(ST_WAS_ON_SCREEN));
    p->OnShipLost();
    for (int i = 0; i < 2; ++i) {
        f.world->Tick();
        EXPECT_FALSE(option->HasState(ST_ON_SCREEN));
    }
    for (int i = 0; i < 3; ++i) f.world->Tick();
    ASSERT_EQ(f.world->FindBySerial(serial), option);
    EXPECT_TRUE(option->HasState(ST_ON_SCREEN));
    EXPECT_FLOAT_EQ(option->Local.x, p->Ship->Local.x - 24);

    // A new stage: the old option goes with the old stage and a new one is made.
    f.world->EndStage();
    EXPECT_EQ(p->Options[0].Character, nullptr);
    f.world->StartStage(f.stage, 0);
    ASSERT_NE(p->Options[0].Character, nullptr);
    EXPECT_FALSE(p->Options[0].Character->HasState(ST_WAS_ON_SCREEN));
    EXPECT_TRUE(p->Options[1].Character->HasState(ST_INACTIVE));
}

TEST(HnOption, SwitchingOptionsCloseInByTraceDelay) {
    struct Case {
        int32_t traceDelay;
        float first, second;  // x after the switch press and one step later
    };
    const Case cases[] = {
        {4, 110.0f, 117.5f}, {1, 140.0f, 140.0f}, {0, 140.0f, 140.0f}, {-3, 140.0f, 140.0f}};
    for (const Case& c : cases) {
        PlayerPartsFixture f;
        f.record->MAXOPTION = 1;
        f.record->INITOPTION = 1;
        KT_PLAYER_OPTION& o = f.Option(0, kSwitching, 0, 0);
        o.TRACEDELAY = c.traceDelay;
        o.Placement[1] = {40, -40, 0, 0};
        o.DerivePlacements();
        HN_PLAYER* p = f.Start(100, 200);
        ASSERT_NE(p, nullptr);
        const HN_OBJECT* option = p->Options[0].Character;
        ASSERT_NE(option, nullptr);
        f.Step();
        EXPECT_FLOAT_EQ(option->Local.x, 100.0f);
        f.Step(PlayerPartsFixture::Button(8));
        EXPECT_EQ(p->Options[0].Placement, 1);
        EXPECT_FLOAT_EQ(option->Local.x, c.first) << c.traceDelay;
        f.Step(PlayerPartsFixture::Button(8));  // still held: no second switch
        EXPECT_FLOAT_EQ(option->Local.x, c.second) << c.traceDelay;
        EXPECT_LE(option->Local.x, 140.0f);
    }
}

TEST(HnOption, SwitchingWalksTheSwitchableCountBothWaysAndPressBHoldsPlacementOne) {
    struct Case {
        int32_t switchNum;
        bool pressB;
        std::vector<int32_t> buttons;  // pressed one per step, each released in between
        std::vector<int32_t> placements;
    };
    const Case cases[] = {
        {2, false, {8, 8, 8, 14}, {1, 0, 1, 0}},
        {4, false, {14, 14, 8}, {3, 2, 3}},
        {9, false, {8, 8, 8, 8}, {1, 2, 3, 0}},  // at most the four stored placements
        {0, false, {8, 14}, {0, 0}},             // at least one
        {-5, false, {8}, {0}},
        {3, true, {8, 0, 8}, {1, 0, 1}},  // held, released, held
    };
    for (const Case& c : cases) {
        PlayerPartsFixture f;
        f.record->MAXOPTION = 1;
        f.record->INITOPTION = 1;
        KT_PLAYER_OPTION& o = f.Option(0, kSwitching, 0, 0);
        o.SWITCHNUM = c.switchNum;
        o.PRESSB = c.pressB;
        o.PARAMB = true;
        for (int32_t k = 0; k < 4; ++k) o.Placement[static_cast<size_t>(k)] = {10 * k, 0, 0, 0};
        o.DerivePlacements();
        HN_PLAYER* p = f.Start(100, 200);
        ASSERT_NE(p, nullptr);
        for (size_t i = 0; i < c.buttons.size(); ++i) {
            f.Step(c.buttons[i] != 0 ? PlayerPartsFixture::Button(c.buttons[i]) : 0u);
            EXPECT_EQ(p->Options[0].Placement, c.placements[i]) << c.switchNum << " step " << i;
            EXPECT_EQ(p->Options[0].Character->ParamB, c.placements[i]);
            EXPECT_FLOAT_EQ(p->Options[0].Character->Local.x,
                            100.0f + 10.0f * static_cast<float>(c.placements[i]));
            if (!c.pressB) f.Step();  // release
        }
    }
}

TEST(HnOption, RotationTurnsThePlacementAroundTheShip) {
    PlayerPartsFixture f;
    f.record->MAXOPTION = 2;
    f.record->INITOPTION = 2;
    KT_PLAYER_OPTION& a = f.Option(0, kRotation, 0, 20);
    a.Placement[0].SPD = 18000;  // half a turn per step
    a.DerivePlacements();
    KT_PLAYER_OPTION& b = f.Option(1, kRotation, 20, 0);
    b.Placement[0].SPD = INT32_MAX;  // far beyond a turn per step: stays within one turn
    b.AUTOROLL = true;
    b.DerivePlacements();
    HN_PLAYER* p = f.Start(100, 200);
    ASSERT_NE(p, nullptr);
    const HN_PLAYER_OPTION& sa = p->Options[0];
    const HN_PLAYER_OPTION& sb = p->Options[1];
    EXPECT_EQ(sa.Spin, 0);
    EXPECT_FLOAT_EQ(sa.Radius, 20.0f);
    EXPECT_NEAR(sb.Spin, 49152, 1);
    f.Step();
    EXPECT_NEAR(sa.Character->Local.x, 100.0f, 1e-4);
    EXPECT_NEAR(sa.Character->Local.y, 220.0f, 1e-4);
    f.Step(PlayerPartsFixture::Button(8));
    EXPECT_EQ(sa.Spin, 32768);
    EXPECT_NEAR(sa.Character->Local.y, 180.0f, 1e-3);
    f.Step(PlayerPartsFixture::Button(8) | PlayerPartsFixture::Button(14));  // both: no turn
    EXPECT_EQ(sa.Spin, 32768);
    f.Step(PlayerPartsFixture::Button(14));
    EXPECT_EQ(sa.Spin, 0);
    const int32_t k = static_cast<int32_t>((int64_t{INT32_MAX} * 65536 / 36000) & 0xFFFF);
    int32_t spin = sb.Spin;
    for (int i = 0; i < 20; ++i) {
        f.Step(i % 2 == 0 ? PlayerPartsFixture::Button(14) : 0u);
        if (i % 2 != 0) spin = (spin + k) & 0xFFFF;  // auto-roll, undone while button 14 is held
        ASSERT_EQ(sb.Spin, spin) << i;
        ASSERT_GE(sb.Spin, 0);
        ASSERT_LT(sb.Spin, 65536);
        const float r = std::hypot(sb.Character->Local.x - 100.0f, sb.Character->Local.y - 200.0f);
        EXPECT_NEAR(r, 20.0f, 1e-3);
    }
}

TEST(HnOption, TrackingOptionsStayOnTheShipsPathWhileItStands) {
    PlayerPartsFixture f;
    f.record->MAXOPTION = 1;
    f.record->INITOPTION = 1;
    f.Option(0, kTracking, 50, 50).MOVEDELAY = 10;
    HN_PLAYER* p = f.Start(100, 200);
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 12; ++i) f.Step(kRight);  // 2 pixels a step
    EXPECT_FLOAT_EQ(p->Ship->Local.x, 124.0f);
    for (int i = 0; i < 5; ++i) {
        f.Step();
        EXPECT_FLOAT_EQ(p->Options[0].Character->Local.x, 104.0f);  // ten moves ago
        EXPECT_FLOAT_EQ(p->Options[0].Character->Local.y, 200.0f);
    }
}

TEST(HnOption, DirectionModesTurnTowardTheirTargetAndSettle) {
    struct Case {
        int32_t dir;
        int32_t from;
        uint32_t held;
        std::vector<int32_t> angles;
    };
    const Case cases[] = {
        {1, 0, kUp, {0, 0}},  // moving up: the movement direction plus a half turn is 0
        {1, 0, kLeft, {61440, 57344, 53248, 49152, 49152}},
        {2, 0, kLeft, {4096, 8192, 12288, 16384, 16384}},
        {2, 1000, kDown, {0, 0}},                   // within one step: arrives, no swing past
        {2, 63000, kDown, {0, 0}},                  // the short way over 65535
        {1, 70000, kUp, {368, 0}},                  // an angle set outside one turn comes back in
        {2, 16384 + 32768, kLeft, {45056, 40960}},  // opposite: turns (one way), never stalls
    };
    for (const Case& c : cases) {
        PlayerPartsFixture f;
        f.record->MAXOPTION = 1;
        f.record->INITOPTION = 1;
        f.Option(0, kHeld, 0, 0).DIR = c.dir;
        HN_PLAYER* p = f.Start(100, 200);
        ASSERT_NE(p, nullptr);
        HN_OBJECT* option = p->Options[0].Character;
        option->Local.angle = c.from;
        for (size_t i = 0; i < c.angles.size(); ++i) {
            f.Step(c.held);
            EXPECT_EQ(option->Local.angle, c.angles[i]) << c.dir << " from " << c.from << " step " << i;
        }
    }
}

TEST(HnOption, FixedAndAwayDirectionsAndTheShipsAngleAndScale) {
    PlayerPartsFixture f;
    f.record->MAXOPTION = 2;
    f.record->INITOPTION = 2;
    KT_PLAYER_OPTION& fixed = f.Option(0, kHeld, 0, -20);
    fixed.Placement[0].ANG = 45;
    fixed.ADJUSTPOS = true;
    fixed.ADJUSTANG = true;
    fixed.DerivePlacements();
    f.Option(1, kHeld, 30, 0).DIR = 3;
    HN_PLAYER* p = f.Start(100, 200);
    ASSERT_NE(p, nullptr);
    f.Step();
    const HN_OBJECT* a = p->Options[0].Character;
    const HN_OBJECT* b = p->Options[1].Character;
    EXPECT_NEAR(a->Local.angle, 8192, 1);
    EXPECT_FLOAT_EQ(a->Local.y, 180.0f);
    // Facing away: on the ship's right it turns a quarter (its shots leave to the right).
    EXPECT_NEAR(b->Local.angle % 65536, 16384, 1);

    // The ship turned a quarter and doubled: the offset turns and doubles with it, the option takes the
    // ship's scale as its own, step after step without compounding.
    p->Ship->World.angle = 16384;
    p->Ship->World.scale = 131072;
    for (int i = 0; i < 3; ++i) {
        f.Step();
        EXPECT_NEAR(a->Local.x, 140.0f, 1e-3);
        EXPECT_NEAR(a->Local.y, 200.0f, 1e-3);
        EXPECT_EQ(a->Local.scale, 131072);
        EXPECT_NEAR(a->Local.angle, 8192 + 16384, 1);
    }
    // An angle of many turns keeps its precision.
    p->Ship->World.angle = 16384 + 65536 * 30000;
    f.Step();
    EXPECT_NEAR(a->Local.x, 140.0f, 1e-3);
}

TEST(HnOption, ItemsAddAndRemoveOptionsAboveTheInitialOnes) {
    struct Case {
        int32_t amount;
        std::vector<bool> active;  // slots 0..3 after the item, from slots 0, 1 and 2 active
    };
    const Case cases[] = {
        {1, {true, true, true, true}},
        {0, {true, true, true, false}},
        {-1, {true, true, false, false}},
        {-5, {true, true, false, false}},  // the first INITOPTION slots stay
        {INT32_MIN, {true, true, false, false}},
        {INT32_MAX, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        PlayerPartsFixture f;
        f.record->MAXOPTION = 4;
        f.record->INITOPTION = 2;
        for (int32_t i = 0; i < 4; ++i) f.Option(i, kHeld, 10 * i, 0);
        HN_PLAYER* p = f.Start(100, 200);
        ASSERT_NE(p, nullptr);
        p->AddOptions(1);
        EXPECT_EQ(p->ActiveOptionCount(), 3);
        HN_ITEM_EFFECTS item;
        item.Enabled[ITEM_OPTIONS] = true;
        item.Param[ITEM_OPTIONS] = c.amount;
        p->ApplyItem(item, 0, true);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(p->Options[i].Active, c.active[i]) << c.amount << " slot " << i;
            EXPECT_EQ(p->Options[i].Character->HasState(ST_INACTIVE), !c.active[i]);
        }
    }
}

TEST(HnOption, OptionsPickedUpFireWithTheShip) {
    PlayerPartsFixture f;
    f.record->MAXOPTION = 1;
    f.record->INITOPTION = 0;
    f.record->PATTERN.fill(1);
    f.Option(0, kHeld, -24, 0).COMMON = true;
    KT_OBJECT* shot = f.Template(0, 1, 6);
    KT_PLAYER_BULLET b;
    b.OBJGUID = tess::test::RefTo(shot);
    b.SPEEDY = -1000;
    KT_PLAYER_WEAPON w;
    w.KIND = KT_PLAYER_WEAPON::KIND_MAIN;
    w.Bullets = {b};
    f.record->Weapons = {w};
    f.itemTemplate->ITEM_ENABLED[ITEM_OPTIONS] = true;
    f.itemTemplate->ITEM_PARAM[ITEM_OPTIONS] = 1;
    HN_PLAYER* p = f.Start(100, 300);
    ASSERT_NE(p, nullptr);
    f.Spawn(f.itemTemplate, 100, 300);
    f.world->Tick();
    EXPECT_EQ(p->ActiveOptionCount(), 1);
    f.device->Hold = 0x1;  // the main weapon
    f.world->Tick();
    f.world->Tick();
    ASSERT_EQ(p->Options[0].Shots[0].Count, 1);
    EXPECT_EQ(p->Shots[0].Count, 1);
    EXPECT_NEAR(p->Options[0].Shots[0][0]->Local.x, p->Ship->Local.x - 24, 1e-3);
}

}  // namespace
