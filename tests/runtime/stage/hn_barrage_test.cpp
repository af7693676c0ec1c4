// Barrage emitters: volley sizes and spreads, fixed and aimed shots, the owner's turn and scale, interval
// timing, the on-screen test with its edges, life and finish, release and owner removal through the
// world, full pools and hostile pattern values, the order of the random draws, and the bullet-pattern
// test run.
#include "runtime/stage/hn_barrage.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "audio/kt_se.h"
#include "data/mt19937.h"
#include "project/kt_danmak.h"
#include "project/kt_sound.h"
#include "runtime/runtime_test_util.h"

using tess::test::RuntimeFixture;

namespace {

struct FakeShip : HN_PLAYER_VIEW {
    HN_OBJECT* ship = nullptr;
    HN_OBJECT* FirstShip() override { return ship; }
    int32_t PlayerOfShip(const HN_OBJECT*) override { return -1; }
    int32_t StepsSinceAttack() override { return 0; }
    bool IsHorizontal(const HN_PLAYER*) override { return false; }
};

KT_RANGE Fixed(int32_t v) {
    return KT_RANGE{0, v, v};
}

struct BarrageFixture : RuntimeFixture {
    KT_DANMAK* pattern = nullptr;
    KT_OBJECT* bullet = nullptr;
    KT_OBJECT* hostTemplate = nullptr;
    HN_OBJECT* host = nullptr;

    explicit BarrageFixture(int32_t maxNormal = 200) : RuntimeFixture(maxNormal, 4) {
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
        world->SubState = 1;
        pattern = static_cast<KT_DANMAK*>(project->NewRecord(KT_KIND_DANMAK));
        // No random draws unless a test asks for them: every range fixed.
        pattern->OFFSETX = pattern->OFFSETY = Fixed(0);
        pattern->SPEED = Fixed(200);
        pattern->ANGLE = Fixed(0);
        pattern->INTERVAL = Fixed(10);
        pattern->SHOOTNUM = Fixed(1);
        pattern->TARGETMODE = 2;
        pattern->LIFEFRAME = 60;
        bullet = Template(MF_NO_SELF_DESTRUCT);
        hostTemplate = Template(MF_NO_SELF_DESTRUCT);
        host = Spawn(hostTemplate, 100, 200);
        host->World = host->Local;  // scale 1 and plain colours, as the update would make them
    }

    HN_BARRAGE* Add() { return world->AddBarrage(pattern, bullet, host); }

    // Steps the emitter alone and returns the bullets it spawned in that step (in spawn order).
    std::vector<HN_OBJECT*> StepCollect(HN_BARRAGE& b) {
        const int32_t before = world->Objects.Count;
        b.Step();
        std::vector<HN_OBJECT*> made;
        for (int32_t i = before; i < world->Objects.Count; ++i) made.push_back(world->Objects[i]);
        return made;
    }
};

// The angle of a velocity in the system's convention (0 down, a quarter turn left), in angle units.
int32_t Heading(const HN_OBJECT& o) {
    return HnDirection(o.Local.vx, o.Local.vy);
}

}  // namespace

// ---- Creation ----

TEST(HnBarrage, AddBarrageMakesAZeroEmitterAndCountsItOnTheOwner) {
    BarrageFixture f;
    EXPECT_EQ(f.world->AddBarrage(f.pattern, f.bullet, nullptr), nullptr);
    EXPECT_EQ(f.world->AddBarrage(nullptr, f.bullet, f.host), nullptr);
    EXPECT_EQ(f.world->Barrages.Count, 0);
    EXPECT_EQ(f.host->BarrageCount, 0);

    HN_BARRAGE* b = f.Add();
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->Released || b->Finished || b->AimTaken || b->FireOffScreen);
    EXPECT_EQ(b->Age, 0);
    EXPECT_EQ(b->Countdown, 0);
    EXPECT_EQ(b->Aim, 0.0f);
    EXPECT_EQ(b->FireSound, nullptr);
    EXPECT_EQ(b->Pattern, f.pattern);
    EXPECT_EQ(b->Bullet, f.bullet);
    EXPECT_EQ(b->Owner, f.host);
    EXPECT_EQ(b->World, f.world.get());
    HN_BARRAGE* second = f.Add();
    EXPECT_EQ(f.host->BarrageCount, 2);
    ASSERT_EQ(f.world->Barrages.Count, 2);
    EXPECT_EQ(f.world->Barrages[0], b);
    EXPECT_EQ(f.world->Barrages[1], second);
}

