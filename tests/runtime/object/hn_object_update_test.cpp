/*
 * Tests a character's per-step update and release inside a running stage: off-screen
 * self-destruction, clamping of a controlled ship, items pulled towards the ship, children placed
 * by their parent, hit areas and collision lists, homing target choice, release of parents with
 * their descendants, cycles and followers, and the travel direction taken from each step. Most
 * tests build a StageFixture, spawn characters from fixture templates, run whole world ticks and
 * then inspect fields and world lists. Order matters: Kill only queues a character, and the queue
 * is freed at the start of the next tick.
 */
#include <gtest/gtest.h>

#include <limits>

#include "runtime/runtime_test_util.h"

using tess::test::RuntimeFixture;

namespace {
using FakePlayers = tess::test::OneShipPlayers;

// Starts stage 0 in game mode with SubState 1, so each Tick runs the game step itself; Steps(n)
// runs n such ticks.
struct StageFixture : RuntimeFixture {
    StageFixture() {
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;
        world->SubState = 1;  // a running game stage: the mode handling leaves it alone
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) world->Tick();
    }
};
}  // namespace

// Spawned at (-200, -200), the character is never on screen, so OffScreenCount rises by one per
// step: 60 after 60 steps with no kill mark, the mark on the 61st, and the release one step later.
TEST(HnObjectUpdate, NeverSeenCharacterIsDestroyedAfter61Steps) {
    StageFixture f;
    HN_OBJECT* o = f.Spawn(f.Template(), -200, -200);
    f.Steps(60);
    EXPECT_FALSE(o->KillMark);
    EXPECT_EQ(o->OffScreenCount, 60);
    f.Steps(1);
    EXPECT_TRUE(o->KillMark);
    f.Steps(1);  // released at the start of the next step
    EXPECT_EQ(f.world->LiveCount(), 0);
    EXPECT_EQ(f.world->Objects.Count, 0);
}

// Here Local.vx of -27 per step takes x from 40 to 13 and then to -14, so two steps still touch
// the screen and the third leaves it.
TEST(HnObjectUpdate, CharacterSeenOnceIsDestroyedAsSoonAsItIsOutside) {
    StageFixture f;
    HN_OBJECT* o = f.Spawn(f.Template(), 40, 100);
    o->Local.vx = -27;  // 13 (on), -14: pattern spans -22..-6, touching the area grown by 8 (-8)
    f.Steps(2);
    EXPECT_FALSE(o->KillMark);
    EXPECT_TRUE(o->HasState(ST_WAS_ON_SCREEN));
    f.Steps(1);  // -41: pattern spans -49..-33, fully outside
    EXPECT_TRUE(o->KillMark);
    // A character already seen is killed at once and never starts the off-screen count.
    EXPECT_EQ(o->OffScreenCount, 0);
}

// With MF_NO_SELF_DESTRUCT, 100 steps far outside the screen, well past the 61-step limit, leave
// the character unmarked.
TEST(HnObjectUpdate, NoSelfDestructFlagKeepsCharacter) {
    StageFixture f;
    HN_OBJECT* o = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), -500, -500);
    f.Steps(100);
    EXPECT_FALSE(o->KillMark);
}

// The ship is clamped only when it is the ship shown by PlayerView and its template sets
// MF_CONTROL_PLAYER. A spawn at (3, 600) ends at x 8 and y 472, which is 480 - 8.
TEST(HnObjectUpdate, ShipWithControlPlayerIsClampedEightPixelsInside) {
    StageFixture f;
    FakePlayers players;
    f.world->PlayerView = &players;
    HN_OBJECT* ship = f.Spawn(f.Template(MF_CONTROL_PLAYER | MF_NO_SELF_DESTRUCT), 3, 600);
    ship->State |= ST_PLAYER_SHIP;
    players.ship = ship;
    f.Steps(1);
    // World, Local and Previous all take the clamped x, so the three positions agree after the
    // clamp.
    EXPECT_EQ(ship->World.x, 8.0f);
    EXPECT_EQ(ship->Local.x, 8.0f);
    EXPECT_EQ(ship->Previous.x, 8.0f);
    EXPECT_EQ(ship->World.y, 480.0f - 8.0f);
    // Without 'Control player' nothing is clamped; a ship of no player is not clamped either.
    HN_OBJECT* free = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 3, 3);
    free->State |= ST_PLAYER_SHIP;
    f.Steps(1);
    EXPECT_EQ(free->World.x, 3.0f);
}

