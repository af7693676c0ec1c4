// Releasing characters: a batch (a parent with its children) leaves every list that borrowed them, and the
// characters left keep their order everywhere, since list order is game state (update, drawing and firing
// order, the emitters' stepping order).
#include "runtime/world/hn_world.h"

#include <gtest/gtest.h>

#include <vector>

#include "project/kt_danmak.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/stage/hn_barrage.h"

using tess::test::RuntimeFixture;

namespace {
std::vector<HN_OBJECT*> Entries(const KT_ARRAY<HN_OBJECT*>& list) {
    return std::vector<HN_OBJECT*>(list.begin(), list.end());
}
}  // namespace

TEST(WorldRelease, AMixedBatchLeavesTheRestInTheirOrder) {
    RuntimeFixture f(32, 4);
    HN_WORLD& w = *f.world;
    KT_OBJECT* t = f.Template(0u);
    auto* pattern = static_cast<KT_DANMAK*>(f.project->NewRecord(KT_KIND_DANMAK));
    HN_OBJECT* root = f.Spawn(t, 0, 0);
    std::vector<HN_OBJECT*> s;  // s[1], s[3] and s[5] are children of root
    for (int i = 0; i < 6; ++i) s.push_back(f.Spawn(t, 0, 0));
    ASSERT_NE(root, nullptr);
    for (HN_OBJECT* o : s) ASSERT_NE(o, nullptr);
    for (int i : {1, 3, 5}) s[static_cast<size_t>(i)]->ParentSerial = root->Serial;
    const int32_t liveBefore = w.LiveCount();

    HN_PLAYER* p = HN_PLAYER::Create(w, nullptr);
    w.Players.Push(p);
    p->Ship = s[3];
    for (int i = 0; i < 6; ++i) p->Shots[0].Push(s[static_cast<size_t>(i)]);
    p->Shots[2].Push(s[4]);
    p->Shots[2].Push(s[5]);
    p->Options[0].Character = s[1];
    p->Options[1].Character = s[4];
    p->Options[1].Shots[0].Push(s[2]);
    p->Options[1].Shots[0].Push(s[1]);
    // Emitters of kept and released owners, interleaved.
    std::vector<HN_BARRAGE*> b;
    for (HN_OBJECT* owner : {s[0], root, s[5], s[0], s[4], s[3]})
        b.push_back(w.AddBarrage(pattern, t, owner));
    for (HN_BARRAGE* e : b) ASSERT_NE(e, nullptr);
    const std::vector<int32_t> keptIds = {b[0]->Id, b[3]->Id, b[4]->Id};

    w.FreeObject(root);

    EXPECT_EQ(w.LiveCount(), liveBefore - 4);
    std::vector<HN_OBJECT*> live;
    for (HN_OBJECT* o : w.Objects)
        if (o != nullptr) live.push_back(o);
    EXPECT_EQ(live, (std::vector<HN_OBJECT*>{s[0], s[2], s[4]}));
    EXPECT_EQ(p->Ship, nullptr);
    EXPECT_EQ(Entries(p->Shots[0]), (std::vector<HN_OBJECT*>{s[0], s[2], s[4]}));
    EXPECT_EQ(Entries(p->Shots[2]), (std::vector<HN_OBJECT*>{s[4]}));
    EXPECT_EQ(p->Options[0].Character, nullptr);
    EXPECT_EQ(p->Options[1].Character, s[4]);
    EXPECT_EQ(Entries(p->Options[1].Shots[0]), (std::vector<HN_OBJECT*>{s[2]}));
    std::vector<int32_t> ids;
    for (const HN_BARRAGE* e : w.Barrages) ids.push_back(e != nullptr ? e->Id : 0);
    EXPECT_EQ(ids, keptIds);
}
