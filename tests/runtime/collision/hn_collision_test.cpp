// Collision and damage: masks by character kind, the damage rule, destruction with item drop and score
// times combo, formations paying their bonus, item pickup, grazes, tile shapes and the tile lookup,
// walls and damaging tiles, and what keeps a character out of the defender list.
#include "runtime/collision/hn_collision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

#include "project/kt_player.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"

namespace {

enum KIND : int32_t {
    AERIAL = 0,
    GROUND = 1,
    BULLET = 2,
    SPECIAL_BULLET = 3,
    SHIP = 4,
    AIR_GROUND_SHOT = 6,
    ITEM = 9,
    AIR_SHOT = 10,
    USER = 12,
};

// Records every task start instead of running scripts.
struct RecordingHost : HN_SCRIPT_HOST {
    std::vector<std::pair<int32_t, int32_t>> starts;   // (serial, task)
    std::function<void(HN_OBJECT&, int32_t)> onStart;  // optional: what the "script" does at once
    bool Run(HN_OBJECT&) override { return false; }
    void StartTask(HN_OBJECT& o, int32_t task, bool) override {
        starts.emplace_back(o.Serial, task);
        if (onStart) onStart(o, task);
    }
    int32_t Count(const HN_OBJECT* o, int32_t task) const {
        int32_t n = 0;
        for (const auto& s : starts)
            if (s.first == o->Serial && s.second == task) ++n;
        return n;
    }
};

using tess::test::RefTo;

struct CollisionFixture : tess::test::RuntimeFixture {
    RecordingHost host;
    KT_SCRIPT* script = nullptr;
    KT_PLAYER* record = nullptr;

    explicit CollisionFixture(int32_t maxNormal = 64) : RuntimeFixture(maxNormal, 8) {
        world->ScriptHost = &host;
        world->FieldRect = HN_RECT{0, 0, 384, 480};
        script = static_cast<KT_SCRIPT*>(project->NewRecord(KT_KIND_SCRIPT));
    }

    // A character of `kind` at (x, y) that can attack and defend, with a script (so tasks are seen).
    HN_OBJECT* Make(int32_t kind, float x, float y, int32_t life = 10, int32_t attack = 1,
                    uint32_t extra = 0) {
        KT_OBJECT* t = Template(MF_CAN_ATTACK | MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT | extra, 1, kind);
        t->PARAM[1] = life;
        t->PARAM[2] = attack;
        HN_OBJECT* o = Spawn(t, x, y);
        o->pScriptRecord = script;
        return o;
    }

    // A player whose ship is `ship`.
    HN_PLAYER* AddPlayer(HN_OBJECT* ship) {
        if (record == nullptr) {
            record = static_cast<KT_PLAYER*>(project->NewRecord(KT_KIND_PLAYER));
            record->OBJGUID = RefTo(const_cast<KT_OBJECT*>(ship->pTemplate));
        }
        HN_PLAYER* p = HN_PLAYER::Create(*world, record);
        world->Players.Push(p);
        p->Ship = ship;
        p->MaxLife = 5;
        ship->pPlayer = p;
        ship->State |= ST_PLAYER_SHIP;
        return p;
    }

