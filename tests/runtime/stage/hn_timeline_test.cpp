// The stage timeline: time and position placements, quick spawns, formations with their delays, members
// leaving, script formations, and damaged cursors, counts and delays.
#include "runtime/stage/hn_timeline.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "project/kt_group.h"
#include "project/kt_script.h"
#include "runtime/runtime_test_util.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"

using tess::test::RuntimeFixture;

namespace {

template <typename T>
KT_REF Ref(T* record) {
    KT_REF r(record != nullptr ? record->GUID : 0);
    r.pRecord = record;
    return r;
}

struct TimelineFixture : RuntimeFixture {
    KT_OBJECT* enemy = nullptr;
    KT_OBJECT* item = nullptr;

    explicit TimelineFixture(int32_t maxNormal = 10) : RuntimeFixture(maxNormal) {
        enemy = Template();
        enemy->PARAM[8] = 3;  // X correction
        enemy->PARAM[9] = 5;  // Y correction
        item = Template();
    }

    KT_STAGE_PLACE& Place(int32_t time, KT_OBJECT* object, int32_t x, int32_t y) {
        auto p = std::make_unique<KT_STAGE_PLACE>();
        p->TIME = time;
        p->OBJECTGUID = Ref(object);
        p->POSX = x;
        p->POSY = y;
        stage->Events.push_back(std::move(p));
        return *stage->Events.back();
    }
    KT_STAGE_PLACE& PlaceAt(int32_t x, int32_t y, KT_OBJECT* object) {
        KT_STAGE_PLACE& p = Place(0, object, x, y);
        p.TYPE = 1;
        return p;
    }
    KT_GROUP* Group(const std::vector<int32_t>& delays, KT_OBJECT* member, bool syncBg = false) {
        auto* g = static_cast<KT_GROUP*>(project->NewRecord(KT_KIND_GROUP));
        for (size_t i = 0; i < delays.size(); ++i) {
            KT_GROUP_FORM m;
            m.OFFSETX = 10 * static_cast<int32_t>(i);
            m.OFFSETY = -7 * static_cast<int32_t>(i);
            m.DELAY = delays[i];
            m.OBJECTGUID = Ref(member);
            g->Members.push_back(m);
        }
        g->SYNCBG = syncBg;
        g->SCORE = 500;
        return g;
    }
    KT_STAGE_PLACE& PlaceGroup(int32_t time, KT_GROUP* group, int32_t x, int32_t y) {
        KT_STAGE_PLACE& p = Place(time, nullptr, x, y);
        p.MODE = 1;
        p.GROUPGUID = Ref(group);
        return p;
    }

    // Starts the stage; with `scroll` the first layer is the main layer and gets a controller at (x, y)
    // moving by (sx, sy) per step (the world owns it).
    HN_SCROLL* Start(int32_t frame = 0, bool scroll = false, float x = 0, float y = 0, float sx = 0,
                     float sy = 0) {
        stage->MAINPRIO = scroll ? 0 : -1;
        world->StartStage(stage, frame);
        if (!scroll) return nullptr;
        auto* s = new HN_SCROLL();
        s->X = x;
        s->Y = y;
        s->SpeedX = sx;
        s->SpeedY = sy;
        world->MainLayer->pScroll = s;
        return s;
    }
    // The timeline's share of one game step.
    void Step() {
        world->RunTimeline();
        world->SpawnQueued();
        if (HN_SCROLL* s = world->MainLayer ? world->MainLayer->pScroll : nullptr) {
            s->X -= s->SpeedX;
            s->Y -= s->SpeedY;
        }
        ++world->FrameCount;
    }
    std::vector<HN_OBJECT*> Live() const {
        std::vector<HN_OBJECT*> out;
        for (HN_OBJECT* o : world->Objects)
            if (o != nullptr) out.push_back(o);
        return out;
    }
    HN_OBJECT* Newest() const {
        auto all = Live();
        return all.empty() ? nullptr : all.back();
    }
};

}  // namespace

