#include "runtime/object/hn_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/runtime_test_util.h"
#include "runtime/world/debug_error.h"

using tess::test::RuntimeFixture;

namespace {

// The slot search the pools had before the free-slot bitmap, kept as the reference for the order in which
// spawns get their slots (the golden world hash and every replay depend on that order): the cursor moves
// on by one, wrapping, up to size times and takes the first free slot.
struct SlotByStepModel {
    int32_t cursor = 0;
    int32_t used = 0;
    std::vector<bool> inUse;

    explicit SlotByStepModel(int32_t size) : inUse(static_cast<size_t>(size > 0 ? size : 0)) {}
    int32_t Size() const { return static_cast<int32_t>(inUse.size()); }
    int32_t Take() {
        if (used >= Size()) return -1;
        for (int32_t n = 0; n < Size(); ++n) {
            cursor = cursor + 1 >= Size() ? 0 : cursor + 1;
            if (inUse[static_cast<size_t>(cursor)]) continue;
            inUse[static_cast<size_t>(cursor)] = true;
            ++used;
            return cursor;
        }
        return -1;
    }
    void Give(int32_t i) {
        if (!inUse[static_cast<size_t>(i)]) return;
        inUse[static_cast<size_t>(i)] = false;
        --used;
    }
    void Clear() {
        inUse.assign(inUse.size(), false);
        cursor = used = 0;
    }
};

// Runs `ops` on a pool and on the model side by side: "T" take, "Gk" give slot k (free or not), "C" clear,
// "Tn" n takes. Every take must return the model's slot; cursor and used count must agree throughout.
void ExpectSameOrderAsModel(int32_t poolId, int32_t size, const std::string& ops) {
    HN_POOL pool(poolId, size);
    SlotByStepModel model(size);
    std::istringstream in(ops);
    std::string op;
    int32_t step = 0;
    while (in >> op) {
        const int32_t arg = op.size() > 1 ? std::stoi(op.substr(1)) : 1;
        for (int32_t r = 0; r < (op[0] == 'T' ? arg : 1); ++r) {
            SCOPED_TRACE("size " + std::to_string(size) + ", op " + std::to_string(step) + " " + op);
            if (op[0] == 'T') {
                HN_OBJECT* o = pool.Take();
                const int32_t want = model.Take();
                ASSERT_EQ(o == nullptr ? -1 : pool.IndexOf(o), want);
                if (o != nullptr) {
                    EXPECT_EQ(o->pSlot->Pool, poolId);
                }
            } else if (op[0] == 'G') {
                pool.Give(pool.Slot(arg));
                model.Give(arg);
            } else {
                pool.Clear();
                model.Clear();
            }
            ASSERT_EQ(pool.Cursor(), model.cursor);
            ASSERT_EQ(pool.Used(), model.used);
        }
        ++step;
    }
}

}  // namespace

TEST(HnPool, SlotOrderMatchesTheStepByStepSearch) {
    struct Case {
        int32_t size;
        const char* ops;
    };
    const Case cases[] = {
        {1, "T T G0 T T C T"},                      // a pool of one: slot 0 again and again, full between
        {10, "T5 G3 T4 T T T G0 G9 T T"},           // freed slots come back only after the cursor wraps
        {10, "T10 T G9 G0 T T T G5 T"},             // full pool refuses; wrap lands on the right free slot
        {64, "T64 G63 G0 T T T G31 G32 T T"},       // one whole word: its last bit, then wrap to bit 0
        {65, "T65 G64 T G0 T G63 G64 T T"},         // a second word holding a single slot
        {130, "T129 G5 G70 G128 T T T T C T3"},     // free slots in three words, found in cursor order
        {130, "T70 G1 G2 G3 T60 T T T G129 T"},     // the search wraps from the last word to the first
        {200, "T200 G199 T G0 G100 G150 T T T T"},  // gaps ahead of and behind the cursor
        {0, "T T C T"},                             // an empty pool never hands out a slot
    };
    for (const Case& c : cases) {
        ExpectSameOrderAsModel(0, c.size, c.ops);
        ExpectSameOrderAsModel(1, c.size, c.ops);
    }
}

TEST(HnPool, SlotOrderMatchesTheStepByStepSearchOnLongRandomRuns) {
    // Nearly full pools with spawns and kills mixed, the case the bitmap exists for.
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    for (const int32_t size : {63, 64, 129, 1000}) {
        std::string ops = "T" + std::to_string(size - 3);
        for (int32_t i = 0; i < 3000; ++i)
            ops += next() % 2 == 0 ? " T" : " G" + std::to_string(next() % static_cast<uint32_t>(size));
        ExpectSameOrderAsModel(0, size, ops);
    }
}

TEST(HnWorldSpawn, NormalAndImportantPoolsKeepTheirOwnRoundRobin) {
    RuntimeFixture f(6, 3);
    const KT_OBJECT* normal = f.Template();
    const KT_OBJECT* important = f.Template(MF_IMPORTANT);
    SlotByStepModel model0(6), model1(3);
    std::vector<HN_OBJECT*> live;
    // Spawns alternate between the pools, every third character is released again.
    for (int32_t i = 0; i < 40; ++i) {
        const bool vip = i % 3 == 1;
        HN_OBJECT* o = f.world->SpawnObject(vip ? important : normal, nullptr);
        const int32_t want = vip ? model1.Take() : model0.Take();
        ASSERT_EQ(o == nullptr ? -1 : o->pSlot->Index, want) << "spawn " << i;
        if (o == nullptr) continue;
        EXPECT_EQ(o->pSlot->Pool, vip ? 1 : 0);
        if (i % 3 != 0) continue;
        (vip ? model1 : model0).Give(o->pSlot->Index);
        f.world->FreeObject(o);
    }
}

TEST(HnPool, FreshPoolOfTenTakesSlotsOneToNineThenZero) {
    HN_POOL pool(0, 10);
    std::vector<int32_t> order;
    for (int i = 0; i < 10; ++i) order.push_back(pool.IndexOf(pool.Take()));
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    EXPECT_EQ(pool.Take(), nullptr);
    EXPECT_EQ(pool.Used(), 10);
}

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
    EXPECT_EQ(negative.Size(), 0);
}

TEST(HnWorldSpawn, FullNormalPoolStillSpawnsImportantCharacter) {
    RuntimeFixture f(10, 2);
    const KT_OBJECT* normal = f.Template();
    const KT_OBJECT* important = f.Template(MF_IMPORTANT);
    for (int i = 0; i < 10; ++i) ASSERT_NE(f.world->SpawnObject(normal, nullptr), nullptr);
    EXPECT_EQ(f.world->SpawnObject(normal, nullptr), nullptr);
    HN_OBJECT* o = f.world->SpawnObject(important, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pSlot->Pool, 1);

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
    EXPECT_EQ(f.world->SpawnObject(nullptr, nullptr), nullptr);
    EXPECT_EQ(f.world->SerialCounter, 2);
}

TEST(HnWorldSpawn, UserDefinedKindAndUnknownKind) {
    RuntimeFixture f;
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