// With range 40 and speed 6, the item 30 pixels from the ship at (100, 100) moves 6 pixels towards
// it, from 130 to 124. The one at 200 is 100 pixels away and stays put.
TEST(HnObjectUpdate, ItemIsDrawnTowardsTheShip) {
    StageFixture f;
    FakePlayers players;
    f.world->PlayerView = &players;
    players.ship = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 100, 100);
    KT_OBJECT* itemT = f.Template();
    itemT->ASPILRANGE0 = 40;
    itemT->ASPILSPEED = 6;
    HN_OBJECT* item = f.Spawn(itemT, 130, 100);
    HN_OBJECT* far = f.Spawn(itemT, 200, 100);
    f.Steps(1);
    EXPECT_FLOAT_EQ(item->World.x, 124.0f);
    EXPECT_FLOAT_EQ(item->World.y, 100.0f);
    EXPECT_FLOAT_EQ(far->World.x, 200.0f);
}

// The parent's angle 16384 is a quarter turn, so the child's local (10, 0) turns to (0, 10): world
// (110, 100) becomes (100, 110) and the angle is inherited. MF_NO_PARENT_COORD keeps the local
// position as the world one but still adds the angles, 16384 + 100.
TEST(HnObjectUpdate, ChildFollowsParentAndDisableCoordinateSyncKeepsLocal) {
    StageFixture f;
    HN_OBJECT* parent = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 100, 100);
    parent->Local.angle = 16384;  // a quarter turn
    HN_OBJECT* child = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 10, 0);
    child->Relation = REL_CHILD;
    child->ParentSerial = parent->Serial;
    HN_OBJECT* loose = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT | MF_NO_PARENT_COORD), 10, 0);
    loose->Relation = REL_CHILD;
    loose->ParentSerial = parent->Serial;
    loose->Local.angle = 100;
    f.Steps(1);
    EXPECT_NEAR(child->World.x, 100.0f, 1e-3);
    EXPECT_NEAR(child->World.y, 110.0f, 1e-3);
    EXPECT_EQ(child->World.angle, 16384);
    EXPECT_EQ(loose->World.x, 10.0f);
    EXPECT_EQ(loose->World.y, 0.0f);
    EXPECT_EQ(loose->World.angle, 16384 + 100);
    // Both children sit in the parent's child list, not in the layer lists.
    EXPECT_EQ(parent->Children.Count(), 2);
    // The single entry here is the parent, since both children are only in its child list.
    EXPECT_EQ(f.stage->Layers[2]->NormalList.Count, 1);
}

// Serial 999 names no character, so the child is placed in no layer list, yet it stays alive.
TEST(HnObjectUpdate, ChildOfMissingParentIsDrawnNowhere) {
    StageFixture f;
    HN_OBJECT* child = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 10, 10);
    child->Relation = REL_CHILD;
    child->ParentSerial = 999;
    f.Steps(1);
    EXPECT_EQ(f.stage->Layers[2]->NormalList.Count, 0);
    EXPECT_EQ(f.world->LiveCount(), 1);
}

// a attacks and defends, d is a wall 4 pixels away, god is in god mode and shielded starts with
// Invincible 2. After one step there is one attacker and two defenders, a and d, and d is the only
// background-hit object.
TEST(HnObjectUpdate, HitAreasAndCollisionLists) {
    StageFixture f;
    HN_OBJECT* a = f.Spawn(f.Template(MF_CAN_ATTACK | MF_CAN_DEFEND), 50, 50);
    KT_OBJECT* wallT = f.Template(MF_CAN_DEFEND);
    wallT->WALLHIT = 1;
    HN_OBJECT* d = f.Spawn(wallT, 54, 50);
    HN_OBJECT* god = f.Spawn(f.Template(MF_CAN_DEFEND | MF_GOD_MODE), 50, 50);
    HN_OBJECT* shielded = f.Spawn(f.Template(MF_CAN_DEFEND), 50, 50);
    shielded->Invincible = 2;
    f.Steps(1);
    EXPECT_EQ(f.world->Attackers.Count, 1);
    EXPECT_EQ(f.world->Defenders.Count, 2);
    EXPECT_EQ(f.world->BgHitObjects.Count, 1);
    EXPECT_EQ(f.world->BgHitObjects[0], d);
    EXPECT_TRUE(HN_HITBOX::Overlaps(a->AttackArea, d->DefenceArea));
    EXPECT_EQ(god->DefenceArea.Boxes.Count, 0);
    // Invincible counts down by one per step, and two more steps let shielded join the defenders.
    EXPECT_EQ(shielded->Invincible, 1);
    f.Steps(2);
    EXPECT_EQ(f.world->Defenders.Count, 3);  // the shield ran out
}