TEST(HnTimeline, TimePlacementsSpawnAtTheirFramesWithTheirPositions) {
    TimelineFixture f;
    KT_STAGE_PLACE& late = f.Place(5, f.enemy, 100, 0);
    KT_STAGE_PLACE& first = f.Place(0, f.enemy, 40, 999);
    first.PARAMA = 7;
    first.PARAMB = -9;
    first.ITEMGUID = Ref(f.item);
    late.PARAMA = 1;
    f.Start();
    f.Step();  // frame 0: TIME 0 fires in the very first step
    ASSERT_EQ(f.Live().size(), 1u);
    HN_OBJECT* a = f.Newest();
    EXPECT_EQ(a->pTemplate, f.enemy);
    EXPECT_FLOAT_EQ(a->Local.x, 3 + 40);  // correction + POSX - scroll x (0 without a controller)
    EXPECT_FLOAT_EQ(a->Local.y, 5 - 32);  // just above the field
    EXPECT_FLOAT_EQ(a->World.x, a->Local.x);
    EXPECT_FLOAT_EQ(a->World.y, a->Local.y);
    EXPECT_EQ(a->ParamA, 7);
    EXPECT_EQ(a->ParamB, -9);
    EXPECT_EQ(a->DestroyObject, f.item);
    EXPECT_EQ(f.world->TestSerial[0], a->Serial);
    EXPECT_TRUE(f.world->SpawnQueue.Empty());
    for (int i = 1; i < 5; ++i) f.Step();
    EXPECT_EQ(f.Live().size(), 1u);
    f.Step();  // frame 5
    ASSERT_EQ(f.Live().size(), 2u);
    EXPECT_EQ(f.Newest()->ParamA, 1);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 103);
    EXPECT_EQ(f.Newest()->DestroyObject, nullptr);
    EXPECT_EQ(f.stage->TimeCursor, 2);
}

TEST(HnTimeline, SpawnPositionByStageDirection) {
    struct Case {
        int32_t dir;
        bool absolute;
        float x, y;
    };
    // Controller at (50.7, 20.9): truncated to (50, 20); field width 384.
    const Case cases[] = {
        {KT_STAGE::DIR_VERTICAL, false, 3 + 100 - 50, 5 - 32},
        {KT_STAGE::DIR_HORIZONTAL, false, 3 + 384 + 32, 5 + 200 - 20},
        {KT_STAGE::DIR_VERTICAL, true, 3 + 100, 5 + 200},
        {7, false, 0, 0},  // another direction: the timeline leaves the position alone
    };
    for (const Case& c : cases) {
        TimelineFixture f;
        f.stage->STAGEDIR = c.dir;
        f.Place(0, f.enemy, 100, 200).Absolute = c.absolute;
        f.Start(0, true, 50.7f, 20.9f);
        // A position far off so that no position test interferes; this stage has only time placements.
        f.Step();
        ASSERT_EQ(f.Live().size(), 1u) << c.dir;
        EXPECT_FLOAT_EQ(f.Newest()->Local.x, c.x) << c.dir << c.absolute;
        EXPECT_FLOAT_EQ(f.Newest()->Local.y, c.y) << c.dir << c.absolute;
    }
}

TEST(HnTimeline, QuickPlacementsAreSkippedForGoodWhileQuickCharactersAreOnScreen) {
    TimelineFixture f;
    f.Place(0, f.enemy, 0, 0).QUICK = 1;  // the first pass ignores QUICK
    f.Place(2, f.enemy, 10, 0).QUICK = 1;
    f.Place(2, f.enemy, 20, 0).QUICK = 0;
    f.Start();
    f.world->QuickCount = 1;
    f.Step();
    EXPECT_EQ(f.Live().size(), 1u);
    f.Step();
    f.Step();  // frame 2: the QUICK 1 placement is dropped, the QUICK 0 one fires
    ASSERT_EQ(f.Live().size(), 2u);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 23);
    f.world->QuickCount = 0;
    for (int i = 0; i < 5; ++i) f.Step();
    EXPECT_EQ(f.Live().size(), 2u);  // skipped for good
    EXPECT_EQ(f.stage->TimeCursor, 3);
}