    // The character updates of one step (hit areas and collision lists), then the collision pass.
    void Step() {
        world->Attackers.Count = world->Defenders.Count = world->BgHitObjects.Count = 0;
        for (int32_t i = 0; i < world->Objects.Count; ++i)
            if (HN_OBJECT* o = world->Objects[i]) o->Update();
        world->Collide();
    }
};

TEST(HnCollisionMasks, AttackMaskAgainstDefenceCategoryByKind) {
    struct Case {
        int32_t attacker, defender;
        bool hits;
    };
    const Case cases[] = {
        {AIR_GROUND_SHOT, AERIAL, true},
        {AIR_GROUND_SHOT, GROUND, true},
        {AIR_GROUND_SHOT, SPECIAL_BULLET, true},
        {AIR_GROUND_SHOT, BULLET, false},
        {AIR_SHOT, AERIAL, true},
        {AIR_SHOT, SPECIAL_BULLET, true},
        {AIR_SHOT, GROUND, false},
        {AIR_SHOT, BULLET, false},
        {SHIP, ITEM, true},
        {SHIP, AERIAL, false},
        {SHIP, BULLET, false},
        {BULLET, SHIP, true},
        {ITEM, AERIAL, false},
        {ITEM, SHIP, false},
        {GROUND, SHIP, false},
        {GROUND, AERIAL, false},
    };
    for (const Case& c : cases) {
        CollisionFixture f;
        HN_OBJECT* a = f.Make(c.attacker, 100, 100);
        HN_OBJECT* d = f.Make(c.defender, 100, 100);
        if (c.attacker == SHIP) f.AddPlayer(a);
        f.Step();
        // A hit damages, or (an item) collects the defender; either way the defender reacts.
        const bool hit = d->Life != 10 || d->HasState(ST_DESTROYED);
        EXPECT_EQ(hit, c.hits) << "attacker kind " << c.attacker << " defender kind " << c.defender;
    }
}

TEST(HnCollisionMasks, UserDefinedKindUsesItsOwnMasks) {
    CollisionFixture f;
    KT_OBJECT* t = f.Template(MF_CAN_ATTACK, 1, USER);
    t->KINDATK = 2;  // ground enemies only
    t->PARAM[2] = 1;
    HN_OBJECT* a = f.Spawn(t, 50, 50);
    HN_OBJECT* ground = f.Make(GROUND, 50, 50);
    HN_OBJECT* aerial = f.Make(AERIAL, 50, 50);
    (void)a;
    f.Step();
    EXPECT_EQ(ground->Life, 9);
    EXPECT_EQ(aerial->Life, 10);
}

TEST(HnCollisionDamage, LifeLosesAttackMinusDefenceNeverBelowZero) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int32_t life, attack, defence;
        int32_t lifeAfter;
        bool destroyed;
    };
    const Case cases[] = {
        {10, 3, 0, 7, false},     {10, 3, 5, 10, false},        // defence above attack: no damage
        {5, 5, 0, 0, true},       {0, 0, 0, 0, true},           // life 0 is destroyed by any hit
        {3, kMax, kMin, 0, true}, {10, kMin, kMax, 10, false},  // 64-bit: no overflow either way
        {-5, 10, 0, -5, false},                                 // below 0: left alone, still hit
    };
    for (const Case& c : cases) {
        CollisionFixture f;
        HN_OBJECT* a = f.Make(AIR_SHOT, 10, 10, 1, c.attack);
        HN_OBJECT* d = f.Make(AERIAL, 10, 10, c.life);
        a->Attack = c.attack;  // the template's PARAM02 is set, but make the intent plain
        d->Defence = c.defence;
        f.Step();
        EXPECT_EQ(d->Life, c.lifeAfter) << c.life << " " << c.attack << " " << c.defence;
        EXPECT_EQ(d->HasState(ST_DESTROYED), c.destroyed);
        EXPECT_EQ(d->Has(MF_CAN_DEFEND), !c.destroyed);
        EXPECT_EQ(f.host.Count(a, TASK_ON_ATTACK_HIT), 1);
        EXPECT_EQ(f.host.Count(d, TASK_ON_DEFENCE_HIT), c.destroyed ? 0 : 1);
        EXPECT_EQ(f.host.Count(d, TASK_ON_DESTROYED), c.destroyed ? 1 : 0);
    }
}

TEST(HnCollisionDamage, OneBulletHitsEveryOverlappingEnemyButNotOneDestroyedEarlierInThePass) {
    CollisionFixture f;
    HN_OBJECT* shot = f.Make(AIR_SHOT, 60, 60, 1, 2);
    HN_OBJECT* e1 = f.Make(AERIAL, 62, 60);
    HN_OBJECT* e2 = f.Make(AERIAL, 58, 60);
    f.Step();
    EXPECT_EQ(e1->Life, 8);
    EXPECT_EQ(e2->Life, 8);
    EXPECT_EQ(f.host.Count(shot, TASK_ON_ATTACK_HIT), 2);

    // Two shots on an enemy with 1 life: the first destroys it, the second finds it unable to defend.
    CollisionFixture g;
    HN_OBJECT* s1 = g.Make(AIR_SHOT, 60, 60, 1, 5);
    HN_OBJECT* s2 = g.Make(AIR_SHOT, 60, 60, 1, 5);
    HN_OBJECT* enemy = g.Make(AERIAL, 60, 60, 1);
    g.Step();
    EXPECT_EQ(g.host.Count(s1, TASK_ON_ATTACK_HIT), 1);
    EXPECT_EQ(g.host.Count(s2, TASK_ON_ATTACK_HIT), 0);
    EXPECT_EQ(g.host.Count(enemy, TASK_ON_DESTROYED), 1);
}

