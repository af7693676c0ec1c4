// The stage record: the layer upgrade of stages stored without VERSION, the split of the timeline into
// time and position lists with their exact order, and the collection of the records a stage can spawn.
#include "project/kt_stage.h"

#include <gtest/gtest.h>

#include "data/kt_node.h"
#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project_test_util.h"

namespace {

// A stage node without VERSION whose layers have the given KINDs.
void StoreOldStage(KT_NODE& n, std::initializer_list<int32_t> kinds, int32_t mainPrio) {
    n.WriteInt("MAINPRIO", mainPrio);
    n.WriteInt("PRIONUM", static_cast<int32_t>(kinds.size()));
    int32_t i = 0;
    for (int32_t k : kinds) {
        KT_NODE& c = *n.CreateIndexedChild("PRIO", i);
        c.WriteInt("KIND", k);
        c.WriteInt("ID", 100 + i);
        ++i;
    }
}

std::vector<int32_t> Kinds(const KT_STAGE& s) {
    std::vector<int32_t> out;
    for (const auto& l : s.Layers) out.push_back(l->KIND);
    return out;
}

KT_STAGE_PLACE& AddPlace(KT_STAGE& s, int32_t type, int32_t time, int32_t x, int32_t y) {
    auto p = std::make_unique<KT_STAGE_PLACE>();
    p->TYPE = type;
    p->TIME = time;
    p->POSX = x;
    p->POSY = y;
    s.Events.push_back(std::move(p));
    return *s.Events.back();
}

std::vector<KT_STAGE_PLACE*> Places(KT_STAGE& s, std::initializer_list<int32_t> indices) {
    std::vector<KT_STAGE_PLACE*> out;
    for (int32_t i : indices) out.push_back(s.Events[static_cast<size_t>(i)].get());
    return out;
}

}  // namespace