TEST(HnTimeline, PositionPlacementsFollowTheMainScroll) {
    TimelineFixture f;
    f.PlaceAt(60, 1100, f.enemy);  // already inside the view at the start
    f.PlaceAt(70, 900, f.enemy);
    f.PlaceAt(80, 100, f.enemy).QUICK = 1;
    // Vertical stage scrolling upward: y goes 1000, 999, ...
    f.Start(0, true, 0.0f, 1000.0f, 0.0f, 1.0f);
    f.Step();
    ASSERT_EQ(f.Live().size(), 1u);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 3 + 60);
    EXPECT_FLOAT_EQ(f.Newest()->Local.y, 5 + 1100 - 1000);  // where it really stands
    // 900 is reached once y - 32 <= 900, i.e. y = 932 (the step after 68 more steps).
    while (f.world->MainLayer->pScroll->Y > 932.0f) f.Step();
    EXPECT_EQ(f.Live().size(), 1u);
    f.Step();
    ASSERT_EQ(f.Live().size(), 2u);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 3 + 70);
    EXPECT_FLOAT_EQ(f.Newest()->Local.y, 5 - 32);  // 32 pixels beyond the leading edge
    f.world->QuickCount = 2;
    while (f.world->MainLayer->pScroll->Y > 100.0f) f.Step();
    EXPECT_EQ(f.Live().size(), 2u);
    EXPECT_EQ(f.stage->PositionCursor, 3);
}

TEST(HnTimeline, PlacementReachedRule) {
    // Vertical: POSY >= y - 32; horizontal: POSX <= w + x + 32; other directions never.
    EXPECT_TRUE(HnPlacementReached(0, 0, 968, 0.0f, 1000.0f, 384));
    EXPECT_FALSE(HnPlacementReached(0, 0, 967, 0.0f, 1000.0f, 384));
    EXPECT_TRUE(HnPlacementReached(1, 516, 0, 100.0f, 0.0f, 384));
    EXPECT_FALSE(HnPlacementReached(1, 517, 0, 100.0f, 0.0f, 384));
    EXPECT_FALSE(HnPlacementReached(2, -1000000, 1000000, 0.0f, 0.0f, 384));
    EXPECT_FALSE(HnPlacementReached(0, 0, 0, std::nanf(""), std::nanf(""), 384));
}

TEST(HnTimeline, HorizontalStageFirstStepPutsReachedPlacementsWhereTheyStand) {
    TimelineFixture f;
    f.stage->STAGEDIR = KT_STAGE::DIR_HORIZONTAL;
    f.PlaceAt(300, 150, f.enemy);   // inside the view (x 0 .. 384)
    f.PlaceAt(2000, 150, f.enemy);  // far ahead
    f.Start(0, true, 0.0f, 10.0f, -4.0f, 0.0f);
    f.Step();
    ASSERT_EQ(f.Live().size(), 1u);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 3 + 300);  // (w + 32) + (POSX - x - w - 32)
    EXPECT_FLOAT_EQ(f.Newest()->Local.y, 5 + 150 - 10);
}

TEST(HnTimeline, StartFramePastSomePlacements) {
    TimelineFixture f;
    f.Place(50, f.enemy, 1, 0);
    f.Place(100, f.enemy, 2, 0);
    f.Place(150, f.enemy, 3, 0);
    f.Start(100);
    EXPECT_EQ(f.world->FirstStep, 0);
    EXPECT_EQ(f.stage->TimeEvents.size(), 2u);
    f.Step();
    ASSERT_EQ(f.Live().size(), 1u);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 3 + 2);
    while (f.world->FrameCount < 150) f.Step();
    EXPECT_EQ(f.Live().size(), 1u);
    f.Step();
    EXPECT_EQ(f.Live().size(), 2u);
}

TEST(HnTimeline, NothingDuringATestRunOrWithoutAStage) {
    TimelineFixture f;
    f.Place(0, f.enemy, 1, 0);
    f.world->RunTimeline();  // no stage
    f.world->SpawnQueued();
    f.Start();
    f.world->TestRun = 1;
    f.Step();
    EXPECT_TRUE(f.Live().empty());
    EXPECT_EQ(f.world->FirstStep, 1);  // not consumed
}

