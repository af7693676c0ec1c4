// The sample game's enemies move by their scripts: a placed popcorn enemy glides 120 pixels down over its
// first 60 steps (MOVE X.Y. to a point relative to its start) and asks to stand still at its end.
#include <gtest/gtest.h>

#include <map>

#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/hn_world.h"

namespace {

struct Track {
    float startY = 0;
    int32_t steps = 0;  // world steps since first seen
    bool checked = false;
};

}  // namespace

TEST(SampleGameMove, PopcornEnemyGlidesDownThenStops) {
    tess::test::SampleGameFixture game;
    ASSERT_TRUE(game.project);
    HN_WORLD* w = StartRuntime(*game.project, *game.device);
    ASSERT_NE(w, nullptr);
    w->Mode = MODE_GAME;
    w->SubState = 0;
    w->StageIndex = 0;
    w->Tick();
    ASSERT_NE(w->Stage, nullptr);

    std::map<int32_t, Track> tracks;
    int32_t checked = 0;
    const KT_STAGE* stage = w->Stage;
    while (w->Stage == stage && w->FrameCount < 1200 && checked < 3) {
        for (HN_OBJECT* o : w->Objects) {
            if (o == nullptr || o->pScriptRecord == nullptr || o->pScriptRecord->TITLE != "Popcorn Script")
                continue;
            if (o->ParentSerial != 0 || o->HasState(ST_FORMATION) || o->Has(MF_SYNC_BACKGROUND)) continue;
            auto [it, added] = tracks.try_emplace(o->Serial, Track{o->Local.y, 0, false});
            Track& t = it->second;
            if (added || t.checked) continue;
            // Spawned in a step that does not update it: 60 updates end the glide on its target point,
            // and the stop request is pending for the next update.
            if (t.steps == 60) {
                EXPECT_NEAR(o->Local.y - t.startY, 120.0f, 0.01f);
                EXPECT_FALSE(o->Script.MoveXY.Active);
                EXPECT_FALSE(o->MoveRunning);
                EXPECT_TRUE(o->MoveStopRequest);
                t.checked = true;
                ++checked;
            } else if (t.steps == 30) {
                EXPECT_TRUE(o->Script.MoveXY.Active);
                EXPECT_GT(o->Local.y - t.startY, 1.0f);
                EXPECT_LT(o->Local.y - t.startY, 119.0f);
            }
        }
        w->Tick();
        for (auto& [serial, t] : tracks) ++t.steps;
    }
    EXPECT_GT(checked, 0) << "no placed popcorn enemy was followed through its glide";
}
