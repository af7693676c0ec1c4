// SOUND, BG and SCORE commands: effects with loop and fade and the wait on the fade counter, music
// switched and stopped, the music volume fade waited for; background speed, colour and move transitions
// on every layer with the ID, ending where they should, and a controller that goes away while a command
// waits; scores set on targets, points added with the combo and kept inside 0..INT32_MAX, and the
// destruction conditions with and without a delayed timer.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

#include "audio/kt_bgm.h"
#include "audio/kt_se.h"
#include "data/kt_pack.h"
#include "data/mt19937.h"
#include "package_writer.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/sound_voice.h"
#include "project/kt_music.h"
#include "project/kt_player.h"
#include "project/kt_sound.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/script/cmd_test_util.h"
#include "runtime/sound/sound_world_fixture.h"
#include "runtime/stage/hn_scroll.h"
#include "support/ogg_encoder.h"
#include "support/temp_dir.h"

using tess::test::CmdFixture;
using tess::test::Halves;

namespace {

constexpr uint8_t kSound = 7, kBg = 8, kScore = 9;

using tess::test::RefTo;

// ---- SOUND ----

class SoundCmd : public tess::test::SoundWorldTest<CmdFixture> {
protected:
    SoundCmd()
        : SoundWorldTest(
              {{"bgm/a.ogg", tess::test::SineOgg(44100)}, {"bgm/b.ogg", tess::test::SineOgg(44100)}}, 1000) {}

    static KT_SCRIPT_LOGIC Cell(uint8_t index, KT_MNG* record,
                                std::initializer_list<std::pair<int, int32_t>> params,
                                uint8_t wait = WAIT_COMPLETED) {
        KT_SCRIPT_LOGIC c = CmdFixture::Cell(kSound, index, params, wait);
        c.PARAM[0] = record != nullptr ? record->GUID : 0;
        c.Ref[0] = RefTo(record);
        return c;
    }
};

TEST_F(SoundCmd, EffectPlaysWithLoopAndFadeAndWaitsOnTheFadeCounter) {
    KT_SOUND* s = Sound();
    const auto cell = Cell(0, s, {{2, 0}, {3, 3}, {4, 1}});
    // Entered with 3 fade frames: the counter goes 3 -> 2 -> 1 -> 0, so WAIT 1 stays two runs.
    EXPECT_EQ(f_.Enter(CmdSoundSe, cell), SCRIPT_STAY);
    EXPECT_TRUE(s->pHandle->Audio()->IsPlaying());
    EXPECT_TRUE(s->pHandle->Audio()->IsLooping());
    EXPECT_TRUE(s->FadeActive);
    EXPECT_EQ(f_.Run(CmdSoundSe, cell), SCRIPT_STAY);
    EXPECT_EQ(f_.Run(CmdSoundSe, cell), SCRIPT_NEXT);
    // PARAM004 other than 1 plays once; fade frames 0 with WAIT 1 is done in the step of entry.
    EXPECT_EQ(f_.Enter(CmdSoundSe, Cell(0, s, {{2, 0}, {3, 0}, {4, 2}})), SCRIPT_NEXT);
    EXPECT_FALSE(s->pHandle->Audio()->IsLooping());
    // Fade out; WAIT 0 is done and another wait value stays.
    EXPECT_EQ(f_.Enter(CmdSoundSe, Cell(0, s, {{2, 1}, {3, 5}}, WAIT_NONE)), SCRIPT_NEXT);
    EXPECT_LT(s->FadeStep, 0.0f);
    EXPECT_EQ(f_.Enter(CmdSoundSe, Cell(0, s, {{2, 0}}, 9)), SCRIPT_STAY);
    // The counter is held at its lowest value.
    f_.task.SoundFade = INT32_MIN;
    EXPECT_EQ(f_.Run(CmdSoundSe, cell), SCRIPT_NEXT);
    EXPECT_EQ(f_.task.SoundFade, INT32_MIN);
}

TEST_F(SoundCmd, MusicSwitchesAndStops) {
    KT_MUSIC* a = Music("bgm/a.ogg");
    KT_MUSIC* b = Music("bgm/b.ogg");
    f_.Enter(CmdSoundBgm, Cell(1, a, {{4, 1}}, WAIT_NONE));
    ASSERT_EQ(f_.world->Music, a);
    EXPECT_TRUE(a->pHandle->IsLooping());
    f_.Enter(CmdSoundBgm, Cell(1, b, {{3, 10}}, WAIT_NONE));
    EXPECT_EQ(f_.world->Music, b);
    EXPECT_FALSE(b->pHandle->IsLooping());
    EXPECT_EQ(b->FadeLevel, 0.0f);
    EXPECT_TRUE(b->FadeActive);
    f_.Enter(CmdSoundBgm, Cell(1, nullptr, {}, WAIT_NONE));
    EXPECT_EQ(f_.world->Music, nullptr);
}

TEST_F(SoundCmd, VolumeFadeIsWaitedForUntilItEnds) {
    KT_MUSIC* m = Music("bgm/a.ogg");
    f_.world->PlayBgm(m, 0, 0, 1);
    f_.world->UpdateBgmFade();
    ASSERT_EQ(m->FadeLevel, 1.0f);
    const auto cell = CmdFixture::Cell(kSound, 2, {{0, 60}, {1, 50}}, WAIT_COMPLETED);
    EXPECT_EQ(f_.Enter(CmdSoundVolume, cell), SCRIPT_STAY);
    int steps = 0;
    while (f_.Run(CmdSoundVolume, cell) == SCRIPT_STAY && steps < 1000) {
        f_.world->UpdateBgmFade();
        ++steps;
    }
    EXPECT_TRUE(steps == 30 || steps == 31) << steps;
    EXPECT_EQ(m->FadeLevel, 0.5f);
    // Without a current music there is nothing to wait for.
    f_.world->PlayBgm(nullptr);
    EXPECT_EQ(f_.Enter(CmdSoundVolume, cell), SCRIPT_NEXT);
}

// ---- BG ----

struct BgFixture : CmdFixture {
    std::vector<std::unique_ptr<HN_SCROLL>> scrolls;
    BgFixture() {
        world->Stage = stage;
        // Layers 0 and 2 have ID 5 and a controller; layer 1 has ID 5 but none.
        for (int32_t i = 0; i < 3; ++i) {
            KT_STAGE_PRIO& layer = *stage->Layers[static_cast<size_t>(i)];
            layer.ID = 5;
            if (i == 1) continue;
            scrolls.push_back(std::make_unique<HN_SCROLL>());
            layer.pScroll = scrolls.back().get();
        }
    }
    ~BgFixture() {
        for (auto& layer : stage->Layers) layer->pScroll = nullptr;
        world->Stage = nullptr;
    }
    HN_SCROLL& S(size_t i) { return *scrolls[i]; }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            for (auto& s : scrolls) s->Update();
    }
};