TEST(HnCollisionDamage, TouchingBoxesDoNotCollide) {
    // Boxes of 8 x 8 around each position: 8 pixels apart they only touch.
    CollisionFixture f;
    f.Make(AIR_SHOT, 100, 100);
    HN_OBJECT* touching = f.Make(AERIAL, 108, 100);
    HN_OBJECT* overlapping = f.Make(AERIAL, 100, 107.5f);
    f.Step();
    EXPECT_EQ(touching->Life, 10);
    EXPECT_EQ(overlapping->Life, 9);
}

TEST(HnCollisionDamage, InvincibleGodModeAndUnarmedCharactersTakeNoPart) {
    CollisionFixture f;
    HN_OBJECT* shot = f.Make(AIR_SHOT, 100, 100, 1, 3);
    HN_OBJECT* invincible = f.Make(AERIAL, 100, 100);
    invincible->Invincible = 2;
    HN_OBJECT* god = f.Make(AERIAL, 100, 100, 10, 1, MF_GOD_MODE);
    HN_OBJECT* plain = f.Make(AERIAL, 100, 100);
    f.Step();
    EXPECT_EQ(invincible->Life, 10);
    EXPECT_EQ(god->Life, 10);
    EXPECT_EQ(plain->Life, 7);
    // The invincibility runs out (2 steps): then it is hit like any other.
    f.Step();
    EXPECT_EQ(invincible->Life, 10);
    f.Step();
    EXPECT_EQ(invincible->Life, 7);
    // A shot that lost 'Can attack' hits nothing.
    shot->MainFlag &= ~MF_CAN_ATTACK;
    f.Step();
    EXPECT_EQ(plain->Life, 1);  // hit in the three earlier steps only
}

TEST(HnCollisionScore, DestroyedEnemyDropsItsItemAndPaysScoreTimesCombo) {
    struct Case {
        int32_t score, combo, before, after;
    };
    const Case cases[] = {
        {100, 3, 0, 300},
        {100, 1, 0, 100},
        {100, 0, 50, 150},
        {-500, 1, 100, 0},                                                                 // never below 0
        {std::numeric_limits<int32_t>::max(), 7, 5, std::numeric_limits<int32_t>::max()},  // nor past 32 bits
    };
    for (const Case& c : cases) {
        CollisionFixture f;
        HN_OBJECT* ship = f.Make(SHIP, 300, 400);
        HN_PLAYER* p = f.AddPlayer(ship);
        p->Combo = c.combo;
        p->Score = c.before;
        HN_OBJECT* shot = f.Make(AIR_SHOT, 40, 30, 1, 50);
        shot->pPlayer = p;
        HN_OBJECT* enemy = f.Make(AERIAL, 41, 30, 5);
        enemy->Score = c.score;
        KT_OBJECT* item = f.Template(0, 1, ITEM);
        enemy->DestroyObject = item;
        const int32_t live = f.world->LiveCount();
        f.Step();
        EXPECT_EQ(p->Score, c.after) << c.score << " x " << c.combo;
        EXPECT_EQ(p->HitTimer, HIT_TIMER_STEPS);
        ASSERT_EQ(f.world->LiveCount(), live + 1);
        HN_OBJECT* dropped = f.world->Objects[f.world->Objects.Count - 1];
        EXPECT_EQ(dropped->pTemplate, item);
        EXPECT_EQ(dropped->World.x, enemy->World.x);
        EXPECT_EQ(dropped->World.y, 30.0f);
    }
}