TEST(KtStage, OldFiveKindLayersBecomeTheNineCharacterLayers) {
    struct Case {
        int32_t mainPrio;
        int32_t expectedMain;
    };
    for (const Case c : {Case{0, 0}, Case{5, 9}, Case{2, 4}, Case{3, 5}, Case{4, 8}, Case{-1, -1}}) {
        SCOPED_TRACE(c.mainPrio);
        KT_NODE n;
        n.Init();
        StoreOldStage(n, {0, 1, 2, 3, 4, 5}, c.mainPrio);
        KT_STAGE s;
        s.Read(n);
        EXPECT_EQ(Kinds(s), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        // The main layer is still the layer it named before (its ID says which).
        EXPECT_EQ(s.MAINPRIO, c.expectedMain);
        if (c.mainPrio >= 0) {
            EXPECT_EQ(s.MainLayer()->ID, 100 + c.mainPrio);
        }
        // Inserted layers are new default layers.
        EXPECT_EQ(s.Layers[2]->DRAWCOLOR, 0xFFFFFFFFu);
        EXPECT_EQ(s.Layers[2]->POWER, 1);
        n.Free();
    }
}

TEST(KtStage, StagesWithVersionKeepTheirLayers) {
    KT_NODE n;
    n.Init();
    StoreOldStage(n, {0, 2, 5}, 1);
    n.WriteInt("VERSION", 1);
    KT_STAGE s;
    s.Read(n);
    EXPECT_EQ(Kinds(s), (std::vector<int32_t>{0, 2, 5}));
    EXPECT_EQ(s.MAINPRIO, 1);
    n.Free();
}

TEST(KtStage, InsertLayerMovesTheMainLayerIndexWithTheLayer) {
    auto s = KT_STAGE::CreateNew();  // KIND 1..9
    s->MAINPRIO = 3;                 // KIND 4
    s->InsertLayer(0, 4);            // inserted at position 3: the main layer moves back
    EXPECT_EQ(s->MAINPRIO, 4);
    EXPECT_EQ(s->MainLayer()->KIND, 4);
    s->InsertLayer(0, 9);  // after the main layer
    EXPECT_EQ(s->MAINPRIO, 4);
    s->InsertLayer(0, 42);  // no such layer: nothing
    EXPECT_EQ(s->Layers.size(), 11u);
}

TEST(KtStage, TimePlacementsSortByTimeInTheExchangeOrder) {
    KT_STAGE s;
    AddPlace(s, 0, 5, 0, 0);
    AddPlace(s, 0, 5, 0, 0);
    AddPlace(s, 0, 3, 0, 0);
    s.SplitEvents(0, 0, 0);
    // 3, then the second 5, then the first 5.
    EXPECT_EQ(s.TimeEvents, Places(s, {2, 1, 0}));
    EXPECT_TRUE(s.PositionEvents.empty());
    EXPECT_EQ(s.TimeCursor, 0);
}

TEST(KtStage, SplitAtALaterFrameDropsWhatIsPast) {
    for (int32_t dir : {KT_STAGE::DIR_VERTICAL, KT_STAGE::DIR_HORIZONTAL}) {
        SCOPED_TRACE(dir);
        KT_STAGE s;
        s.STAGEDIR = dir;
        AddPlace(s, 0, 400, 0, 0);    // 0: time, already past at 500
        AddPlace(s, 0, 500, 0, 0);    // 1
        AddPlace(s, 0, 900, 0, 0);    // 2
        AddPlace(s, 1, 0, 50, 300);   // 3: position
        AddPlace(s, 1, 0, 200, 100);  // 4
        AddPlace(s, 1, 0, 150, 200);  // 5
        s.SplitEvents(0, 100, 200);
        EXPECT_EQ(s.TimeEvents.size(), 3u);
        ASSERT_EQ(s.PositionEvents.size(), 3u);
        if (dir == KT_STAGE::DIR_VERTICAL)
            EXPECT_EQ(s.PositionEvents, Places(s, {3, 5, 4}));  // descending POSY
        else
            EXPECT_EQ(s.PositionEvents, Places(s, {3, 5, 4}));  // ascending POSX
        s.PositionCursor = 2;
        s.SplitEvents(500, 100, 200);
        EXPECT_EQ(s.TimeEvents, Places(s, {1, 2}));
        EXPECT_EQ(s.PositionCursor, 0);
        if (dir == KT_STAGE::DIR_VERTICAL)
            EXPECT_EQ(s.PositionEvents, Places(s, {5, 4}));  // POSY 300 > 200 is already scrolled past
        else
            EXPECT_EQ(s.PositionEvents, Places(s, {5, 4}));  // POSX 50 < 100 is already past
    }
}

TEST(KtStage, PositionPlacementsNeedAKnownDirection) {
    KT_STAGE s;
    s.STAGEDIR = 2;
    AddPlace(s, 1, 0, 10, 10);
    AddPlace(s, 0, 7, 0, 0);
    s.SplitEvents(0, 0, 0);
    EXPECT_TRUE(s.PositionEvents.empty());
    EXPECT_EQ(s.TimeEvents.size(), 1u);
}

namespace {

// A project with linked records for the collection walks.
struct WalkFixture {
    KT_PROJECT project;
    KT_OBJECT* NewObject() { return static_cast<KT_OBJECT*>(project.NewRecord(KT_KIND_OBJECT)); }
    KT_SCRIPT* NewScript() { return static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT)); }
    // A script whose sheet 0 (gate at 0, 0) holds one ATTACK cell.
    KT_SCRIPT* AttackScript(int32_t command, std::initializer_list<std::pair<int32_t, int32_t>> params) {
        KT_SCRIPT* s = NewScript();
        KT_SCRIPT_LOGIC& c = s->Sheet[0].Cells[1];
        c.GROUP = KT_SCRIPT_ATTACK;
        c.INDEX = static_cast<uint8_t>(command);
        for (auto [p, v] : params) c.PARAM[p] = v;
        return s;
    }
    static int Count(const std::vector<KT_REF>& list, const KT_MNG* r) {
        return static_cast<int>(
            std::count_if(list.begin(), list.end(), [r](const KT_REF& x) { return x.Raw() == r; }));
    }
};

}  // namespace