TEST(HnCmdBg, SpeedTransitionEndsOnTheTargetOnEveryMatchingLayer) {
    BgFixture f;
    f.S(0).SpeedX = 1.0f;
    f.S(1).SpeedX = 2.0f;
    const auto cell = CmdFixture::Cell(kBg, 0, {{0, 5}, {1, 300}, {2, -100}, {3, 1}, {4, 4}}, WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdBgSpeed, cell), SCRIPT_STAY);
    EXPECT_EQ(f.task.ScrollLayer, 2);  // the last match
    int runs = 1;
    while (true) {
        f.Steps(1);
        if (f.Run(CmdBgSpeed, cell) != SCRIPT_STAY) break;
        ++runs;
    }
    EXPECT_EQ(runs, 4);
    EXPECT_FLOAT_EQ(f.S(0).SpeedX, 4.0f);
    EXPECT_FLOAT_EQ(f.S(1).SpeedX, 5.0f);
    EXPECT_FLOAT_EQ(f.S(0).SpeedY, -1.0f);
    // No layer with the ID: nothing changes and WAIT 1 is done at once.
    EXPECT_EQ(f.Enter(CmdBgSpeed, CmdFixture::Cell(kBg, 0, {{0, 6}, {1, 900}, {4, 4}}, WAIT_COMPLETED)),
              SCRIPT_NEXT);
    EXPECT_FLOAT_EQ(f.S(0).SpeedX, 4.0f);
}

TEST(HnCmdBg, ColorControlAndAControllerThatGoesAway) {
    BgFixture f;
    f.S(0).Color = 0xFF000000u;
    const auto cell = CmdFixture::Cell(
        kBg, 1, {{0, 5}, {1, static_cast<int32_t>(0x80FF0000u)}, {2, 2}, {3, 3}}, WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdBgColor, cell), SCRIPT_STAY);
    EXPECT_EQ(f.stage->Layers[0]->DRAWFUNC, 3);
    EXPECT_EQ(f.stage->Layers[1]->DRAWFUNC, 0);  // no controller
    f.Steps(2);
    EXPECT_EQ(f.S(0).Color, 0x80FF0000u);
    EXPECT_EQ(f.Run(CmdBgColor, cell), SCRIPT_NEXT);

    f.Enter(CmdBgControl, CmdFixture::Cell(kBg, 2, {{0, 5}, {1, 0}, {2, 1}}));
    EXPECT_EQ(f.S(1).Visible, 0);
    EXPECT_EQ(f.S(1).HitSwitch, 1);

    // The remembered layer loses its controller (a stage end) while the command waits: done.
    EXPECT_EQ(f.Enter(CmdBgColor, cell), SCRIPT_STAY);
    f.stage->Layers[2]->pScroll = nullptr;
    EXPECT_EQ(f.Run(CmdBgColor, cell), SCRIPT_NEXT);
}