TEST(HnCollisionScore, ShotsWithoutAPlayerPayNothingAndEnemyBulletsCostTheShip) {
    CollisionFixture f;
    HN_OBJECT* ship = f.Make(SHIP, 200, 200, 1);
    HN_PLAYER* p = f.AddPlayer(ship);
    p->Lives = 2;
    f.record->DEADMUTEK = 90;
    HN_OBJECT* bullet = f.Make(BULLET, 200, 200, 1, 4);
    bullet->Score = 1000;
    f.Step();
    EXPECT_EQ(p->Score, 0);
    EXPECT_EQ(p->HitTimer, 0);
    // The ship was destroyed and lost: the player takes it back with full life and invincibility.
    EXPECT_EQ(p->Lives, 1);
    EXPECT_FALSE(ship->HasState(ST_DESTROYED));
    EXPECT_EQ(ship->Life, 5);
    EXPECT_EQ(ship->Invincible, 90);
    EXPECT_EQ(f.host.Count(ship, TASK_ON_DESTROYED), 1);
}

struct FormationFixture : CollisionFixture {
    KT_OBJECT* bonus = Template(0, 1, ITEM);
    HN_PLAYER* player = nullptr;
    HN_OBJECT* shot = nullptr;

    FormationFixture() {
        player = AddPlayer(Make(SHIP, 300, 450));
        player->Combo = 2;
    }
    HN_SPAWN* Queue(const std::vector<HN_OBJECT*>& members, bool allSpawned = true) {
        auto* e = new HN_SPAWN;
        e->AllSpawned = allSpawned;
        e->ScoreBonus = 1000;
        e->pBonus = bonus;
        for (HN_OBJECT* m : members) {
            e->Members.Push(m->Serial);
            m->State |= ST_FORMATION;
        }
        world->FormationQueue.Push(e);
        return e;
    }
    // A player's shot that destroys whatever sits at (x, y).
    void ShootAt(float x, float y) {
        HN_OBJECT* s = Make(AIR_SHOT, x, y, 1, 100);
        s->pPlayer = player;
        Step();
        s->MainFlag &= ~MF_CAN_ATTACK;
    }
    int32_t BonusCount() const {
        int32_t n = 0;
        for (HN_OBJECT* o : world->Objects)
            if (o != nullptr && o->pTemplate == bonus) ++n;
        return n;
    }
};

TEST(HnCollisionFormation, ShootingEveryMemberPaysTheBonusOnceAtTheLastMember) {
    FormationFixture f;
    HN_OBJECT* m1 = f.Make(AERIAL, 20, 20);
    HN_OBJECT* m2 = f.Make(AERIAL, 80, 20);
    f.Queue({m1, m2});
    f.ShootAt(20, 20);
    EXPECT_EQ(f.BonusCount(), 0);
    EXPECT_EQ(f.world->FormationQueue[0] != nullptr, true);
    const int32_t before = f.player->Score;
    f.ShootAt(80, 20);
    ASSERT_EQ(f.BonusCount(), 1);
    HN_OBJECT* b = f.world->Objects[f.world->Objects.Count - 1];
    EXPECT_EQ(b->World.x, 80.0f);
    EXPECT_EQ(b->World.y, 20.0f);
    // The member's own score (template PARAM04 = 0) plus the bonus, both times combo 2.
    EXPECT_EQ(f.player->Score - before, 2000);
    EXPECT_EQ(f.world->FormationQueue[0], nullptr);
}

TEST(HnCollisionFormation, BrokenUnfinishedOrUnrelatedFormationsPayNothing) {
    FormationFixture f;
    HN_OBJECT* m1 = f.Make(AERIAL, 20, 20);
    HN_OBJECT* m2 = f.Make(AERIAL, 80, 20);
    HN_SPAWN* broken = f.Queue({m1});
    broken->Broken = true;                     // a member left the field earlier
    HN_SPAWN* waiting = f.Queue({m2}, false);  // more members still to come
    HN_SPAWN* empty = f.Queue({});             // all spawned, no member listed: not this kill's formation
    f.ShootAt(20, 20);
    f.ShootAt(80, 20);
    EXPECT_EQ(f.BonusCount(), 0);
    EXPECT_EQ(f.player->Score, 0);
    EXPECT_EQ(f.world->FormationQueue[0], nullptr);  // the broken one is finished (deleted) all the same
    EXPECT_EQ(f.world->FormationQueue[1], waiting);
    EXPECT_EQ(waiting->RemainingMembers(), 0);
    EXPECT_EQ(f.world->FormationQueue[2], empty);
}