TEST(HnTimeline, FormationDelays) {
    struct Case {
        std::vector<int32_t> delays;
        std::vector<int32_t> expectedStep;  // step in which each member comes
    };
    const Case cases[] = {
        {{1, 1, 5}, {0, 0, 0}},
        {{4, 4, 4}, {0, 3, 6}},
        {{0, 2, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        TimelineFixture f;
        KT_GROUP* g = f.Group(c.delays, f.enemy);
        KT_STAGE_PLACE& p = f.PlaceGroup(0, g, 100, 0);
        p.ITEMGUID = Ref(f.item);
        p.PARAMA = 4;
        f.Start();
        std::vector<int32_t> came;
        for (int step = 0; step < 10; ++step) {
            const size_t before = f.Live().size();
            f.Step();
            for (size_t i = before; i < f.Live().size(); ++i) came.push_back(step);
        }
        EXPECT_EQ(came, c.expectedStep);
        ASSERT_EQ(f.world->FormationQueue.Count, 1);
        const HN_SPAWN& e = *f.world->FormationQueue[0];
        EXPECT_TRUE(e.AllSpawned);
        EXPECT_EQ(e.pBonus, f.item);
        EXPECT_EQ(e.ScoreBonus, 500);
        ASSERT_EQ(e.Members.Count, 3);
        for (int32_t i = 0; i < 3; ++i) {
            HN_OBJECT* m = f.world->FindBySerial(e.Members[i]);
            ASSERT_NE(m, nullptr);
            EXPECT_TRUE(m->HasState(ST_FORMATION));
            EXPECT_EQ(m->FormationIndex, i);
            EXPECT_EQ(m->ParamA, 4);
            EXPECT_FLOAT_EQ(m->Local.x, static_cast<float>(3 + 100 + 10 * i));
            EXPECT_FLOAT_EQ(m->Local.y, static_cast<float>(5 - 32 - 7 * i));
            EXPECT_FLOAT_EQ(m->World.y, m->Local.y);
        }
        EXPECT_EQ(f.world->TestSerial[1], e.Members[2]);
    }
}

TEST(HnTimeline, FormationWithoutAGroupIsDroppedWithoutEffect) {
    TimelineFixture f;
    KT_STAGE_PLACE& p = f.PlaceGroup(0, nullptr, 0, 0);
    p.GROUPGUID.GUID = 12345;                                 // names nothing
    f.PlaceGroup(0, nullptr, 0, 0).GROUPGUID = Ref(f.enemy);  // names a record of another kind
    f.Start();
    f.Step();
    EXPECT_TRUE(f.Live().empty());
    EXPECT_EQ(f.world->FormationQueue.Count, 0);
}

TEST(HnTimeline, MembersLeavingAndTheFormationsEnd) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({3, 0, 0}, f.enemy);
    f.PlaceGroup(0, g, 100, 0);
    f.Start();
    f.Step();  // the first member
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    HN_SPAWN* e = f.world->FormationQueue[0];
    HN_OBJECT* first = f.world->FindBySerial(e->Members[0]);
    ASSERT_NE(first, nullptr);
    // A member leaves the field before the rest have come: the formation goes on, but is broken.
    f.world->LeaveFormations(first);
    EXPECT_FALSE(first->HasState(ST_FORMATION));
    EXPECT_EQ(e->Members[0], 0);
    EXPECT_TRUE(e->Broken);
    EXPECT_EQ(f.world->FormationQueue.Count, 1);
    for (int i = 0; i < 3; ++i) f.Step();
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    ASSERT_TRUE(e->AllSpawned);
    ASSERT_EQ(e->RemainingMembers(), 2);
    // A member removed without breaking (a script's own destruction), then the last one leaves.
    HnLeaveFormations(*f.world, *f.world->FindBySerial(e->Members[1]), false);
    EXPECT_EQ(f.world->FormationQueue.Count, 1);
    f.world->LeaveFormations(f.world->FindBySerial(e->Members[2]));
    // The formation is released when empty; the null slot goes at the next pass.
    EXPECT_EQ(f.world->FormationQueue[0], nullptr);
    f.Step();
    EXPECT_EQ(f.world->FormationQueue.Count, 0);
}

TEST(HnTimeline, AFormationWhoseMembersAreReleasedBehindItsBackEnds) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({0, 0}, f.enemy);
    f.PlaceGroup(0, g, 100, 0);
    f.Start();
    f.Step();
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    HN_SPAWN* e = f.world->FormationQueue[0];
    f.world->FreeObject(f.world->FindBySerial(e->Members[0]));
    f.Step();
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    EXPECT_TRUE(e->Broken);
    EXPECT_EQ(e->RemainingMembers(), 1);
    f.world->FreeObject(f.world->FindBySerial(e->Members[1]));
    f.Step();
    EXPECT_EQ(f.world->FormationQueue.Count, 0);
}