// The expected pick copies the project's first generator and draws one number modulo 3. The test
// thus needs the search to draw exactly one value from Random[0] over the three candidates.
TEST(HnObjectUpdate, HomingTargetPickedByGameGeneratorAndKeptWhileItQualifies) {
    StageFixture f;
    HN_OBJECT* hunter = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 10, 10);
    HN_OBJECT* e[3];
    for (int i = 0; i < 3; ++i)
        e[i] =
            f.Spawn(f.Template(MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT, 1, 0), 50.0f * static_cast<float>(i), 50);
    f.Steps(1);  // the defence boxes become allowed
    Mt19937 copy = f.project->Random[0];
    const uint32_t pick = copy.Next() % 3u;
    HN_OBJECT* t = hunter->FindRelated(RELATED_HOMING_AERIAL, 0);
    ASSERT_EQ(t, e[pick]);
    EXPECT_EQ(hunter->HomingTarget, t->Serial);
    // A remembered target is returned even after its category is cleared. Gaining god mode does
    // make it fail, and a new one is chosen.
    t->DefenceCategory = 0;  // its kind is not tested again
    EXPECT_EQ(hunter->FindRelated(RELATED_HOMING_AERIAL, 0), t);
    t->MainFlag |= MF_GOD_MODE;  // no longer qualifies: another one is chosen
    HN_OBJECT* next = hunter->FindRelated(RELATED_HOMING_AERIAL, 0);
    EXPECT_NE(next, t);
    EXPECT_NE(next, nullptr);
    hunter->HomingTarget = -1;  // nothing remembered: no ground enemy qualifies
    EXPECT_EQ(hunter->FindRelated(RELATED_HOMING_GROUND, 0), nullptr);
    // An unknown relation (77) and child indices 16 and -1 all give null.
    EXPECT_EQ(hunter->FindRelated(77, 0), nullptr);
    EXPECT_EQ(hunter->FindRelated(RELATED_CHILD, 16), nullptr);
    EXPECT_EQ(hunter->FindRelated(RELATED_CHILD, -1), nullptr);
}

// Kill queues each character once: the repeated Kill of the parent adds nothing, so the list holds
// 2. One step frees the parent, child and grandchild and leaves only other, with one used slot in
// pool 0.
TEST(HnObjectRelease, ChildrenAndGrandchildrenDieWithTheirParent) {
    StageFixture f;
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
    HN_OBJECT* parent = f.Spawn(t, 10, 10);
    HN_OBJECT* child = f.Spawn(t, 0, 0);
    child->ParentSerial = parent->Serial;
    child->Relation = REL_CHILD;
    HN_OBJECT* grandchild = f.Spawn(t, 0, 0);
    grandchild->ParentSerial = child->Serial;
    grandchild->Relation = REL_CHILD;
    HN_OBJECT* other = f.Spawn(t, 0, 0);
    const int32_t otherSerial = other->Serial;
    f.Steps(1);
    f.world->Kill(parent);
    f.world->Kill(child);  // also queued itself: freed once only
    f.world->Kill(parent);
    EXPECT_EQ(f.world->KillList.Count, 2);
    f.Steps(1);
    EXPECT_EQ(f.world->LiveCount(), 1);
    EXPECT_EQ(f.world->Objects.Count, 1);
    EXPECT_EQ(f.world->Objects[0]->Serial, otherSerial);
    EXPECT_EQ(f.world->Pool(0).Used(), 1);
    (void)grandchild;
}

// a, b and c form a parent cycle (a to c, c to b, b to a). Freeing a frees all three and ends, and
// the self-parented s is freed alone.
TEST(HnObjectRelease, ParentCycleIsFreedOnceAndEnds) {
    StageFixture f;
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
    HN_OBJECT* a = f.Spawn(t, 0, 0);
    HN_OBJECT* b = f.Spawn(t, 0, 0);
    HN_OBJECT* c = f.Spawn(t, 0, 0);
    a->ParentSerial = c->Serial;
    b->ParentSerial = a->Serial;
    c->ParentSerial = b->Serial;
    b->Relation = REL_CHILD;
    f.world->FreeObject(a);
    EXPECT_EQ(f.world->LiveCount(), 0);
    EXPECT_EQ(f.world->Pool(0).Used(), 0);
    // A self-parented character, and a second release of a freed one, do nothing harmful.
    HN_OBJECT* s = f.Spawn(t, 0, 0);
    s->ParentSerial = s->Serial;
    f.world->FreeObject(s);
    EXPECT_EQ(f.world->LiveCount(), 0);
    f.Steps(2);
}