TEST(HnCollisionItems, TheShipCollectsItemsOthersDoNot) {
    CollisionFixture f;
    HN_OBJECT* ship = f.Make(SHIP, 100, 100, 3);
    f.AddPlayer(ship);
    HN_OBJECT* item = f.Make(ITEM, 100, 100, 1);
    KT_OBJECT* shop = f.Template(MF_CAN_DEFEND, 1, ITEM);
    shop->SHOPEXEC = true;
    HN_OBJECT* shopItem = f.Spawn(shop, 300, 300);
    // Not a ship, though its mask reaches items.
    KT_OBJECT* magnet = f.Template(MF_CAN_ATTACK, 1, USER);
    magnet->KINDATK = 512;
    f.Spawn(magnet, 300, 300);
    f.Step();
    EXPECT_TRUE(item->HasState(ST_DESTROYED));
    EXPECT_FALSE(item->Has(MF_CAN_DEFEND));
    EXPECT_EQ(f.host.Count(item, TASK_ON_DESTROYED), 1);
    EXPECT_EQ(item->Life, 1);  // collected, not damaged
    EXPECT_EQ(f.host.Count(ship, TASK_ON_ATTACK_HIT), 0);
    EXPECT_FALSE(shopItem->HasState(ST_DESTROYED));
    EXPECT_FALSE(f.world->Frozen);
    // The ship reaches the shop item: the world freezes for the shop.
    ship->Local.x = ship->Local.y = 300;
    f.Step();
    EXPECT_TRUE(shopItem->HasState(ST_DESTROYED));
    EXPECT_TRUE(f.world->Frozen);
    EXPECT_TRUE(f.world->ShopFreeze);
}

TEST(HnCollisionItems, NothingIsCollectedDuringTheGameOverSequence) {
    CollisionFixture f;
    HN_OBJECT* ship = f.Make(SHIP, 100, 100, 3);
    f.AddPlayer(ship);
    HN_OBJECT* item = f.Make(ITEM, 100, 100, 1);
    f.world->GameOverActive = 1;
    f.Step();
    EXPECT_FALSE(item->HasState(ST_DESTROYED));
    EXPECT_TRUE(item->Has(MF_CAN_DEFEND));
}

TEST(HnCollisionGraze, BulletsNearTheShipMarkItsGaugesOncePerStep) {
    struct Case {
        int32_t effGauge;
        uint32_t bits;
    };
    for (const Case& c : {Case{0, 7}, Case{1, 1}, Case{2, 2}, Case{3, 4}, Case{4, 0}}) {
        CollisionFixture f;
        HN_OBJECT* ship = f.Make(SHIP, 200, 200, 3);
        HN_PLAYER* p = f.AddPlayer(ship);
        // 20 pixels away: inside the 24-pixel graze square, far from the ship's defence box.
        HN_OBJECT* b1 = f.Make(BULLET, 220, 200);
        HN_OBJECT* b2 = f.Make(BULLET, 180, 200);
        const_cast<KT_OBJECT*>(b1->pTemplate)->EFFGAUGE = c.effGauge;
        const_cast<KT_OBJECT*>(b2->pTemplate)->EFFGAUGE = c.effGauge;
        f.Step();
        EXPECT_EQ(p->Graze, 1) << c.effGauge;
        EXPECT_EQ(p->GrazeGauges, c.bits) << c.effGauge;
        EXPECT_EQ(ship->Life, 3);
    }
    // The player's own shots, and bullets beyond the square, graze nothing.
    CollisionFixture f;
    HN_OBJECT* ship = f.Make(SHIP, 200, 200, 3);
    HN_PLAYER* p = f.AddPlayer(ship);
    f.Make(AIR_SHOT, 210, 200);
    f.Make(BULLET, 230, 200);
    f.Step();
    EXPECT_EQ(p->Graze, 0);
    EXPECT_EQ(p->GrazeGauges, 0u);
}