// ---- Volleys ----

TEST(HnBarrage, VolleySpreadsPositionAngleAndSpeedPerBullet) {
    BarrageFixture f;
    f.pattern->SHOOTNUM = Fixed(3);
    f.pattern->OFFSETX = Fixed(5);
    f.pattern->ADDPOSX = 10;
    f.pattern->ADDPOSY = -2;
    f.pattern->ADDANGLE = 90;
    f.pattern->ADDSPEED = 100;
    HN_BARRAGE* b = f.Add();
    b->OffsetY = 20;
    b->ParamA = 7;
    b->ParamB = -9;
    const auto made = f.StepCollect(*b);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(b->LastVolley, 3);
    // Speed 2, 3, 4 px/step heading down, left, up (90 degrees more per bullet).
    const float vx[] = {0, -3, 0}, vy[] = {2, 0, -4};
    const int32_t dir[] = {0, 16384, 32768};
    for (int j = 0; j < 3; ++j) {
        const HN_OBJECT& o = *made[j];
        EXPECT_FLOAT_EQ(o.Local.x, 100.0f + 5 + static_cast<float>(10 * j)) << j;
        EXPECT_FLOAT_EQ(o.Local.y, 200.0f + 20 - static_cast<float>(2 * j)) << j;
        EXPECT_NEAR(o.Local.vx, vx[j], 1e-5) << j;
        EXPECT_NEAR(o.Local.vy, vy[j], 1e-5) << j;
        EXPECT_NEAR(o.MoveDirection, dir[j], 1) << j;
        EXPECT_EQ(o.pTemplate, f.bullet);
        EXPECT_EQ(o.ParamA, 7);
        EXPECT_EQ(o.ParamB, -9);
        EXPECT_EQ(o.World.x, o.Local.x);
        EXPECT_EQ(o.World.vy, o.Local.vy);
        EXPECT_EQ(o.World.scale, 65536);
        EXPECT_EQ(o.World.color.a, 1.0f);
    }
}

TEST(HnBarrage, OffsetTurnsAndScalesWithTheOwner) {
    BarrageFixture f;
    f.pattern->OFFSETX = Fixed(4);
    f.host->World.angle = 16384;   // a quarter turn
    f.host->World.scale = 131072;  // 2.0
    HN_BARRAGE* b = f.Add();
    b->OffsetX = 6;  // 4 + 6 = 10 along the owner's x axis, turned onto its y axis and doubled
    const auto made = f.StepCollect(*b);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_NEAR(made[0]->Local.x, 100.0f, 1e-4);
    EXPECT_NEAR(made[0]->Local.y, 220.0f, 1e-4);
}

TEST(HnBarrage, FixedAimModesUseMovementAngleOrNothing) {
    struct Case {
        int32_t mode;
        int32_t expectedHeading;
    };
    // Owner moving left (16384), turned up (32768); TARGETANGLE 0, ANGLE 0.
    for (const Case c : {Case{1, 16384}, Case{2, 0}, Case{3, 32768}, Case{7, 0}}) {
        BarrageFixture f;
        f.pattern->TARGETMODE = c.mode;
        f.host->MoveDirection = 16384;
        f.host->World.angle = 32768;
        f.host->World.scale = 65536;
        HN_BARRAGE* b = f.Add();
        const auto made = f.StepCollect(*b);
        ASSERT_EQ(made.size(), 1u) << c.mode;
        EXPECT_NEAR(Heading(*made[0]), c.expectedHeading, 2) << c.mode;
        EXPECT_TRUE(b->AimTaken) << c.mode;  // also when the aim was kept
    }
}

