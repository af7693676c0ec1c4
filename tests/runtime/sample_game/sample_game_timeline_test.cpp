// The sample game's first stage played through the game mode to its end: its placements bring their
// characters in at their frames and positions (the turrets when the scroll reaches their islands), and its
// V formation comes in member after member on its delays.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace {

using SampleGame = tess::test::SampleGameFixture;

struct Seen {
    int32_t frame = 0;  // the frame of the step that spawned it
    float x = 0, y = 0;
    const KT_OBJECT* destroyObject = nullptr;
    bool formation = false;
};

}  // namespace

TEST(SampleGameTimeline, FirstStagePlacementsSpawnTheirCharacters) {
    SampleGame game;
    ASSERT_TRUE(game.project);
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    ASSERT_NE(w, nullptr);
    KT_STAGE* stage = game.project->Stages.at(0).As<KT_STAGE>();
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->STAGEDIR, KT_STAGE::DIR_VERTICAL);

    // The game mode starts the first stage of the list.
    w->Mode = MODE_GAME;
    w->SubState = 0;
    w->StageIndex = 0;
    w->Tick();
    ASSERT_EQ(w->Stage, stage);

    // Every character in the live list after each step, by serial, as it stood when first seen (a
    // character spawned by the timeline is not updated in the step that spawns it).
    std::map<int32_t, Seen> seen;
    // Members of formations fired by placements (script formations are told apart by their source).
    std::set<int32_t> placedMembers;
    auto look = [&](int32_t frame) {
        for (HN_OBJECT* o : w->Objects)
            if (o != nullptr && !seen.count(o->Serial))
                seen[o->Serial] =
                    Seen{frame, o->World.x, o->World.y, o->DestroyObject, o->HasState(ST_FORMATION)};
        for (const HN_SPAWN* e : w->FormationQueue)
            if (e != nullptr && e->pPlace != nullptr)
                for (int32_t serial : e->Members)
                    if (serial != 0) placedMembers.insert(serial);
    };
    look(0);
    // The whole stage, to its last step.
    while (w->Stage == stage && w->FrameCount < stage->TOTALTIME) {
        const int32_t frame = w->FrameCount;
        w->Tick();
        look(frame);
    }
    ASSERT_EQ(w->Stage, stage);

    std::map<const KT_OBJECT*, int32_t> perTemplate;
    std::vector<const KT_STAGE_PLACE*> timed;
    for (const auto& p : stage->Events)
        if (p->TYPE == 0) timed.push_back(p.get());
    // Each time placement with a character came at its TIME, at its X plus the template's correction and
    // 32 pixels above the field (the main layer has not moved sideways).
    for (const KT_STAGE_PLACE* p : timed) {
        const auto* t = p->OBJECTGUID.As<KT_OBJECT>();
        if (t == nullptr) continue;
        bool found = false;
        for (const auto& [serial, s] : seen) {
            if (s.formation || s.frame != p->TIME) continue;
            if (s.x != static_cast<float>(t->PARAM[8] + p->POSX)) continue;
            found = true;
            EXPECT_FLOAT_EQ(s.y, static_cast<float>(t->PARAM[9] - 32));
            EXPECT_EQ(s.destroyObject, p->ITEMGUID.As<KT_OBJECT>());
        }
        EXPECT_TRUE(found) << "placement at frame " << p->TIME << " x " << p->POSX;
    }
    // The formation placement: its members came on their delays (a member's DELAY spaces the next one).
    const KT_STAGE_PLACE* formation = nullptr;
    for (const KT_STAGE_PLACE* p : timed)
        if (p->MODE != 0) formation = p;
    ASSERT_NE(formation, nullptr);
    const KT_GROUP* group = formation->GROUPGUID.As<KT_GROUP>();
    ASSERT_NE(group, nullptr);
    std::vector<int32_t> expected, came;
    int32_t at = formation->TIME;
    for (size_t i = 0; i < group->Members.size(); ++i) {
        expected.push_back(at);
        at += std::max(group->Members[i].DELAY - 1, 0);
    }
    for (int32_t serial : placedMembers) came.push_back(seen.at(serial).frame);
    EXPECT_EQ(came, expected);
    // Each position placement came in the step in which the main layer's scroll reached it: on this
    // vertical stage once POSY >= y - 32, with y the layer's position after that step's scroll update.
    const KT_STAGE_PRIO* main = stage->MainLayer();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(main->SCROLLSPDX, 0);
    int32_t positioned = 0;
    for (const auto& byPosition : stage->Events) {
        if (byPosition->TYPE == 0) continue;
        ++positioned;
        const auto* t = byPosition->OBJECTGUID.As<KT_OBJECT>();
        ASSERT_NE(t, nullptr);
        float y = static_cast<float>(main->INITPOSY);
        int32_t reachedAt = -1;
        for (int32_t f = 0; f < stage->TOTALTIME && reachedAt < 0; ++f) {
            y -= static_cast<float>(main->SCROLLSPDY) * 0.01f;
            if (static_cast<float>(byPosition->POSY) >= y - 32.0f) reachedAt = f;
        }
        ASSERT_GE(reachedAt, 0) << "a position placement at y " << byPosition->POSY << " is never reached";
        // In the first step a placement already in view is put where it stands; later ones come in 32
        // pixels above the field.
        const float ex = static_cast<float>(t->PARAM[8] + byPosition->POSX - main->INITPOSX);
        const float ey = reachedAt == 0 ? static_cast<float>(t->PARAM[9] + byPosition->POSY) - y
                                        : static_cast<float>(t->PARAM[9] - 32);
        bool positionCame = false;
        for (const auto& [serial, s] : seen)
            if (s.frame == reachedAt && !s.formation && s.x == ex && s.y == ey) positionCame = true;
        EXPECT_TRUE(positionCame) << "expected at frame " << reachedAt << " at " << ex << ", " << ey;
    }
    EXPECT_GT(positioned, 0);
    w->EndStage();
    EXPECT_EQ(w->FormationQueue.Count, 0);
}