TEST(HnCollisionTiles, SubCellShapes) {
    EXPECT_TRUE(HnTileShapeSolid(4, 0, 7));
    EXPECT_FALSE(HnTileShapeSolid(4, 7, 7));
    EXPECT_TRUE(HnTileShapeSolid(4, 7, 0));
    EXPECT_TRUE(HnTileShapeSolid(7, 7, 0));
    EXPECT_FALSE(HnTileShapeSolid(7, 0, 0));
    EXPECT_FALSE(HnTileShapeSolid(2, 0, 0));
    EXPECT_TRUE(HnTileShapeSolid(2, 1, 1));
    EXPECT_FALSE(HnTileShapeSolid(0, 3, 3));
    for (int32_t r = 0; r < 8; ++r)
        for (int32_t c = 0; c < 8; ++c) EXPECT_TRUE(HnTileShapeSolid(1, c, r));
    // Out of range: nothing is solid.
    EXPECT_FALSE(HnTileShapeSolid(16, 0, 0));
    EXPECT_FALSE(HnTileShapeSolid(1, 8, 0));
    EXPECT_FALSE(HnTileShapeSolid(1, 0, -1));
    // A tile stops only when present with a shape.
    EXPECT_TRUE(HnTileBlocks(1u | (1u << 25), 3, 3));
    EXPECT_FALSE(HnTileBlocks(1u << 25, 3, 3));  // not present
    EXPECT_FALSE(HnTileBlocks(1u, 3, 3));        // no shape
}

struct TileFixture : CollisionFixture {
    std::unique_ptr<KT_SCROLL> map = KT_SCROLL::CreateNew();  // 256 x 256 tiles of 32 pixels
    KT_STAGE_PRIO layer;
    HN_SCROLL scroll;

    TileFixture() {
        scroll.Map = map.get();
        scroll.Layer = &layer;
        scroll.HitSwitch = 1;
        layer.POWER = 3;
        world->HitMaps.Push(&scroll);
    }
    ~TileFixture() { world->HitMaps.Count = 0; }
    // Tile (tx, ty) solid with shape `shape`.
    void Solid(int32_t tx, int32_t ty, uint32_t shape = 1) { map->SetTile(tx, ty, 1u | (shape << 25)); }
    HN_OBJECT* Walker(int32_t wallHit, float x, float y, int32_t life = 10) {
        HN_OBJECT* o = Make(AERIAL, x, y, life);
        const_cast<KT_OBJECT*>(o->pTemplate)->WALLHIT = wallHit;
        return o;
    }
};

TEST(HnCollisionTiles, HitAtWrapsNegativeCoordinatesAndStopsAtTheFarEdge) {
    TileFixture f;
    f.map->SetTile(255, 0, 0x5u);
    f.map->SetTile(0, 0, 0x9u);
    HN_TILE_HIT hit = f.scroll.HitAt(-1, 0);  // map x 8191: the last tile, last sub-cell column
    ASSERT_TRUE(hit.Found);
    EXPECT_EQ(hit.Tile, 0x5u);
    EXPECT_EQ(hit.Column, 7);
    EXPECT_FALSE(f.scroll.HitAt(8192, 0).Found);
    hit = f.scroll.HitAt(-8192 * 3, 12);  // wraps as often as needed, in one step
    ASSERT_TRUE(hit.Found);
    EXPECT_EQ(hit.Tile, 0x9u);
    EXPECT_EQ(hit.Row, 3);
    // The scroll position is added (truncated).
    f.scroll.X = 8160.7f;
    hit = f.scroll.HitAt(0.9f, 0);
    ASSERT_TRUE(hit.Found);
    EXPECT_EQ(hit.Tile, 0x5u);
    EXPECT_EQ(hit.Column, 0);
}