// Serials only grow, so a freed serial, 0 and negative values find nothing.
TEST(HnObjectRelease, FreedCharacterIsNotFoundBySerialAndSerialsAreNotReused) {
    StageFixture f;
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
    HN_OBJECT* a = f.Spawn(t, 0, 0);
    const int32_t serial = a->Serial;
    EXPECT_EQ(f.world->FindBySerial(serial), a);
    f.world->FreeObject(a);
    EXPECT_EQ(f.world->FindBySerial(serial), nullptr);
    HN_OBJECT* b = f.Spawn(t, 0, 0);
    EXPECT_GT(b->Serial, serial);
    EXPECT_EQ(f.world->FindBySerial(0), nullptr);
    EXPECT_EQ(f.world->FindBySerial(-4), nullptr);
}

// The child is both queued for killing and listed under another character. Freeing the parent
// frees it too: it leaves that child list, its queue entry becomes null rather than being removed,
// and both drop out of Attackers.
TEST(HnObjectRelease, DirectReleaseOfAQueuedCharacterLeavesNoDanglingEntry) {
    StageFixture f;
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT | MF_CAN_ATTACK);
    HN_OBJECT* parent = f.Spawn(t, 10, 10);
    HN_OBJECT* child = f.Spawn(t, 10, 10);
    child->ParentSerial = parent->Serial;
    HN_OBJECT* other = f.Spawn(t, 10, 10);
    f.Steps(1);
    EXPECT_EQ(f.world->Attackers.Count, 3);
    HN_OBJECT* kept = f.world->FindBySerial(other->Serial);
    kept->Children.Insert(child, 0);  // as if the pass had placed it under another character
    f.world->Kill(child);
    f.world->FreeObject(parent);  // frees the queued child too
    EXPECT_EQ(kept->Children.Count(), 0);
    EXPECT_EQ(f.world->KillList[0], nullptr);
    EXPECT_EQ(f.world->Attackers.Count, 1);
    EXPECT_EQ(f.world->Attackers[0], other);
    f.Steps(2);
    EXPECT_EQ(f.world->LiveCount(), 1);
    EXPECT_EQ(f.world->Objects.Count, 1);
}

// The shot follows the ship's x (110 after the ship moves). Freeing the ship clears the shot's
// pFollow and its ST_FOLLOWS state.
TEST(HnObjectRelease, FollowedShipReleasedClearsTheFollowers) {
    StageFixture f;
    const KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
    HN_OBJECT* ship = f.Spawn(t, 100, 100);
    HN_OBJECT* shot = f.Spawn(t, 100, 90);
    shot->pFollow = ship;
    shot->FollowBits = 3;
    shot->State |= ST_FOLLOWS;
    f.Steps(1);
    ship->Local.x = 110;
    f.Steps(1);
    EXPECT_FLOAT_EQ(shot->World.x, 110.0f);
    f.world->FreeObject(ship);
    EXPECT_EQ(shot->pFollow, nullptr);
    EXPECT_FALSE(shot->HasState(ST_FOLLOWS));
    f.Steps(1);
}

// TravelDirection must equal HnDirection of the step from MovedFrom to the new position. The last
// move steps by -0 in y, which gives a different direction from +0, as checked below.
TEST(HnObjectUpdate, TravelDirectionFollowsEveryStepIncludingTheSignOfAZeroStep) {
    StageFixture f;
    HN_OBJECT* o = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 100, 100);
    // (from x, from y, to x, to y): the same step twice (the direction may be reused), another step, then
    // +1 along x and +0 along y followed by +1 and -0, which points the other way round.
    struct Move {
        float fromX, fromY, toX, toY;
    };
    const Move moves[] = {{9, 0, 10, 0}, {10, 0, 11, 0}, {11, 0, 11, 3}, {9, 0, 10, 0}, {9, 0, 10, -0.0f}};
    for (const Move& m : moves) {
        o->MovedFrom.x = m.fromX;
        o->MovedFrom.y = m.fromY;
        o->World.x = o->Local.x = m.toX;
        o->World.y = o->Local.y = m.toY;
        ASSERT_TRUE(o->Update());
        EXPECT_EQ(o->TravelDirection, HnDirection(m.toX - m.fromX, m.toY - m.fromY))
            << m.fromX << "," << m.fromY << " -> " << m.toX << "," << m.toY;
    }
    EXPECT_NE(HnDirection(1, -0.0f), HnDirection(1, 0));
}

// A NaN in either component, including inf - inf, gives the direction of standing still. An
// infinite component keeps its direction.
TEST(HnObjectUpdate, DirectionOfAStepThatIsNotANumberIsThatOfStandingStill) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(HnDirection(nan, 0), HnDirection(0, 0));
    EXPECT_EQ(HnDirection(1, nan), HnDirection(0, 0));
    EXPECT_EQ(HnDirection(inf - inf, inf), HnDirection(0, 0));
    EXPECT_EQ(HnDirection(inf, 0), HnDirection(1, 0)) << "infinite steps still have a direction";
}