TEST(HnTimeline, PositionFormationWithSyncBgDriftsWithTheBackground) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({3, 3}, f.enemy, true);
    f.PlaceAt(60, 1000, nullptr).MODE = 1;
    f.stage->Events.back()->GROUPGUID = Ref(g);
    // Scroll at y 2000 moving up 2 per step; the placement is reached when y <= 1032.
    HN_SCROLL* s = f.Start(0, true, 20.5f, 2000.0f, 0.5f, 2.0f);
    while (s->Y > 1032.0f) f.Step();
    f.Step();  // fires and the first member comes
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    HN_SPAWN* e = f.world->FormationQueue[0];
    HN_OBJECT* m0 = f.world->FindBySerial(e->Members[0]);
    ASSERT_NE(m0, nullptr);
    // a = trunc(scroll x) when the member came: 20.5 - 0.5 per step over 484 steps.
    EXPECT_FLOAT_EQ(m0->Local.x, 3 + (60 - std::trunc(20.5f - 0.5f * 484)));
    EXPECT_FLOAT_EQ(m0->Local.y, 5 - 32);
    const float offsetAfterFirst = e->OffsetY;
    EXPECT_FLOAT_EQ(offsetAfterFirst, -32 + 2.0f);  // the speed was added in the same step
    for (int i = 0; i < 3; ++i) f.Step();
    ASSERT_EQ(e->Members.Count, 2);
    HN_OBJECT* m1 = f.world->FindBySerial(e->Members[1]);
    EXPECT_FLOAT_EQ(m1->Local.y, 5 - 7 + (-32 + 2.0f * 2));  // DELAY 3: two steps later
    EXPECT_FLOAT_EQ(e->OffsetY, -32 + 2.0f * 3);             // the drift stops once all have come
}

TEST(HnTimeline, ScriptFormationSpawnsAroundItsOriginAndClearsItsOwner) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({2, 0}, f.enemy, true);
    KT_SCRIPT_LOGIC cell;
    cell.GROUP = KT_SCRIPT_ATTACK;
    cell.INDEX = KT_ATTACK_FORMATION;
    cell.PARAM[0] = g->GUID;
    cell.PARAM[7] = f.item->GUID;
    cell.PARAM[HN_SPAWN::CELL_OFFSET_X] = 6;
    cell.PARAM[HN_SPAWN::CELL_OFFSET_Y] = -4;
    cell.PARAM[HN_SPAWN::CELL_MEMBER_PARAMS] = static_cast<int32_t>(0xFFFE0003u);  // A 3, B -2
    cell.Ref[0] = Ref(g);
    cell.Ref[1] = Ref(f.item);
    HN_SCROLL* s = f.Start(0, true, 0.0f, 0.0f, 0.0f, 1.5f);
    (void)s;
    HN_OBJECT* origin = f.Spawn(f.Template(), 100.0f, 200.0f);
    ASSERT_NE(origin, nullptr);
    HN_SPAWN* owner = nullptr;
    HN_SPAWN* e = HnQueueFormation(*f.world, &cell, origin, &owner);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(owner, e);
    EXPECT_EQ(e->pBonus, f.item);
    f.Step();
    ASSERT_EQ(e->Members.Count, 1);
    HN_OBJECT* m0 = f.world->FindBySerial(e->Members[0]);
    EXPECT_FLOAT_EQ(m0->Local.x, 100 + 6 + 0);
    EXPECT_FLOAT_EQ(m0->Local.y, 200 - 4 + 0);
    EXPECT_EQ(m0->ParamA, 3);
    EXPECT_EQ(m0->ParamB, -2);
    f.Step();
    ASSERT_EQ(e->Members.Count, 2);
    HN_OBJECT* m1 = f.world->FindBySerial(e->Members[1]);
    EXPECT_FLOAT_EQ(m1->Local.x, 100 + 6 + 10);
    EXPECT_FLOAT_EQ(m1->Local.y, 200 - 4 - 7 + 1.5f);  // drifted one step with the background
    // Deleting the entry clears the task's back reference.
    f.world->ClearSpawnQueues();
    EXPECT_EQ(owner, nullptr);

    // With the origin gone, the entry never writes through its owner again.
    HN_SPAWN* stale = nullptr;
    HN_SPAWN* e2 = HnQueueFormation(*f.world, &cell, origin, &stale);
    f.world->FreeObject(origin);
    f.Step();  // members come at the field's origin plus offsets: there is nothing to place them by
    EXPECT_EQ(f.world->FormationQueue.Count, 1);
    f.world->ClearSpawnQueues();
    EXPECT_EQ(stale, e2);  // untouched (only compared, never dereferenced)
    EXPECT_EQ(HnQueueFormation(*f.world, nullptr, nullptr, nullptr), nullptr);
}