TEST(HnBarrage, AimedShotsPointAtTheShipOrStraightDownWithout) {
    struct Case {
        float shipX, shipY;
        int32_t heading;
    };
    // Owner at (100, 200): ship below, left, right.
    for (const Case c : {Case{100, 400, 0}, Case{0, 200, 16384}, Case{200, 200, -16384}}) {
        BarrageFixture f;
        FakeShip players;
        HN_OBJECT* ship = f.Spawn(f.hostTemplate, c.shipX, c.shipY);
        players.ship = ship;
        f.world->PlayerView = &players;
        f.pattern->TARGETMODE = 0;
        const auto made = f.StepCollect(*f.Add());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_NEAR(made[0]->MoveDirection, c.heading, 1) << c.shipX << "," << c.shipY;
        EXPECT_NEAR(std::hypot(made[0]->Local.vx, made[0]->Local.vy), 2.0, 1e-5);
        f.world->PlayerView = nullptr;
    }
    {
        // No ship: the aim stays 0, so the shot goes straight down plus ANGLE (and TARGETANGLE).
        BarrageFixture f;
        f.pattern->TARGETMODE = 0;
        f.pattern->ANGLE = Fixed(30);
        f.pattern->TARGETANGLE = 60;
        const auto made = f.StepCollect(*f.Add());
        ASSERT_EQ(made.size(), 1u);
        EXPECT_NEAR(made[0]->MoveDirection, 16384, 1);  // 90 degrees: left
        EXPECT_NEAR(made[0]->Local.vx, -2.0f, 1e-5);
    }
}

TEST(HnBarrage, WithoutLockEachBulletAimsFromItsOwnPositionWithLockAllKeepTheFirstAim) {
    for (const bool lock : {false, true}) {
        BarrageFixture f;
        FakeShip players;
        HN_OBJECT* ship = f.Spawn(f.hostTemplate, 150, 400);
        players.ship = ship;
        f.world->PlayerView = &players;
        f.pattern->TARGETMODE = 0;
        f.pattern->LOCK = lock;
        f.pattern->SHOOTNUM = Fixed(2);
        f.pattern->ADDPOSX = 100;  // bullets at x 100 and 200
        f.pattern->INTERVAL = Fixed(1);
        HN_BARRAGE* b = f.Add();
        auto made = f.StepCollect(*b);
        ASSERT_EQ(made.size(), 2u);
        const HN_OBJECT& left = *made[0];
        const HN_OBJECT& right = *made[1];
        // Cross product of (ship - bullet) and velocity: 0 when the bullet heads for the ship.
        auto cross = [&](const HN_OBJECT& o) {
            return (ship->World.x - o.Local.x) * o.Local.vy - (ship->World.y - o.Local.y) * o.Local.vx;
        };
        EXPECT_NEAR(cross(left), 0.0f, 1e-3) << lock;
        if (lock) {
            EXPECT_FLOAT_EQ(right.Local.vx, left.Local.vx);  // the first bullet's aim
            EXPECT_NE(cross(right), 0.0f);
        } else {
            EXPECT_NEAR(cross(right), 0.0f, 1e-3);
            EXPECT_LT(right.Local.vx, 0.0f);  // converging on the ship between them
        }
        // The ship moves: the next volley follows it only without LOCK.
        ship->World.x = 100;
        ship->World.y = 200 + 300;
        made = f.StepCollect(*b);
        ASSERT_EQ(made.size(), 2u);
        if (lock)
            EXPECT_FLOAT_EQ(made[0]->Local.vx, left.Local.vx);
        else
            EXPECT_NEAR(made[0]->Local.vx, 0.0f, 1e-5);
        f.world->PlayerView = nullptr;
    }
}

