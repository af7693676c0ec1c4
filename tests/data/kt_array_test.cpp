/*
 * Pins KT_ARRAY's storage rules: 16 inline slots, a move to the heap on the first push past
 * capacity with doubling after, exact capacity from Reserve, and Reset or Init returning to the
 * inline slots. Removal by index keeps order and ignores indices out of range; a copy gets storage
 * of its own, while a move leaves the source empty and inline.
 */
#include "data/kt_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace {

TEST(KtArray, SeventeenthPushMovesToHeapOf32InOrderAndResetReturnsInline) {
    KT_ARRAY<int64_t> a;
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Capacity, 16);
    EXPECT_TRUE(a.IsInline());
    for (int64_t i = 0; i < 16; ++i) a.Push(i * 3);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.Capacity, 16);

    // Push returns a reference to the stored element; this 17th push doubles 16 to 32, and the
    // first 16 values must survive the move to the heap.
    int64_t& stored = a.Push(16 * 3);
    EXPECT_EQ(stored, 48);
    EXPECT_FALSE(a.IsInline());
    EXPECT_EQ(a.Capacity, 32);
    EXPECT_EQ(a.Count, 17);
    for (int64_t i = 0; i < 17; ++i) EXPECT_EQ(a[static_cast<int32_t>(i)], i * 3);

    // Sixteen more pushes make 33 elements: the 33rd exceeds 32 and doubles it to 64.
    for (int64_t i = 17; i < 33; ++i) a.Push(i);
    EXPECT_EQ(a.Capacity, 64);

    a.Reset();
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Capacity, 16);
    EXPECT_TRUE(a.IsInline());
}

TEST(KtArray, ReserveGivesExactCapacityThenPushDoubles) {
    KT_ARRAY<void*> a;
    a.Reserve(16);
    EXPECT_TRUE(a.IsInline());
    EXPECT_EQ(a.Capacity, 16);

    a.Push(nullptr);
    // Reserve gives the exact request, not a doubled one, and keeps the count.
    a.Reserve(20);
    EXPECT_EQ(a.Capacity, 20);
    EXPECT_EQ(a.Count, 1);
    a.Reserve(10);  // never shrinks
    EXPECT_EQ(a.Capacity, 20);

    for (int i = 1; i < 20; ++i) a.Push(&a);
    EXPECT_EQ(a.Capacity, 20);
    // Doubling starts from the current capacity, so 20 becomes 40, not a power of two.
    a.Push(nullptr);  // the 21st
    EXPECT_EQ(a.Capacity, 40);
    EXPECT_EQ(a.Count, 21);
    EXPECT_EQ(a[0], nullptr);
    EXPECT_EQ(a[19], &a);

    // 16-byte elements follow the same rules.
    struct Pair {
        int64_t A, B;
    };
    KT_ARRAY<Pair> pairs;
    pairs.Reserve(17);
    EXPECT_EQ(pairs.Capacity, 17);
    pairs.PushInt(Pair{1, 2});  // alias of Push
    EXPECT_EQ(pairs[0].B, 2);
}

TEST(KtArray, InitZeroesInlineSlotsAndRemoveAtKeepsOrder) {
    KT_ARRAY<int32_t> a;
    for (int i = 0; i < 40; ++i) a.PushInt(i);
    a.RemoveAt(0);
    // After the first removal the array holds 1..39, so index 10 holds 11.
    a.RemoveAt(10);  // removes the value 11
    a.RemoveAt(-1);
    a.RemoveAt(1000);
    ASSERT_EQ(a.Count, 38);
    EXPECT_EQ(a[0], 1);
    EXPECT_EQ(a[9], 10);
    EXPECT_EQ(a[10], 12);
    EXPECT_EQ(a[37], 39);

    a.Init();
    EXPECT_EQ(a.Count, 0);
    EXPECT_TRUE(a.IsInline());
    for (int i = 0; i < 16; ++i) EXPECT_EQ(a.Inline[i], 0);
}

TEST(KtArray, CopyAndMoveKeepElementsAndOwnership) {
    for (int n : {3, 40}) {  // inline and heap
        KT_ARRAY<int32_t> a;
        for (int i = 0; i < n; ++i) a.Push(i);
        KT_ARRAY<int32_t> copy(a);
        KT_ARRAY<int32_t> moved(std::move(a));
        EXPECT_EQ(a.Count, 0);
        EXPECT_TRUE(a.IsInline());
        ASSERT_EQ(copy.Count, n);
        ASSERT_EQ(moved.Count, n);
        EXPECT_NE(copy.Items, moved.Items);
        for (int i = 0; i < n; ++i) {
            EXPECT_EQ(copy[i], i);
            EXPECT_EQ(moved[i], i);
        }
        EXPECT_EQ(moved.IsInline(), n <= 16);
        KT_ARRAY<int32_t> assigned;
        assigned = moved;
        assigned = std::move(copy);
        EXPECT_EQ(assigned.Count, n);
    }
}

}  // namespace
