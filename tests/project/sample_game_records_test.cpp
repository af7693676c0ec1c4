// The whole sample game (every record kind) built, written, mounted and read the way the player reads it:
// linked, sheets inherited, every record acquired, ready and built, and the stage and player collections
// filled.
#include "sample_game_records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string_view>
#include <thread>

#include "data/kt_pack.h"
#include "project/kt_layout.h"
#include "project/kt_music.h"
#include "project/kt_player.h"
#include "project/kt_project_load.h"
#include "project/kt_script.h"
#include "project/kt_script_inherit.h"
#include "project/kt_scroll.h"
#include "project/kt_sound.h"
#include "project/kt_stage.h"
#include "project_test_util.h"
#include "sample_game.h"
#include "sample_ogg.h"
#include "sample_package_fixture.h"
#include "support/headless_assets.h"
#include "support/wait_until.h"

TEST(SampleGameRecords, OggTunesCarryTheirLoopTags) {
    const std::vector<uint8_t> ogg = MakeSampleOgg({1, 220.0, 1000, 2000});
    ASSERT_GT(ogg.size(), 1000u);
    const std::string_view text(reinterpret_cast<const char*>(ogg.data()), ogg.size());
    EXPECT_EQ(text.substr(0, 4), "OggS");
    EXPECT_NE(text.find("LOOPSTART=1000"), std::string_view::npos);
    EXPECT_NE(text.find("LOOPLENGTH=2000"), std::string_view::npos);
    EXPECT_EQ(MakeSampleOgg({1, 220.0, 1000, 2000}), ogg);  // deterministic
}

TEST(SampleGameRecords, EveryKindIsReadLinkedLoadedAndBuilt) {
    projecttest::TempDir dir;
    std::string error;
    {
        SampleGameBuilder game;
        BuildSampleGame(game);
        ASSERT_TRUE(game.Write(dir.Path.string(), &error)) << error;
    }

    projecttest::LinkedSamplePackage sample;
    ASSERT_TRUE(sample.Open(dir.File(kSamplePackageName), error)) << error;
    KT_PROJECT* project = sample.Project.get();
    EXPECT_GT(KtInheritScriptSheets(*project), 0);
    ASSERT_NE(project->SystemScript, nullptr);

    std::set<int32_t> kinds;
    for (auto& r : project->Records) {
        EXPECT_EQ(r->ClassKind(), r->MNGID) << r->TITLE;
        kinds.insert(r->ClassKind());
    }
    for (int32_t kind = KT_KIND_SPRITE; kind < KT_KIND_COUNT; ++kind) EXPECT_TRUE(kinds.count(kind)) << kind;

    for (const KT_REF* scene : {&project->STAGETITLE, &project->STAGEPLAYER, &project->STAGEOP,
                                &project->STAGEED, &project->STAGERANKING})
        EXPECT_NE(scene->As<KT_STAGE>(), nullptr);
    ASSERT_EQ(project->Stages.size(), 2u);
    ASSERT_EQ(project->Players.size(), 1u);
    EXPECT_NE(project->MAINLAYOUT.As<KT_LAYOUT>(), nullptr);
    EXPECT_NE(project->DEBUGTAMA.Raw(), nullptr);
    EXPECT_NE(project->DEFEXPLOSION.Raw(), nullptr);

    // Every script sheet that runs starts at a gate inside its sheet.
    for (auto& r : project->Records) {
        auto* s = dynamic_cast<KT_SCRIPT*>(r.get());
        if (s == nullptr) continue;
        for (int32_t n = 0; n < KT_SCRIPT::SHEET_COUNT; ++n) {
            if (s->Gate[n].HasCell()) {
                EXPECT_NE(s->Sheet[n].CellAt(s->Gate[n].X, s->Gate[n].Y), nullptr);
            }
        }
    }

    // The main stages and the player collect what they can spawn.
    for (const KT_REF& ref : project->Stages) {
        KT_STAGE* stage = ref.As<KT_STAGE>();
        ASSERT_NE(stage, nullptr);
        ASSERT_NE(stage->MainLayer(), nullptr);
        stage->SplitEvents(0, 0, 0);
        EXPECT_FALSE(stage->TimeEvents.empty());
        stage->CollectObjects();
        EXPECT_GT(stage->Preload.size(), 3u) << stage->TITLE;
    }
    KT_PLAYER* player = project->Players[0].As<KT_PLAYER>();
    ASSERT_NE(player, nullptr);
    player->CollectObjects();
    EXPECT_GT(player->Objects.size(), 4u);
    EXPECT_EQ(player->Weapons.size(), 3u);

    // Every record through the life cycle, and the stages and player over what they collected.
    for (auto& record : project->Records) record->Acquire();
    for (auto& record : project->Records) {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return record->IsReady(); })) << record->TITLE;
        record->Build();
    }
    int maps = 0;
    for (auto& record : project->Records) {
        if (auto* map = dynamic_cast<KT_SCROLL*>(record.get())) {
            ++maps;
            EXPECT_TRUE(map->IsDrawable());
            ASSERT_NE(map->Banks[0]->Image(), nullptr) << map->TITLE;
            EXPECT_TRUE(map->TileAt(0, 0).Present());
        }
        if (auto* music = dynamic_cast<KT_MUSIC*>(record.get())) {
            EXPECT_GT(sample.Pack.GetSize(music->MUSICNAME), 0) << music->MUSICNAME;
        }
    }
    EXPECT_EQ(maps, 3);  // the island sea, the fortress and the clouds
}