TEST(HnBarrage, VolleyCountsBelowOneMakeNothingButReloadTheCountdown) {
    for (const int32_t count : {0, -5}) {
        BarrageFixture f;
        f.pattern->SHOOTNUM = Fixed(count);
        f.pattern->INTERVAL = Fixed(7);
        HN_BARRAGE* b = f.Add();
        EXPECT_TRUE(f.StepCollect(*b).empty());
        EXPECT_EQ(b->Countdown, 7);
        EXPECT_EQ(b->Age, 1);
    }
}

TEST(HnBarrage, FireSoundPlaysOncePerVolleyThatMadeABullet) {
    BarrageFixture f;
    auto* sound = static_cast<KT_SOUND*>(f.project->NewRecord(KT_KIND_SOUND));
    sound->pHandle = std::make_unique<KT_SE>();
    sound->VOLUME = 100;
    f.device->VolumeMaster = 100;
    f.device->VolumeSe = 100;
    f.pattern->INTERVAL = Fixed(1);
    HN_BARRAGE* b = f.Add();
    b->FireSound = sound;
    // Playing sets the player's volume; a marker shows whether it played.
    sound->pHandle->volume = -1;
    ASSERT_EQ(f.StepCollect(*b).size(), 1u);
    EXPECT_EQ(sound->pHandle->volume, 100);

    f.pattern->SHOOTNUM = Fixed(0);
    sound->pHandle->volume = -1;
    f.StepCollect(*b);
    EXPECT_EQ(sound->pHandle->volume, -1);

    f.pattern->SHOOTNUM = Fixed(1);
    b->Bullet = nullptr;  // no bullet template: no bullet, no sound
    f.StepCollect(*b);
    EXPECT_EQ(sound->pHandle->volume, -1);
    sound->pHandle.reset();
}

// ---- Timing and life ----