TEST(HnCmdBg, MoveToATargetOrWithAForce) {
    BgFixture f;
    f.S(0).X = 10;
    f.S(0).SpeedX = 3;
    // Target mode, relative to the current position, linear over 4 steps.
    const auto to = CmdFixture::Cell(kBg, 3, {{0, 5}, {1, 0}, {2, Halves(1, 0)}, {3, 40}, {4, 8}, {5, 4}},
                                     WAIT_COMPLETED);
    EXPECT_EQ(f.Enter(CmdBgMove, to), SCRIPT_STAY);
    EXPECT_EQ(f.S(0).SpeedX, 0.0f);
    f.Steps(4);
    EXPECT_FLOAT_EQ(f.S(0).X, 50.0f);
    EXPECT_FLOAT_EQ(f.S(0).Y, 8.0f);
    EXPECT_EQ(f.Run(CmdBgMove, to), SCRIPT_NEXT);
    // Force mode from local variables: speed (var 1, var 2) / 100 added to the current speed, stopping at
    // the end.
    f.Var(1) = 200;
    f.Var(2) = -50;
    f.S(0).SpeedX = 1;
    f.S(0).SpeedY = 0;
    const auto force = CmdFixture::Cell(
        kBg, 3, {{0, 5}, {2, Halves(0, 1)}, {5, 2}, {8, Halves(0, 1)}, {9, Halves(1, 2)}, {11, 1}},
        WAIT_COMPLETED);
    f.Enter(CmdBgMove, force);
    EXPECT_FLOAT_EQ(f.S(0).SpeedX, 3.0f);
    EXPECT_FLOAT_EQ(f.S(0).SpeedY, -0.5f);
    f.Steps(3);
    EXPECT_EQ(f.S(0).SpeedX, 0.0f);
    // A random range in absolute target mode: both ends included, from the game generator.
    f.project->Random[0].Seed(3);
    Mt19937 reference;
    reference.Seed(3);
    const auto random = CmdFixture::Cell(
        kBg, 3,
        {{0, 5}, {2, Halves(1, 1)}, {3, INT32_MIN}, {4, 7}, {6, INT32_MAX}, {7, 7}, {8, Halves(1, 0)}});
    f.Enter(CmdBgMove, random);
    EXPECT_EQ(f.S(0).X, static_cast<float>(int64_t{INT32_MIN} + reference.Next()));
    EXPECT_EQ(f.S(0).Y, 7.0f);
}

// ---- SCORE ----

TEST(HnCmdScore, SetOnTargets) {
    CmdFixture f;
    HN_OBJECT* parent = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* c0 = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* c3 = f.Spawn(f.templ, 0, 0);
    f.o->ParentSerial = parent->Serial;
    f.o->ChildSlots[0] = c0->Serial;
    f.o->ChildSlots[3] = c3->Serial;
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 0}, {2, 11}}));
    EXPECT_EQ(f.o->Score, 11);
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 1}, {2, 12}}));
    EXPECT_EQ(parent->Score, 12);
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 2}, {1, 3}, {2, 13}}));
    EXPECT_EQ(c3->Score, 13);
    f.Var(9) = 14;
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 2}, {1, 16}, {3, Halves(1, 9)}}));
    EXPECT_EQ(c0->Score, 14);
    EXPECT_EQ(c3->Score, 14);
    // A variable outside 0-63, a bad slot or target: nothing.
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 0}, {3, Halves(1, -1)}}));
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 2}, {1, 17}, {2, 1}}));
    f.Enter(CmdScoreSet, CmdFixture::Cell(kScore, 0, {{0, 3}, {2, 1}}));
    EXPECT_EQ(f.o->Score, 11);
    EXPECT_EQ(c0->Score, 14);
}