TEST(KtStage, CollectObjectsFollowsPlacementsScriptsAndEndsOnCycles) {
    WalkFixture f;
    KT_OBJECT* enemy = f.NewObject();
    KT_OBJECT* bullet = f.NewObject();
    KT_OBJECT* item = f.NewObject();
    KT_OBJECT* member = f.NewObject();
    auto* map = f.project.NewRecord(KT_KIND_SCROLL);
    auto* group = static_cast<KT_GROUP*>(f.project.NewRecord(KT_KIND_GROUP));
    group->Members.push_back({0, 0, 0, KT_REF(member->GUID), KT_REF()});
    group->Members.push_back({0, 0, 0, KT_REF(0), KT_REF()});
    // The enemy shoots the bullet; the bullet's script shoots the enemy again (a cycle).
    enemy->Scripts.emplace_back(f.AttackScript(KT_ATTACK_SHOT, {{8, bullet->GUID}})->GUID);
    bullet->Scripts.emplace_back(f.AttackScript(KT_ATTACK_SHOT, {{8, enemy->GUID}})->GUID);
    // A script sheet without a gate is not looked at.
    KT_SCRIPT* hidden = f.AttackScript(KT_ATTACK_SHOT, {{8, item->GUID}});
    hidden->Sheet[0].GATEX = -1;
    member->Scripts.emplace_back(hidden->GUID);

    auto stage = KT_STAGE::CreateNew();
    stage->pProject = &f.project;
    stage->Layers[0]->KIND = 0;
    stage->Layers[0]->SCROLLGUID = KT_REF(map->GUID);
    KT_STAGE_PLACE& p0 = AddPlace(*stage, 0, 0, 0, 0);
    p0.OBJECTGUID = KT_REF(enemy->GUID);
    p0.ITEMGUID = KT_REF(item->GUID);
    KT_STAGE_PLACE& p1 = AddPlace(*stage, 0, 10, 0, 0);
    p1.MODE = 1;
    p1.GROUPGUID = KT_REF(group->GUID);
    f.project.Link();
    stage->Link();
    stage->CollectObjects();

    const auto& pre = stage->Preload;
    EXPECT_EQ(WalkFixture::Count(pre, enemy),
              2);  // placement, and again from the bullet with more depth left
    EXPECT_GE(WalkFixture::Count(pre, bullet), 1);
    EXPECT_EQ(WalkFixture::Count(pre, item), 1);  // the placement's item only, not the gateless sheet's
    EXPECT_EQ(WalkFixture::Count(pre, member), 1);
    EXPECT_EQ(WalkFixture::Count(pre, map), 1);
    EXPECT_EQ(WalkFixture::Count(pre, nullptr), 1);  // the member without a record is listed too
    EXPECT_EQ(pre.front().Raw(), enemy);
    EXPECT_LT(pre.size(), 20u);

    // Collecting again gives the same list.
    const std::vector<KT_REF> first = pre;
    stage->CollectObjects();
    ASSERT_EQ(stage->Preload.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(stage->Preload[i].Raw(), first[i].Raw());
}

TEST(KtStage, CollectionOfALongChainStopsAtTheDepthLimit) {
    WalkFixture f;
    std::vector<KT_OBJECT*> chain;
    for (int i = 0; i < 120; ++i) chain.push_back(f.NewObject());
    for (int i = 0; i + 1 < 120; ++i)
        chain[i]->Scripts.emplace_back(f.AttackScript(KT_ATTACK_CHILD, {{1, chain[i + 1]->GUID}})->GUID);
    auto stage = KT_STAGE::CreateNew();
    stage->pProject = &f.project;
    AddPlace(*stage, 0, 0, 0, 0).OBJECTGUID = KT_REF(chain[0]->GUID);
    f.project.Link();
    stage->Link();
    stage->CollectObjects();
    // The placement's object is walked with 100 left; each child one less; the object reached with 0 left
    // is listed but not walked.
    EXPECT_EQ(stage->Preload.size(), 101u);
    EXPECT_EQ(stage->Preload.back().Raw(), chain[100]);
    EXPECT_EQ(chain[99]->WalkDepth, 1);
    EXPECT_EQ(chain[100]->WalkDepth, 0);
}

TEST(KtStage, CollectionEntersEachTemplateOncePerWalk) {
    // A ladder: each template makes the next one and the one after. Entering a template again whenever a
    // path with more depth left reaches it re-listed its references once per level (quadratic and worse);
    // each template is now walked once, so each lists its two references once.
    WalkFixture f;
    std::vector<KT_OBJECT*> ladder;
    for (int i = 0; i < 60; ++i) ladder.push_back(f.NewObject());
    for (int i = 0; i < 60; ++i) {
        if (i + 1 < 60)
            ladder[i]->Scripts.emplace_back(
                f.AttackScript(KT_ATTACK_CHILD, {{1, ladder[i + 1]->GUID}})->GUID);
        if (i + 2 < 60)
            ladder[i]->Scripts.emplace_back(
                f.AttackScript(KT_ATTACK_FLASH, {{0, ladder[i + 2]->GUID}})->GUID);
    }
    auto stage = KT_STAGE::CreateNew();
    stage->pProject = &f.project;
    AddPlace(*stage, 0, 0, 0, 0).OBJECTGUID = KT_REF(ladder[0]->GUID);
    AddPlace(*stage, 0, 5, 0, 0).OBJECTGUID = KT_REF(ladder[1]->GUID);
    f.project.Link();
    stage->Link();
    stage->CollectObjects();
    // Two placements, then 59 + 58 references, each listed once.
    EXPECT_EQ(stage->Preload.size(), 2u + 59u + 58u);
    for (int i = 2; i < 60; ++i) EXPECT_EQ(WalkFixture::Count(stage->Preload, ladder[i]), 2) << i;
}
