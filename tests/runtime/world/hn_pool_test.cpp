/*
 * Covers the slot pool and world spawning. Take searches for a free slot from a cursor that starts
 * after slot 0 and wraps around, Give frees a slot only when it belongs to that pool and is in
 * use, and sizes of zero or less give an empty pool. SpawnObject falls back to pool 1 for
 * important characters, reports a pool-full error when that pool is exhausted too, and fills each
 * new character from reset values, the template's parameters and its kind.
 */
#include "runtime/world/hn_pool.h"

#include <gtest/gtest.h>

#include "runtime/runtime_test_util.h"
#include "runtime/world/debug_error.h"

using tess::test::RuntimeFixture;

// The search begins at slot 1 and wraps, so slot 0 is handed out last. After ten takes the pool is
// full and Take returns null.
TEST(HnPool, FreshPoolOfTenTakesSlotsOneToNineThenZero) {
    HN_POOL pool(0, 10);
    std::vector<int32_t> order;
    for (int i = 0; i < 10; ++i) order.push_back(pool.IndexOf(pool.Take()));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Used(), 10);
}

// After slots 1 to 5 are taken and slot 3 is freed, the cursor carries on through 6, 7, 8, 9 and 0
// before it reaches 3 again.
TEST(HnPool, FreedSlotIsTakenAgainOnlyAfterTheCursorWraps) {
    HN_POOL pool(0, 10);
    HN_OBJECT* taken[6] = {};
    for (int i = 1; i <= 5; ++i) taken[i] = pool.Take();
    pool.Give(*taken[3]->pSlot);
    EXPECT_EQ(pool.IndexOf(pool.Take()), 6);
    for (int i = 7; i <= 9; ++i) EXPECT_EQ(pool.IndexOf(pool.Take()), i);
    EXPECT_EQ(pool.IndexOf(pool.Take()), 0);
    EXPECT_EQ(pool.IndexOf(pool.Take()), 3);
}

// Pool b has id 1, so it ignores a slot taken from pool a (id 0). Freeing a slot twice counts only
// once.
TEST(HnPool, GiveIgnoresForeignAndFreeSlots) {
    HN_POOL a(0, 2), b(1, 2);
    HN_OBJECT* o = a.Take();
    b.Give(*o->pSlot);
    EXPECT_EQ(a.Used(), 1);
    HN_SLOT& slot = *o->pSlot;
    a.Give(slot);
    a.Give(slot);  // second give of the same slot: nothing
    EXPECT_EQ(a.Used(), 0);
}

TEST(HnPool, EmptyAndNegativePoolsRefuse) {
    HN_POOL zero(0, 0), negative(0, -5);
    EXPECT_EQ(zero.Take(), nullptr);
    EXPECT_EQ(negative.Take(), nullptr);
    // A negative size is reported as 0.
    EXPECT_EQ(negative.Size(), 0);
}

TEST(HnWorldSpawn, FullNormalPoolStillSpawnsImportantCharacter) {
    // The normal pool holds 10 and the important pool holds 2. This is traced below: ten normal
    // spawns succeed, the eleventh fails, and two important spawns land in pool 1.
    RuntimeFixture f(10, 2);
    const KT_OBJECT* normal = f.Template();
    const KT_OBJECT* important = f.Template(MF_IMPORTANT);
    for (int i = 0; i < 10; ++i) ASSERT_NE(f.world->SpawnObject(normal, nullptr), nullptr);
    EXPECT_EQ(f.world->SpawnObject(normal, nullptr), nullptr);
    HN_OBJECT* o = f.world->SpawnObject(important, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pSlot->Pool, 1);

    // Only the third important spawn, which finds pool 1 full, adds to the error count. It records
    // no record id (-1) and a detail of 0.
    const int32_t errorsBefore = DebugError.Count;
    ASSERT_NE(f.world->SpawnObject(important, nullptr), nullptr);
    EXPECT_EQ(f.world->SpawnObject(important, nullptr), nullptr);
    EXPECT_EQ(DebugError.Count, errorsBefore + 1);
    EXPECT_EQ(DebugError.Kind, DEBUG_ERROR::KIND_POOL_FULL);
    EXPECT_EQ(DebugError.RecordId, -1);
    EXPECT_EQ(DebugError.Detail, 0);
}

TEST(HnWorldSpawn, ResetValuesAndTemplateValues) {
    RuntimeFixture f;
    KT_OBJECT* t = f.Template(MF_CAN_DEFEND, -2, 1);
    // The values 30, 5, 2 and 700 come back as Life (and MaxLife), Attack, Defence and Score.
    t->PARAM = {-2, 30, 5, 2, 700, 0, 0, 0, 0, 0, 0};
    HN_OBJECT* o = f.world->SpawnObject(t, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Serial, 1);
    EXPECT_EQ(o->HomingTarget, -1);
    EXPECT_EQ(o->Local.scale, 65536);
    EXPECT_EQ(o->Local.color.a, 1.0f);
    EXPECT_EQ(o->Local.color2.r, 1.0f);
    EXPECT_EQ(o->PatternRequest, -2);
    EXPECT_EQ(o->Life, 30);
    EXPECT_EQ(o->MaxLife, 30);
    EXPECT_EQ(o->Attack, 5);
    EXPECT_EQ(o->Defence, 2);
    EXPECT_EQ(o->Score, 700);
    EXPECT_EQ(o->MainFlag, MF_CAN_DEFEND);
    // MAIN_KIND 1 (ground enemy): mask 0, category 2, display priority 7.
    EXPECT_EQ(o->AttackMask, 0);
    EXPECT_EQ(o->DefenceCategory, 2);
    EXPECT_EQ(o->DisplayPriority, 7);
    // A null template spawns nothing and does not use up a serial, so the counter stays at 2 after
    // the single spawn.
    EXPECT_EQ(f.world->SpawnObject(nullptr, nullptr), nullptr);
    EXPECT_EQ(f.world->SerialCounter, 2);
}

TEST(HnWorldSpawn, UserDefinedKindAndUnknownKind) {
    RuntimeFixture f;
    // For kind 12, the attack mask, defence category and priority are copied from KINDATK, KINDDEF
    // and KINDPRIO. For kind 99 they fall back to 0, 0 and 3.
    KT_OBJECT* user = f.Template(0, 1, 12);
    user->KINDATK = 0x30;
    user->KINDDEF = 0x0C;
    user->KINDPRIO = 5;
    HN_OBJECT* o = f.world->SpawnObject(user, nullptr);
    EXPECT_EQ(o->AttackMask, 0x30);
    EXPECT_EQ(o->DefenceCategory, 0x0C);
    EXPECT_EQ(o->DisplayPriority, 5);
    HN_OBJECT* odd = f.world->SpawnObject(f.Template(0, 1, 99), nullptr);
    EXPECT_EQ(odd->AttackMask, 0);
    EXPECT_EQ(odd->DefenceCategory, 0);
    EXPECT_EQ(odd->DisplayPriority, 3);
}
