/*
 * Tests for HN_ANIM::Step and KT_LLIST. Step turns a negative request into an animation of the
 * fixture's sprite and advances it frame by frame, writing the pattern to show and returning
 * whether it changed since the last step. Other requests leave the pattern as given and return
 * false. Play keeps one HN_ANIM across all steps, because the frame position is state carried
 * between calls. The list test checks that insertion keeps entries sorted by key and that removal
 * and clearing work.
 */
#include "runtime/object/hn_anim.h"

#include <gtest/gtest.h>

#include "runtime/object/kt_llist.h"
#include "runtime/runtime_test_util.h"

using tess::test::RuntimeFixture;

namespace {
struct Shown {
    int32_t pattern;
    bool moved;
};
// Builds one HN_ANIM and calls Step on it steps times with the same request. It records each
// step's pattern and change flag, so the tests can read the whole timeline.
std::vector<Shown> Play(const KT_SPRITE* sprite, int32_t request, int steps) {
    HN_ANIM anim;
    std::vector<Shown> out;
    for (int i = 0; i < steps; ++i) {
        int32_t p = 0;
        const bool moved = anim.Step(sprite, request, p);
        out.push_back({p, moved});
    }
    return out;
}
}  // namespace

TEST(HnAnim, LoopZeroShowsFirstFrameTwoStepsThenThreeEachAndWraps) {
    RuntimeFixture f;
    const auto shown = Play(f.sprite, -1, 14);  // animation 0: LOOP 0, patterns 1, 2, 3 for 3 steps each
    // The selecting step counts as the first of frame 1's three steps, so pattern 1 shows only
    // twice. After that each frame holds three steps, and after step 7 the animation wraps to
    // pattern 1, this time for a full three.
    const int32_t expected[] = {1, 1, 2, 2, 2, 3, 3, 3, 1, 1, 1, 2, 2, 2};
    const bool moved[] = {false, false, true,  false, false, true,  false,
                          false, true,  false, false, true,  false, false};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(shown[i].pattern, expected[i]) << "step " << i;
        EXPECT_EQ(shown[i].moved, moved[i]) << "step " << i;
    }
}

TEST(HnAnim, LoopOneHoldsLastFrameWithoutReportingChange) {
    RuntimeFixture f;
    const auto shown = Play(f.sprite, -2, 14);  // animation 1: LOOP 1
    // From step 5 on, LOOP 1 keeps the last pattern, 3. Only the step that reached it reports a
    // change.
    for (int i = 5; i < 14; ++i) {
        EXPECT_EQ(shown[i].pattern, 3) << "step " << i;
        if (i > 5) {
            EXPECT_FALSE(shown[i].moved) << "step " << i;
        }
    }
    EXPECT_TRUE(shown[5].moved);
}

TEST(HnAnim, RequestsThatAreNotAnimations) {
    RuntimeFixture f;
    HN_ANIM anim;
    int32_t out = -99;
    EXPECT_FALSE(anim.Step(f.sprite, 2, out));  // a pattern number passes through
    EXPECT_EQ(out, 2);
    EXPECT_FALSE(anim.Step(nullptr, -1, out));  // no sprite
    EXPECT_EQ(out, -1);
    EXPECT_FALSE(anim.Step(f.sprite, -50, out));  // no such animation
    EXPECT_EQ(out, -50);
    // Request -1 means animation 0, so a request of INT32_MIN must be refused without negating it.
    EXPECT_FALSE(anim.Step(f.sprite, INT32_MIN, out));  // extreme request: no overflow
    f.sprite->Anims.push_back(KT_SPRITE_ANIM{});        // animation 2 without frames
    EXPECT_FALSE(anim.Step(f.sprite, -3, out));
    // An animation with no frames reports pattern 0 and no change.
    EXPECT_EQ(out, 0);
}

TEST(HnAnim, CountOfOneOrZeroMovesEveryStep) {
    RuntimeFixture f;
    KT_SPRITE_ANIM a;
    a.LOOP = 0;
    // The frame counts 1 and 0 both make each frame last a single step.
    a.Frames.Append(KT_SPRITE_FRAME{1, 1});
    a.Frames.Append(KT_SPRITE_FRAME{2, 0});
    f.sprite->Anims.push_back(a);
    const auto shown = Play(f.sprite, -3, 4);
    EXPECT_EQ(shown[0].pattern, 2);  // the first frame is skipped in the selecting step
    EXPECT_EQ(shown[1].pattern, 1);
    EXPECT_EQ(shown[2].pattern, 2);
    EXPECT_TRUE(shown[3].moved);
}

TEST(KtLlist, AscendingKeysEqualKeysInInsertionOrder) {
    KT_LLIST list;
    HN_OBJECT* tag[6];
    // The tags are distinct non-null pointer values that are never dereferenced; the list only
    // stores and compares them.
    for (int i = 0; i < 6; ++i) tag[i] = reinterpret_cast<HN_OBJECT*>(static_cast<uintptr_t>(16 * (i + 1)));
    list.Insert(tag[0], 1);
    list.Insert(tag[1], -1);
    list.Insert(tag[2], 1);
    list.Insert(tag[3], 0);
    list.Insert(tag[4], INT32_MAX);
    list.Insert(tag[5], INT32_MIN);
    std::vector<HN_OBJECT*> order;
    for (auto* n = list.First(); n != list.End(); n = n->next) order.push_back(n->object);
    // The keys are sorted ascending, and the extreme keys sort correctly. tag[0] and tag[2] share
    // key 1 and stay in the order they were inserted.
    EXPECT_EQ(order, (std::vector<HN_OBJECT*>{tag[5], tag[1], tag[3], tag[0], tag[2], tag[4]}));
    EXPECT_EQ(list.Count(), 6);
    list.RemoveWhere([&](HN_OBJECT* o) { return o == tag[0] || o == tag[5]; });
    order.clear();
    for (auto* n = list.First(); n != list.End(); n = n->next) order.push_back(n->object);
    EXPECT_EQ(order, (std::vector<HN_OBJECT*>{tag[1], tag[3], tag[2], tag[4]}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.First(), list.End());
}