TEST(HnCollisionTiles, HitAtIsSafeOnBadPositionsAndBadMaps) {
    TileFixture f;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float v : {nan, inf, -inf, 3e9f, -3e9f}) {
        EXPECT_FALSE(f.scroll.HitAt(v, 0).Found);
        EXPECT_FALSE(f.scroll.HitAt(0, v).Found);
    }
    f.scroll.Y = nan;
    EXPECT_FALSE(f.scroll.HitAt(0, 0).Found);
    f.scroll.Y = 0;
    EXPECT_TRUE(f.scroll.HitAt(0, 0).Found);
    // Tile data shorter than the map says: the missing tiles are not there.
    f.map->TIPDATA.resize(64);
    EXPECT_TRUE(f.scroll.HitAt(0, 0).Found);
    EXPECT_FALSE(f.scroll.HitAt(32 * 8, 0).Found);
    // A tile size of 0 or a missing layer finds nothing (no division by zero).
    f.map->TIPSIZEX = 0;
    EXPECT_FALSE(f.scroll.HitAt(0, 0).Found);
    f.map->TIPSIZEX = 32;
    f.scroll.Layer = nullptr;
    EXPECT_FALSE(f.scroll.HitAt(0, 0).Found);
}

TEST(HnCollisionTiles, WallsPushBackAndTakeControl) {
    TileFixture f;
    f.Solid(3, 3);
    HN_OBJECT* c = f.Walker(2, 100, 100, 10);  // tile (3, 3): pixels 96..127
    c->MainFlag |= MF_CONTROL_PLAYER;
    c->Local.vx = 4;  // moves from 100 to 104 during the step
    f.scroll.SpeedY = 2;
    f.Step();
    EXPECT_TRUE(c->HasState(ST_WALL_HIT));
    EXPECT_TRUE(c->Has(MF_GOD_MODE));
    EXPECT_FALSE(c->Has(MF_CONTROL_PLAYER));
    EXPECT_FLOAT_EQ(c->Local.vx, -4 * 0.3f);
    EXPECT_FLOAT_EQ(c->Local.vy, 2 * 1.5f);
    EXPECT_EQ(f.host.Count(c, TASK_ON_WALL), 1);
    EXPECT_EQ(c->Life, 10);
    // Without a script nothing is done, but the wall hit is still marked.
    HN_OBJECT* mute = f.Walker(2, 110, 110);
    mute->pScriptRecord = nullptr;
    f.Step();
    EXPECT_TRUE(mute->HasState(ST_WALL_HIT));
    EXPECT_FALSE(mute->Has(MF_GOD_MODE));
}

TEST(HnCollisionTiles, DamagingTilesWearDownAndDestroyWithoutScore) {
    TileFixture f;
    f.Solid(1, 1, 4);                          // upper-left triangle
    HN_OBJECT* c = f.Walker(1, 33, 62, 5);     // sub-cell (0, 7): solid
    HN_OBJECT* miss = f.Walker(1, 62, 62, 5);  // sub-cell (7, 7): empty
    HN_OBJECT* below = f.Walker(1, 33, 62, -1);
    c->DestroyObject = f.Template(0, 1, ITEM);
    HN_SPAWN* formation = new HN_SPAWN;
    formation->AllSpawned = true;
    formation->Members.Push(c->Serial);
    formation->Members.Push(miss->Serial);
    f.world->FormationQueue.Push(formation);
    f.Step();
    EXPECT_EQ(c->Life, 2);
    EXPECT_EQ(f.host.Count(c, TASK_ON_DEFENCE_HIT), 1);
    EXPECT_EQ(miss->Life, 5);
    EXPECT_FALSE(miss->HasState(ST_WALL_HIT));
    EXPECT_EQ(below->Life, -1);
    EXPECT_EQ(f.host.Count(below, TASK_ON_DEFENCE_HIT), 1);
    const int32_t live = f.world->LiveCount();
    f.Step();
    EXPECT_EQ(c->Life, 0);
    EXPECT_TRUE(c->HasState(ST_DESTROYED));
    EXPECT_EQ(f.host.Count(c, TASK_ON_DESTROYED), 1);
    EXPECT_EQ(f.world->LiveCount(), live + 1);  // its item
    EXPECT_TRUE(formation->Broken);
    EXPECT_EQ(formation->RemainingMembers(), 1);
    // Destroyed: no longer tested against the tiles.
    f.host.starts.clear();
    f.Step();
    EXPECT_EQ(f.host.Count(c, TASK_ON_DEFENCE_HIT) + f.host.Count(c, TASK_ON_DESTROYED), 0);
    // A negative POWER does no damage; a switched-off map is not tested.
    f.layer.POWER = -7;
    f.Step();
    EXPECT_EQ(below->Life, -1);
    f.scroll.HitSwitch = 0;
    f.host.starts.clear();
    f.Step();
    EXPECT_EQ(f.host.Count(below, TASK_ON_DEFENCE_HIT), 0);
}