TEST(HnCmdScore, AddWithComboKeepsTheScoreInRange) {
    CmdFixture f;
    auto* record = static_cast<KT_PLAYER*>(f.project->NewRecord(KT_KIND_PLAYER));
    record->OBJGUID = RefTo(f.templ);
    f.project->Players = {RefTo(record)};
    // Without a first player nothing happens.
    EXPECT_EQ(f.Enter(CmdScoreAdd, CmdFixture::Cell(kScore, 1, {{0, 5}})), SCRIPT_NEXT);
    f.world->AddPlayer(0);
    ASSERT_EQ(f.world->Players.Count, 1);
    HN_PLAYER& p = *f.world->Players[0];
    const struct {
        int32_t score, combo, amount, result;
    } cases[] = {
        {100, 1, 50, 150},
        {100, 0, 50, 150},
        {100, 3, 50, 250},
        {100, 3, -500, 0},
        {INT32_MAX - 1, 1000, INT32_MAX, INT32_MAX},
        {5, 1000, INT32_MIN, 0},
    };
    for (const auto& c : cases) {
        p.Score = c.score;
        p.Combo = c.combo;
        f.Enter(CmdScoreAdd, CmdFixture::Cell(kScore, 1, {{0, c.amount}}));
        EXPECT_EQ(p.Score, c.result) << c.score << " " << c.combo << " " << c.amount;
    }
    p.Score = 0;
    p.Combo = 0;
    f.Var(3) = 70;
    f.Enter(CmdScoreAdd, CmdFixture::Cell(kScore, 1, {{0, 5}, {1, Halves(1, 3)}}));
    EXPECT_EQ(p.Score, 70);
}

TEST(HnCmdScore, ConditionsBranchWhenTheWatchedChildrenAreGoneInTime) {
    CmdFixture f;
    HN_OBJECT* a = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* b = f.Spawn(f.templ, 0, 0);
    f.o->ChildSlots[1] = a->Serial;
    f.o->ChildSlots[2] = b->Serial;
    // Timer 3, started at once, watching slots 1 and 2 (values 2 and 3).
    const auto cell = CmdFixture::Cell(kScore, 2, {{0, 3}, {1, 0}, {4, 2}, {6, 3}});
    EXPECT_EQ(f.Enter(CmdScoreConditions, cell), SCRIPT_STAY);  // timer 2
    a->State |= ST_DESTROYED;
    EXPECT_EQ(f.Run(CmdScoreConditions, cell), SCRIPT_STAY);  // timer 1
    EXPECT_EQ(f.Run(CmdScoreConditions, cell), SCRIPT_NEXT);  // out of time
    // Both gone: branch.
    f.world->FreeObject(b);
    EXPECT_EQ(f.Enter(CmdScoreConditions, cell), SCRIPT_BRANCH);
    // Nothing watched (0 or a slot number past 16): done.
    EXPECT_EQ(f.Enter(CmdScoreConditions, CmdFixture::Cell(kScore, 2, {{0, 3}, {4, 18}, {5, -4}})),
              SCRIPT_NEXT);

    // The delayed timer waits without a limit until the first child is gone, then gives the rest 2 steps.
    HN_OBJECT* c = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* d = f.Spawn(f.templ, 0, 0);
    f.o->ChildSlots[4] = c->Serial;
    f.o->ChildSlots[5] = d->Serial;
    const auto delayed = CmdFixture::Cell(kScore, 2, {{0, 2}, {1, 1}, {7, 5}, {9, 6}});
    EXPECT_EQ(f.Enter(CmdScoreConditions, delayed), SCRIPT_STAY);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(f.Run(CmdScoreConditions, delayed), SCRIPT_STAY);
    c->State |= ST_DESTROYED;
    EXPECT_EQ(f.Run(CmdScoreConditions, delayed), SCRIPT_STAY);  // timer starts at 2, lowered to 1
    EXPECT_EQ(f.Run(CmdScoreConditions, delayed), SCRIPT_NEXT);
}

// A slot number at the int32 ends, or just past the slots, watches nothing in any of the six slot
// parameters; a real slot beside it is still watched.
TEST(HnCmdScore, ConditionsSlotNumbersOutOfRangeWatchNothing) {
    CmdFixture f;
    HN_OBJECT* a = f.Spawn(f.templ, 0, 0);
    f.o->ChildSlots[0] = a->Serial;
    for (const int32_t bad : {INT32_MIN, INT32_MIN + 1, -1, HN_OBJECT::CHILD_SLOTS + 1, INT32_MAX}) {
        for (int32_t k = 4; k <= 9; ++k) {
            EXPECT_EQ(f.Enter(CmdScoreConditions, CmdFixture::Cell(kScore, 2, {{0, 3}, {k, bad}})),
                      SCRIPT_NEXT)
                << bad << " in parameter " << k;
            const int32_t other = k == 4 ? 5 : 4;
            EXPECT_EQ(
                f.Enter(CmdScoreConditions, CmdFixture::Cell(kScore, 2, {{0, 3}, {k, bad}, {other, 1}})),
                SCRIPT_STAY)
                << bad << " in parameter " << k;
        }
    }
}

}  // namespace