TEST(HnBarrage, IntervalDecidesWhichStepsFire) {
    struct Case {
        int32_t interval;
        std::vector<int> firing;  // 1-based steps
    };
    const Case cases[] = {
        {5, {1, 6, 11, 16}},
        {1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {-30, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {INT32_MAX, {1}},
    };
    for (const Case& c : cases) {
        BarrageFixture f;
        f.pattern->INTERVAL = Fixed(c.interval);
        f.pattern->LIFEFRAME = 20;
        HN_BARRAGE* b = f.Add();
        std::vector<int> firing;
        for (int step = 1; step <= 25; ++step) {
            const bool wasFinished = b->Finished;
            if (!f.StepCollect(*b).empty()) firing.push_back(step);
            EXPECT_EQ(b->Finished, step >= 20) << c.interval << " step " << step;
            if (wasFinished) {
                EXPECT_EQ(b->Age, 20);  // a finished emitter does not age
            }
        }
        EXPECT_EQ(firing, c.firing) << c.interval;
    }
}

TEST(HnBarrage, ShortAndEmptyLivesFireOnceAndFinishInTheFirstStep) {
    for (const int32_t life : {1, 0, -5}) {
        BarrageFixture f;
        f.pattern->LIFEFRAME = life;
        f.pattern->INTERVAL = Fixed(0);
        f.pattern->SPEED = KT_RANGE{1, 100, 300};  // time-dependent: t must stay a number
        HN_BARRAGE* b = f.Add();
        const auto made = f.StepCollect(*b);
        ASSERT_EQ(made.size(), 1u) << life;
        EXPECT_NEAR(made[0]->Local.vy, 1.0f, 1e-5) << life;  // t = 0: SPEED's MIN
        EXPECT_TRUE(b->Finished) << life;
        EXPECT_TRUE(b->Step());
        EXPECT_TRUE(f.StepCollect(*b).empty());
    }
}

TEST(HnBarrage, RangesFollowTheEmittersAgeOverItsLife) {
    BarrageFixture f;
    f.pattern->LIFEFRAME = 10;
    f.pattern->INTERVAL = Fixed(1);
    f.pattern->SPEED = KT_RANGE{1, 0, 1000};  // linear: 10 px/step at the end of life
    HN_BARRAGE* b = f.Add();
    for (int step = 0; step < 10; ++step) {
        const auto made = f.StepCollect(*b);
        ASSERT_EQ(made.size(), 1u);
        EXPECT_NEAR(made[0]->Local.vy, static_cast<float>(step) * 1.0f, 1e-4)
            << step;  // t = age / 10 before the step
    }
}

// ---- On-screen test ----

TEST(HnBarrage, EmittingPointMustLieInThePlayAreaWithRoomAbove) {
    struct Case {
        float x, y;
        bool fires;
    };
    // Play rectangle 0, 0, 384, 480; the point may be up to 64 pixels above it.
    const Case cases[] = {
        {0, 0, true},     {384, 480, true},  {192, -64, true},  {192, -65, false},
        {-1, 100, false}, {385, 100, false}, {192, 481, false}, {384.5f, 0, false},
    };
    for (const Case& c : cases) {
        BarrageFixture f;
        f.host->World.x = c.x;
        f.host->World.y = c.y;
        HN_BARRAGE* b = f.Add();
        EXPECT_EQ(f.StepCollect(*b).size(), c.fires ? 1u : 0u) << c.x << "," << c.y;
        EXPECT_EQ(b->Age, 1);
        // Firing off screen ignores the area.
        BarrageFixture g;
        g.host->World.x = c.x;
        g.host->World.y = c.y;
        HN_BARRAGE* o = g.Add();
        o->FireOffScreen = true;
        EXPECT_EQ(g.StepCollect(*o).size(), 1u);
    }
}

TEST(HnBarrage, ScrollOffsetMovesTheAreaAndTheBulletsStayInFieldCoordinates) {
    BarrageFixture f;
    f.world->ScrollOffsetX = 100;
    f.host->World.x = 450;  // 350 on screen
    HN_BARRAGE* b = f.Add();
    const auto made = f.StepCollect(*b);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FLOAT_EQ(made[0]->Local.x, 450.0f);
    f.host->World.x = 50;  // -50 on screen
    b->Countdown = 0;
    EXPECT_TRUE(f.StepCollect(*b).empty());
}

TEST(HnBarrage, OffScreenFreezesTheCountdownButNotTheAge) {
    BarrageFixture f;
    f.pattern->INTERVAL = Fixed(3);
    f.pattern->LIFEFRAME = 100;
    HN_BARRAGE* b = f.Add();
    EXPECT_EQ(f.StepCollect(*b).size(), 1u);
    EXPECT_TRUE(f.StepCollect(*b).empty());
    EXPECT_EQ(b->Countdown, 2);
    f.host->World.y = -500;
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(f.StepCollect(*b).empty());
    EXPECT_EQ(b->Countdown, 2);
    EXPECT_EQ(b->Age, 12);
    f.host->World.y = 200;
    EXPECT_TRUE(f.StepCollect(*b).empty());
    EXPECT_EQ(f.StepCollect(*b).size(), 1u);  // fires as soon as the frozen countdown runs out

    // An emitter that never sees the play area finishes without firing.
    BarrageFixture g;
    g.pattern->LIFEFRAME = 5;
    g.host->World.y = 1000;
    HN_BARRAGE* never = g.Add();
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(g.StepCollect(*never).empty());
    EXPECT_TRUE(never->Finished);
}

// ---- Through the world ----

TEST(HnBarrage, WorldStepKeepsFinishedEmittersUntilReleasedAndKeepsOrder) {
    BarrageFixture f;
    f.pattern->LIFEFRAME = 2;
    HN_BARRAGE* a = f.Add();
    HN_BARRAGE* b = f.Add();
    HN_BARRAGE* c = f.Add();
    f.world->Tick();
    f.world->Tick();
    EXPECT_TRUE(a->Finished && b->Finished && c->Finished);
    for (int i = 0; i < 3; ++i) f.world->Tick();
    ASSERT_EQ(f.world->Barrages.Count, 3);  // finished but still held: inert
    EXPECT_EQ(a->Age, 2);
    b->Released = true;
    f.world->Tick();
    ASSERT_EQ(f.world->Barrages.Count, 2);
    EXPECT_EQ(f.world->Barrages[0], a);
    EXPECT_EQ(f.world->Barrages[1], c);
    // Released while still firing: it lives on until it finishes.
    HN_BARRAGE* d = f.Add();
    d->Released = true;
    f.world->Tick();
    EXPECT_EQ(f.world->Barrages.Count, 3);
    f.world->Tick();
    EXPECT_EQ(f.world->Barrages.Count, 2);
}

TEST(HnBarrage, OwnersReleaseRemovesItsEmittersAndLeavesTheOthersInOrder) {
    BarrageFixture f;
    HN_OBJECT* other = f.Spawn(f.hostTemplate, 50, 50);
    HN_BARRAGE* mine1 = f.Add();
    HN_BARRAGE* theirs1 = f.world->AddBarrage(f.pattern, f.bullet, other);
    HN_BARRAGE* mine2 = f.Add();
    HN_BARRAGE* theirs2 = f.world->AddBarrage(f.pattern, f.bullet, other);
    (void)mine1;
    (void)mine2;
    f.world->TestBarrage = mine2;
    f.world->Kill(f.host);
    f.world->Tick();  // released at the start of the step
    ASSERT_EQ(f.world->Barrages.Count, 2);
    EXPECT_EQ(f.world->Barrages[0], theirs1);
    EXPECT_EQ(f.world->Barrages[1], theirs2);
    EXPECT_EQ(f.world->TestBarrage, nullptr);

    f.world->RemoveBarrages(nullptr);
    EXPECT_EQ(f.world->Barrages.Count, 2);
    f.world->RemoveBarrages(other);  // the script's Stop
    EXPECT_EQ(f.world->Barrages.Count, 0);
}

TEST(HnBarrage, EmitterWhoseOwnerVanishedUnnoticedFinishesAndIsDeleted) {
    BarrageFixture f;
    HN_BARRAGE* b = f.Add();
    f.host->BarrageCount = 0;  // the release will not remove it
    f.world->Kill(f.host);
    f.world->Tick();  // the host goes at the start of the step; the emitter notices in the same step
    EXPECT_EQ(f.world->Barrages.Count, 0);
    (void)b;
    // A character spawned afterwards is not taken for the old owner.
    BarrageFixture g;
    HN_BARRAGE* stale = g.Add();
    HN_OBJECT* oldHost = g.host;
    g.host->BarrageCount = 0;
    g.world->FreeObject(oldHost);
    HN_OBJECT* reused = g.Spawn(g.hostTemplate, 100, 200);
    (void)reused;
    EXPECT_TRUE(stale->Step());
    EXPECT_TRUE(stale->Released);
}

TEST(HnBarrage, StageEndDeletesEveryEmitter) {
    BarrageFixture f;
    f.Add();
    f.world->TestBarrage = f.Add();
    f.world->EndStage();
    EXPECT_EQ(f.world->Barrages.Count, 0);
    EXPECT_EQ(f.world->TestBarrage, nullptr);
}

// ---- Full pool and hostile values ----

TEST(HnBarrage, FullPoolEndsTheVolleyAndTheRestStays) {
    BarrageFixture f(10);  // the host takes one slot
    auto* sound = static_cast<KT_SOUND*>(f.project->NewRecord(KT_KIND_SOUND));
    sound->pHandle = std::make_unique<KT_SE>();
    f.pattern->SHOOTNUM = Fixed(50);
    f.pattern->INTERVAL = Fixed(4);
    HN_BARRAGE* b = f.Add();
    b->FireSound = sound;
    sound->pHandle->volume = -1;
    EXPECT_EQ(f.StepCollect(*b).size(), 9u);
    EXPECT_NE(sound->pHandle->volume, -1);  // at least one bullet: the sound plays
    EXPECT_EQ(b->Countdown, 4);
    EXPECT_EQ(f.world->Pool(0).Used(), 10);
    // Completely full: nothing, no sound, countdown reloaded as usual.
    b->Countdown = 0;
    sound->pHandle->volume = -1;
    EXPECT_TRUE(f.StepCollect(*b).empty());
    EXPECT_EQ(sound->pHandle->volume, -1);
    EXPECT_EQ(b->Countdown, 4);
    sound->pHandle.reset();
}

TEST(HnBarrage, HostilePatternValuesStayBoundedAndDefined) {
    BarrageFixture f(64);
    f.pattern->SHOOTNUM = KT_RANGE{1, INT32_MIN, INT32_MAX};  // a blend: up to 2^31, beyond int32
    f.pattern->INTERVAL = KT_RANGE{1, INT32_MAX, INT32_MAX};
    f.pattern->OFFSETX = KT_RANGE{0, INT32_MIN, INT32_MAX};  // full-width random range
    f.pattern->ANGLE = KT_RANGE{2, INT32_MIN, INT32_MAX};
    f.pattern->SPEED = KT_RANGE{0, INT32_MAX, INT32_MAX};
    f.pattern->ADDPOSX = INT32_MIN;
    f.pattern->ADDPOSY = INT32_MAX;
    f.pattern->ADDANGLE = INT32_MAX;
    f.pattern->ADDSPEED = INT32_MIN;
    f.pattern->TARGETANGLE = INT32_MAX;
    f.pattern->LIFEFRAME = INT32_MAX;
    f.host->World.scale = INT32_MAX;
    HN_BARRAGE* b = f.Add();
    b->FireOffScreen = true;
    b->OffsetX = 1e30f;
    b->Countdown = INT32_MIN;  // never decremented past the bottom
    b->Age = INT32_MAX - 1;
    for (int i = 0; i < 3; ++i) f.StepCollect(*b);
    EXPECT_EQ(f.world->Pool(0).Used(), 64);  // the pool capped the volley
    EXPECT_EQ(b->Age, INT32_MAX);
    EXPECT_TRUE(b->Finished);
    for (HN_OBJECT* o : f.world->Objects)
        if (o != nullptr && o != f.host) {
            EXPECT_FALSE(std::isnan(o->Local.vx));
        }
}

TEST(HnBarrage, RandomDrawsFollowTheFixedOrderOnTheGameGenerator) {
    BarrageFixture f;
    f.project->Random[0].Seed(12345);
    f.pattern->SHOOTNUM = KT_RANGE{0, 2, 3};
    f.pattern->OFFSETX = KT_RANGE{0, -10, 10};
    f.pattern->OFFSETY = KT_RANGE{0, 0, 5};
    f.pattern->ANGLE = KT_RANGE{0, -45, 45};
    f.pattern->SPEED = KT_RANGE{0, 100, 400};
    f.pattern->INTERVAL = KT_RANGE{0, 2, 6};
    HN_BARRAGE* b = f.Add();
    const auto made = f.StepCollect(*b);

    Mt19937 g;
    g.Seed(12345);
    const float t = 0;
    const int32_t n = static_cast<int32_t>(KT_RANGE::Evaluate(f.pattern->SHOOTNUM, g, t));
    ASSERT_EQ(static_cast<int32_t>(made.size()), n);
    for (int32_t j = 0; j < n; ++j) {
        const float x = KT_RANGE::Evaluate(f.pattern->OFFSETX, g, t);
        const float y = KT_RANGE::Evaluate(f.pattern->OFFSETY, g, t);
        const float angle = KT_RANGE::Evaluate(f.pattern->ANGLE, g, t);
        const float speed = KT_RANGE::Evaluate(f.pattern->SPEED, g, t);
        EXPECT_FLOAT_EQ(made[j]->Local.x, 100 + x) << j;
        EXPECT_FLOAT_EQ(made[j]->Local.y, 200 + y) << j;
        EXPECT_NEAR(made[j]->MoveDirection, static_cast<int32_t>(angle * 182.04445f), 1) << j;
        EXPECT_NEAR(std::hypot(made[j]->Local.vx, made[j]->Local.vy), speed * 0.01f, 1e-4) << j;
    }
    EXPECT_EQ(b->Countdown, static_cast<int32_t>(KT_RANGE::Evaluate(f.pattern->INTERVAL, g, t)));
    EXPECT_EQ(f.project->Random[0].Next(), g.Next());  // nothing else drew from it
}

// ---- Test run ----

TEST(HnBarrageTestRun, PatternTestRunFiresFromABareHostAndRestartsAfterAPause) {
    RuntimeFixture f(200, 4);
    HN_WORLD& w = *f.world;
    auto* pattern = static_cast<KT_DANMAK*>(f.project->NewRecord(KT_KIND_DANMAK));
    pattern->LIFEFRAME = 5;
    pattern->INTERVAL = Fixed(100);
    pattern->SHOOTNUM = Fixed(2);
    KT_OBJECT* tama = f.Template(MF_NO_SELF_DESTRUCT);
    f.project->DEBUGTAMA = KT_REF(tama->GUID);
    f.project->DEBUGTAMA.pRecord = tama;
    w.TestRecord = pattern;
    ASSERT_TRUE(w.BeginTestRun());
    EXPECT_EQ(w.Mode, MODE_TEST);
    EXPECT_EQ(w.SubState, 300);
    w.Tick();
    EXPECT_EQ(w.TestRun, 1);
    EXPECT_EQ(w.Stage, f.stage);
    EXPECT_EQ(w.SubState, 301);
    w.Tick();
    EXPECT_EQ(w.SubState, 302);
    ASSERT_NE(w.TestBarrage, nullptr);
    HN_BARRAGE* b = w.TestBarrage;
    EXPECT_EQ(b->OffsetX, 192.0f);
    EXPECT_EQ(b->OffsetY, 100.0f);
    EXPECT_EQ(b->Bullet, tama);
    EXPECT_EQ(b->Owner->pTemplate, nullptr);  // a bare host
    EXPECT_EQ(b->Owner->Local.scale, 65536);
    EXPECT_EQ(w.TestTimer, 120);
    // Fired in the step that made it (the world steps emitters after the modes).
    int bullets = 0;
    for (HN_OBJECT* o : w.Objects)
        if (o != nullptr && o->pTemplate == tama) ++bullets;
    EXPECT_EQ(bullets, 2);
    for (int i = 0; i < 4; ++i) w.Tick();
    EXPECT_TRUE(b->Finished);
    int steps = 0;
    while (b->Finished && steps < 500) {
        w.Tick();
        ++steps;
    }
    EXPECT_EQ(steps, 120);  // the pause, then the restart
    EXPECT_EQ(w.TestBarrage, b);
    EXPECT_EQ(b->Age, 1);  // restarted in the mode step, then stepped once
    EXPECT_EQ(w.Barrages.Count, 1);
}

TEST(HnBarrageTestRun, PatternTestRunMakesANewHostWhenItsHostIsGone) {
    RuntimeFixture f(200, 4);
    HN_WORLD& w = *f.world;
    auto* pattern = static_cast<KT_DANMAK*>(f.project->NewRecord(KT_KIND_DANMAK));
    w.TestRecord = pattern;
    ASSERT_TRUE(w.BeginTestRun());
    w.Tick();
    w.Tick();
    ASSERT_NE(w.TestBarrage, nullptr);
    HN_OBJECT* host = w.TestBarrage->Owner;
    EXPECT_EQ(w.TestBarrage->Bullet, nullptr);  // no DEBUGTAMA: fires nothing, harmlessly
    w.Kill(host);
    w.Tick();  // the host and its emitter go
    EXPECT_EQ(w.TestBarrage, nullptr);
    w.Tick();  // a new host and emitter
    ASSERT_NE(w.TestBarrage, nullptr);
    EXPECT_EQ(w.SubState, 302);
}