TEST(HnTimeline, StageEndDeletesBothQueues) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({0, 100}, f.enemy);
    f.PlaceGroup(0, g, 0, 0);
    f.Start();
    f.Step();
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    f.world->EndStage();
    EXPECT_EQ(f.world->FormationQueue.Count, 0);
    EXPECT_EQ(f.world->SpawnQueue.Count, 0);
}

TEST(HnTimeline, DamagedCursorsAndNullPlacementsAreSafe) {
    TimelineFixture f;
    f.Place(0, f.enemy, 1, 0);
    f.Place(1, nullptr, 2, 0);  // no object: fires, spawns nothing
    f.PlaceAt(5, 100, f.enemy);
    f.Start(0, true, 0.0f, 5000.0f);
    f.stage->TimeEvents.insert(f.stage->TimeEvents.begin(), nullptr);
    f.stage->PositionEvents.push_back(nullptr);
    f.stage->TimeCursor = -7;
    f.stage->PositionCursor = -1;
    f.Step();
    f.Step();
    EXPECT_EQ(f.Live().size(), 1u);
    EXPECT_EQ(f.stage->TimeCursor, 3);
    EXPECT_EQ(f.stage->PositionCursor, 0);  // not reached; the null behind it waits
    f.stage->TimeCursor = INT_MAX;
    f.world->MainLayer->pScroll->Y = std::nanf("");
    f.Step();  // NaN reaches nothing
    f.world->MainLayer->pScroll->Y = 0.0f;
    f.world->MainLayer->pScroll->X = 1e30f;  // beyond 32 bits: held at the limit
    f.Step();
    EXPECT_EQ(f.Live().size(), 2u);
    EXPECT_EQ(f.stage->PositionCursor, 2);
}