TEST(HnCollisionPass, ManyAttackersAndMasksStayInListOrder) {
    // Attackers of several masks interleaved: each defender sees its attackers in list order.
    CollisionFixture f(256);
    std::vector<HN_OBJECT*> shots;
    for (int i = 0; i < 40; ++i)
        shots.push_back(f.Make(i % 2 == 0 ? AIR_SHOT : AIR_GROUND_SHOT, 10, 10, 1, 1));
    HN_OBJECT* aerial = f.Make(AERIAL, 10, 10, 100);
    HN_OBJECT* ground = f.Make(GROUND, 10, 10, 100);
    f.Step();
    EXPECT_EQ(aerial->Life, 60);
    EXPECT_EQ(ground->Life, 80);
    // The attack tasks came in the attackers' order.
    std::vector<int32_t> order;
    for (const auto& s : f.host.starts)
        if (s.second == TASK_ON_ATTACK_HIT && (order.empty() || order.back() != s.first))
            order.push_back(s.first);
    ASSERT_EQ(order.size(), shots.size());
    for (size_t i = 0; i < shots.size(); ++i) EXPECT_EQ(order[i], shots[i]->Serial);
}

TEST(HnCollisionPass, CharactersReleasedByAResponseAreSkipped) {
    // A response that releases characters in the middle of the pass (here the first hit frees the second
    // enemy and the second shot): neither is touched again, the rest of the pass goes on.
    CollisionFixture f(5);  // a full pool: released slots are the only ones to take
    HN_OBJECT* s1 = f.Make(AIR_SHOT, 50, 50, 1, 1);
    HN_OBJECT* s2 = f.Make(AIR_SHOT, 50, 50, 1, 1);
    HN_OBJECT* e1 = f.Make(AERIAL, 50, 50);
    HN_OBJECT* e2 = f.Make(AERIAL, 50, 50);
    HN_OBJECT* e3 = f.Make(AERIAL, 50, 50);
    const int32_t s1Serial = s1->Serial, s2Serial = s2->Serial, e2Serial = e2->Serial;
    bool freed = false;
    std::vector<HN_OBJECT*> newcomers;
    f.host.onStart = [&](HN_OBJECT& o, int32_t task) {
        if (freed || task != TASK_ON_ATTACK_HIT || o.Serial != s1Serial) return;
        freed = true;
        f.world->FreeObject(f.world->FindBySerial(e2Serial));
        f.world->FreeObject(f.world->FindBySerial(s2Serial));
        // The freed slots are taken again at once: the pass must not mistake the newcomers for them.
        newcomers.push_back(f.Make(AERIAL, 50, 50));
        newcomers.push_back(f.Make(AIR_SHOT, 50, 50));
    };
    f.Step();
    EXPECT_EQ(e1->Life, 9);
    EXPECT_EQ(e3->Life, 9);  // s1 went on after the release
    EXPECT_EQ(f.world->FindBySerial(e2Serial), nullptr);
    int32_t s2Hits = 0;
    for (const auto& st : f.host.starts)
        if (st.first == s2Serial) ++s2Hits;
    EXPECT_EQ(s2Hits, 0);
    ASSERT_EQ(newcomers.size(), 2u);
    EXPECT_TRUE(newcomers[0] == e2 || newcomers[0] == s2);  // a released slot, taken again
    for (HN_OBJECT* n : newcomers) {
        EXPECT_EQ(n->Life, 10);  // not in this step's lists: never hit
        EXPECT_EQ(f.host.Count(n, TASK_ON_ATTACK_HIT), 0);
    }
}

}  // namespace
