/*
 * Checks that Mt19937 produces the same words as std::mt19937 for several seeds over more than
 * three 624-word tables, that a new or re-Init'ed generator starts like seed 5489, that a copy
 * continues the same stream on its own, and that an Index outside the table makes Next regenerate
 * instead of reading past it.
 */
#include "data/mt19937.h"

#include <gtest/gtest.h>

#include <random>

namespace {

TEST(Mt19937, MatchesStdMt19937PastTwoRegenerations) {
    for (uint32_t seed : {0u, 1u, 5489u, 19650218u, 0x50B41D78u, 0xFFFFFFFFu}) {
        Mt19937 mine;
        mine.Seed(seed);
        std::mt19937 reference(seed);
        for (int i = 0; i < 624 * 3 + 17; ++i)
            ASSERT_EQ(mine.Next(), reference()) << "seed " << seed << " step " << i;
    }
}

TEST(Mt19937, NewGeneratorIsSeed5489AndReseedingRestarts) {
    Mt19937 fresh;
    EXPECT_EQ(fresh.Index, 624);
    EXPECT_EQ(fresh.Next(), 3499211612u);
    std::mt19937 reference;  // the standard default seed is 5489 as well
    reference();
    for (int i = 0; i < 1000; ++i) fresh.Next(), reference();

    fresh.Seed(5489);
    Mt19937 other;
    for (int i = 0; i < 700; ++i) ASSERT_EQ(fresh.Next(), other.Next());

    // A copy continues the same stream independently.
    Mt19937 copy = fresh;
    EXPECT_EQ(copy.Next(), fresh.Next());

    fresh.Init();
    EXPECT_EQ(fresh.Next(), 3499211612u);
}

TEST(Mt19937, CorruptIndexRegeneratesInsteadOfReadingOutside) {
    Mt19937 g;
    g.Index = -5;
    (void)g.Next();
    // After a forced regeneration, handing out the one word leaves Index at 1, whether it started
    // negative or far too large.
    EXPECT_EQ(g.Index, 1);
    g.Index = 100000;
    (void)g.Next();
    EXPECT_EQ(g.Index, 1);
}

}  // namespace
