// The runtime on the sample game: started the way Main starts it, a main stage started, characters
// spawned from the game's own templates moving, animating and released when they leave the field.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_object.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/step/world_hash.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "sample_game_records.h"
#include "support/headless_assets.h"

namespace {
using SampleRun = tess::test::SampleGameFixture;

// Templates of the game with a sprite that has patterns, moved by their velocity (not by a physics body).
std::vector<const KT_OBJECT*> DrawableTemplates(const KT_PROJECT& project) {
    std::vector<const KT_OBJECT*> out;
    for (const auto& r : project.Records) {
        if (r->ClassKind() != KT_KIND_OBJECT) continue;
        const auto* t = static_cast<const KT_OBJECT*>(r.get());
        if (t->Sprites.empty() || (t->B2_ENABLE && t->B2_PHYSICS)) continue;
        const KT_SPRITE* s = t->Sprites[0].As<KT_SPRITE>();
        if (s != nullptr && !s->Patterns.empty()) out.push_back(t);
    }
    return out;
}

std::vector<uint64_t> RunOnce(SampleRun& run, int steps) {
    HN_WORLD* w = StartRuntime(*run.project, *run.device);
    KT_STAGE* stage = run.project->Stages[0].As<KT_STAGE>();
    w->StartStage(stage, 0);
    w->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
    w->SubState = 1;
    std::vector<uint64_t> hashes;
    int spawned = 0;
    for (const KT_OBJECT* t : DrawableTemplates(*run.project)) {
        HN_OBJECT* o = w->SpawnObject(t, nullptr);
        if (o == nullptr) continue;
        o->Local.x = 40.0f + 20.0f * static_cast<float>(spawned % 10);
        o->Local.y = 100.0f;
        o->Local.vy = 6.0f;  // leaves the bottom of the field within 100 steps
        o->MainFlag &= ~MF_NO_SELF_DESTRUCT;
        ++spawned;
    }
    for (int i = 0; i < steps; ++i) {
        w->Tick();
        hashes.push_back(WorldHash(*w));
    }
    w->EndStage();
    GameRunning = 0;
    DestroyWorld();
    return hashes;
}
}  // namespace

TEST(SampleGameRuntime, TemplatesSpawnMoveAnimateAndAreReleased) {
    SampleRun run;
    ASSERT_TRUE(run.project);
    HN_WORLD* w = StartRuntime(*run.project, *run.device);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(run.project->Stages.empty());
    KT_STAGE* stage = run.project->Stages[0].As<KT_STAGE>();
    ASSERT_NE(stage, nullptr);
    w->StartStage(stage, 0);
    w->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
    w->SubState = 1;
    ASSERT_EQ(w->Stage, stage);

    const auto templates = DrawableTemplates(*run.project);
    ASSERT_FALSE(templates.empty());
    const KT_OBJECT* animated = nullptr;
    for (const KT_OBJECT* t : templates)
        if (t->PARAM[0] < 0) animated = t;
    std::vector<int32_t> serials;
    for (const KT_OBJECT* t : templates) {
        HN_OBJECT* o = w->SpawnObject(t, nullptr);
        ASSERT_NE(o, nullptr) << t->TITLE;
        o->Local.x = 100;
        o->Local.y = 100;
        o->Local.vy = 6.0f;
        o->pScriptRecord = nullptr;  // moved by its velocity alone: a MOVE script would hold it on screen
        o->MainFlag &= ~MF_NO_SELF_DESTRUCT;
        serials.push_back(o->Serial);
    }
    HN_OBJECT* first = w->FindBySerial(serials[0]);
    w->Tick();
    EXPECT_FLOAT_EQ(first->World.y, 106.0f);
    EXPECT_GT(first->CurrentPattern, 0);

    ASSERT_NE(animated, nullptr);  // the ship plays an animation
    {
        HN_OBJECT* a = w->SpawnObject(animated, nullptr);
        ASSERT_NE(a, nullptr);
        a->Local.x = a->Local.y = 150;
        a->MainFlag |= MF_NO_SELF_DESTRUCT;
        std::set<int32_t> patterns;
        for (int i = 0; i < 60; ++i) {
            w->Tick();
            patterns.insert(a->CurrentPattern);
        }
        EXPECT_GT(patterns.size(), 1u) << animated->TITLE;
    }
    for (int i = 0; i < 60; ++i) w->Tick();
    for (int32_t serial : serials) EXPECT_EQ(w->FindBySerial(serial), nullptr) << serial;
    w->EndStage();
}

TEST(SampleGameRuntime, WorldHashIsStableAcrossTwoRuns) {
    SampleRun run;
    ASSERT_TRUE(run.project);
    const auto a = RunOnce(run, 90);
    SampleRun again;
    ASSERT_TRUE(again.project);
    const auto b = RunOnce(again, 90);
    EXPECT_EQ(a, b);
}