TEST(HnTimeline, DamagedFormationCountsAndDelaysStayBounded) {
    TimelineFixture f(10);
    KT_GROUP* huge = f.Group({}, f.enemy);
    huge->Members.resize(HN_SPAWN::MAX_MEMBERS + 5);
    for (auto& m : huge->Members) m.OBJECTGUID = Ref(f.enemy);
    KT_GROUP* slow = f.Group({INT_MAX, 0}, f.enemy);
    KT_GROUP* odd = f.Group({INT_MIN, INT_MIN, 0}, f.enemy);
    f.PlaceGroup(0, slow, 0, 0);
    f.PlaceGroup(0, odd, 0, 0);
    f.PlaceGroup(0, huge, 0, 0);
    f.Start();
    f.Step();
    ASSERT_EQ(f.world->FormationQueue.Count, 3);
    HN_SPAWN* e0 = f.world->FormationQueue[2];
    EXPECT_TRUE(e0->AllSpawned);
    EXPECT_TRUE(e0->CutReported);
    EXPECT_EQ(e0->NextMember, HN_SPAWN::MAX_MEMBERS);
    EXPECT_EQ(e0->Members.Count, 10 - 4);  // the pool is full after ten characters
    HN_SPAWN* slowEntry = f.world->FormationQueue[0];
    EXPECT_EQ(slowEntry->NextMember, 1);
    EXPECT_EQ(slowEntry->Countdown, INT_MAX - 1);  // member 1 waits; the first wait step is this one
    for (int i = 0; i < 3; ++i) f.Step();
    EXPECT_EQ(slowEntry->Countdown, INT_MAX - 4);
    HN_SPAWN* oddEntry = f.world->FormationQueue[1];
    EXPECT_TRUE(oddEntry->AllSpawned);  // negative delays behave as 0
    EXPECT_EQ(oddEntry->Members.Count, 3);
    // Damaged entry state.
    slowEntry->Countdown = INT_MIN;
    slowEntry->NextMember = -5;
    f.Step();
    EXPECT_EQ(slowEntry->NextMember, 1);  // restarted from 0, member 0 waits INT_MAX again
    oddEntry->NextMember = INT_MAX;
    oddEntry->AllSpawned = false;
    f.Step();
    EXPECT_TRUE(oddEntry->AllSpawned);
}

TEST(HnTimeline, TestRunSpawnsItsOwnPlacementAtItsAbsolutePosition) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({0, 0}, f.enemy);
    f.Start(0, true, 77.0f, 88.0f);
    f.world->TestRun = 1;
    KT_STAGE_PLACE& test = *f.world->TestSpawn;
    test.POSX = 150;
    test.POSY = 100;
    test.OBJECTGUID = Ref(f.enemy);
    ASSERT_NE(HnFirePlacement(*f.world, &test), nullptr);
    f.Step();
    ASSERT_EQ(f.Live().size(), 1u);
    EXPECT_EQ(f.world->TestSerial[0], f.Newest()->Serial);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 3 + 150);
    EXPECT_FLOAT_EQ(f.Newest()->Local.y, 5 + 100);
    test.MODE = 1;
    test.GROUPGUID = Ref(g);
    HnFirePlacement(*f.world, &test);
    EXPECT_EQ(HnFirePlacement(*f.world, nullptr), nullptr);
    f.Step();
    ASSERT_EQ(f.Live().size(), 3u);
    EXPECT_EQ(f.world->TestSerial[1], f.Newest()->Serial);
    EXPECT_FLOAT_EQ(f.Newest()->Local.x, 3 + 150 + 10);
    EXPECT_FLOAT_EQ(f.Newest()->Local.y, 5 + 100 - 7);
}

TEST(HnTimeline, MembersLeavingTheFieldEndTheirFormationDuringTheGameStep) {
    TimelineFixture f;
    KT_GROUP* g = f.Group({0, 0}, f.enemy);
    f.PlaceGroup(0, g, 100, 0);  // the members come in above the field and never enter it
    f.Start();
    f.world->Mode = MODE_GAME;
    f.world->SubState = 1;  // a running game stage
    f.world->Tick();
    ASSERT_EQ(f.world->FormationQueue.Count, 1);
    const HN_SPAWN* e = f.world->FormationQueue[0];
    ASSERT_EQ(e->Members.Count, 2);
    HN_OBJECT* m0 = f.world->FindBySerial(e->Members[0]);
    HN_OBJECT* m1 = f.world->FindBySerial(e->Members[1]);
    int ticks = 1;
    while (f.world->FormationQueue.Count > 0 && ticks < 200) {
        f.world->Tick();
        ++ticks;
    }
    EXPECT_EQ(f.world->FormationQueue.Count, 0);
    // Both left in the step that ended the formation; they are released at the start of the next.
    EXPECT_TRUE(m0->KillMark);
    EXPECT_TRUE(m1->KillMark);
    EXPECT_FALSE(m0->HasState(ST_FORMATION));
    f.world->Tick();
    EXPECT_EQ(f.world->LiveCount(), 0);
}
