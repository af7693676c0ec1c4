// The game's screens stepped through HN_WORLD::Tick on a small in-memory project: boot, title, select,
// opening, the main stages, ending, name entry; screens the project lacks; script jumps; the attract-mode
// demo; the game-over sequence; the seeding of a new game.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "data/mt19937.h"
#include "device/kt_device.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/runtime_test_util.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "support/temp_dir.h"

namespace {

using tess::test::RefTo;

// The current folder for one test (demo files are read from it).
class CurrentFolder {
public:
    explicit CurrentFolder(const std::filesystem::path& path) : old_(std::filesystem::current_path()) {
        std::filesystem::current_path(path);
    }
    ~CurrentFolder() { std::filesystem::current_path(old_); }

private:
    std::filesystem::path old_;
};

struct Screens {
    bool title = true, select = true, opening = true, ending = true, ranking = true;
};

struct ModesFixture : tess::test::RuntimeFixture {
    testsupport::TempDir saves;
    KT_STAGE *title = nullptr, *select = nullptr, *opening = nullptr, *ending = nullptr, *ranking = nullptr;
    std::vector<KT_STAGE*> stages;
    uint32_t tick = 1000;

    explicit ModesFixture(Screens screens = {}, int32_t stageCount = 2) {
        KT_PROJECT& p = *project;
        p.SAVEFOLDER = saves.Path.string();
        auto screen = [&](bool on, KT_REF& ref, int32_t total) -> KT_STAGE* {
            if (!on) return nullptr;
            KT_STAGE* s = NewStage(total);
            ref = RefTo(s);
            return s;
        };
        title = screen(screens.title, p.STAGETITLE, 3600);
        select = screen(screens.select, p.STAGEPLAYER, 5);
        opening = screen(screens.opening, p.STAGEOP, 240);
        ending = screen(screens.ending, p.STAGEED, 4);
        ranking = screen(screens.ranking, p.STAGERANKING, 3600);
        for (int32_t i = 0; i < stageCount; ++i) {
            stages.push_back(NewStage(3 + i));
            p.Stages.push_back(RefTo(stages.back()));
        }
        world->TickSource = [this] { return tick; };
    }

    KT_STAGE* NewStage(int32_t totalTime) {
        auto* s = static_cast<KT_STAGE*>(project->NewRecord(KT_KIND_STAGE));
        s->TOTALTIME = totalTime;
        return s;
    }

    // One game step with the given trigger and hold masks (the trigger is cleared afterwards, as the next
    // poll would).
    void Step(uint32_t trigger = 0, uint32_t hold = 0) {
        device->Trigger = trigger;
        device->Hold = hold;
        world->Tick();
        device->Trigger = 0;
        device->Hold = 0;
    }
    // Steps until `done` holds; the number of steps taken, or -1 after `limit` steps.
    int32_t StepUntil(const std::function<bool()>& done, int32_t limit = 1000) {
        for (int32_t i = 1; i <= limit; ++i) {
            Step();
            if (done()) return i;
        }
        return -1;
    }
    bool In(int32_t mode, KT_STAGE* s) const { return world->Mode == mode && world->Stage == s; }
};

TEST(HnWorldModes, FromBootThroughAGameBackToTheTitle) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    f.Step();
    ASSERT_TRUE(f.In(MODE_TITLE, f.title));
    EXPECT_EQ(w.SubState, 1);
    f.Step();  // nothing pressed: the title stays
    EXPECT_TRUE(f.In(MODE_TITLE, f.title));

    f.Step(0x1);  // start
    ASSERT_TRUE(f.In(MODE_SELECT, f.select));
    EXPECT_EQ(w.Recording, 1);
    EXPECT_EQ(w.Playback, 0);
    w.PlayerType = 1;  // as the select screen's script would
    // The select screen ends with its time (TOTALTIME 5: the sixth step after its start).
    EXPECT_EQ(f.StepUntil([&] { return w.Mode == MODE_OPENING; }), 6);
    EXPECT_EQ(w.Stage, f.opening);
    EXPECT_EQ(w.RecordedPlayerType, 1);

    f.Step(0x8);  // any of buttons 0-3 skips the opening
    ASSERT_TRUE(f.In(MODE_GAME, f.stages[0]));
    EXPECT_EQ(w.SubState, 1);
    EXPECT_EQ(f.device->Trigger, 0u);
    // The field fade restarted from black (the fade step of this step ran before the stage started).
    EXPECT_EQ(w.FieldFade.start, 255);
    EXPECT_EQ(w.FieldFade.current, 255);
    EXPECT_EQ(w.FieldFade.counter, 0);
    EXPECT_EQ(w.FieldFade.frames, 30);
    EXPECT_EQ(w.Replay->Mode, HN_REPLAY::RECORDING);

    EXPECT_EQ(f.StepUntil([&] { return w.Stage != f.stages[0]; }), 4);  // TOTALTIME 3
    EXPECT_TRUE(f.In(MODE_GAME, f.stages[1]));
    EXPECT_EQ(w.StageIndex, 1);
    EXPECT_EQ(w.StagesPlayed, 1);

    // After the last stage: the ending stage plays, then name entry (no layout: no name entry) and the title.
    EXPECT_EQ(f.StepUntil([&] { return w.Mode != MODE_GAME; }), 5);
    EXPECT_TRUE(f.In(MODE_ENDING, f.ending));
    EXPECT_EQ(w.GameAborted, 0);
    EXPECT_EQ(w.Replay->Mode, HN_REPLAY::OFF);  // finished
    EXPECT_EQ(w.Recording, 0);
    uint32_t seed = 0;
    EXPECT_TRUE(w.Replay->SeekStage(1, seed));  // both stages were marked
    // Without a player there is no ranking entry and so no replay; the score file is written (SAVESCORE).
    EXPECT_EQ(w.ReplayNo, -1);
    EXPECT_EQ(w.NewRecord, 0);
    EXPECT_TRUE(std::filesystem::exists(f.saves.Path / "score.bin"));
    EXPECT_FALSE(std::filesystem::exists(HN_REPLAY::ReplayPath(0, f.project->SAVEFOLDER)));
    EXPECT_EQ(f.StepUntil([&] { return w.Mode != MODE_ENDING; }), 5);
    EXPECT_TRUE(f.In(MODE_TITLE, f.title));
    EXPECT_EQ(w.StageIndex, 0);
    EXPECT_EQ(w.StagesPlayed, 0);
}

TEST(HnWorldModes, ScreenButtonsAndTheirDisableSwitch) {
    struct Case {
        const char* name;
        int32_t fromMode;
        uint32_t press;
        bool disableButtons;
        int32_t expectMode;
    };
    const Case cases[] = {
        {"title bit 2 opens the ranking", MODE_TITLE, 0x4, false, MODE_RANKING},
        {"title bit 0 disabled", MODE_TITLE, 0x1, true, MODE_TITLE},
        {"ranking bit 1 back to the title", MODE_RANKING, 0x2, false, MODE_TITLE},
        {"ranking bit 1 disabled", MODE_RANKING, 0x2, true, MODE_RANKING},
        {"ranking bit 0 without a ranking cursor", MODE_RANKING, 0x1, false, MODE_RANKING},
        {"select bit 1 cancels", MODE_SELECT, 0x2, false, MODE_TITLE},
        {"opening bit 2 skips", MODE_OPENING, 0x4, false, MODE_GAME},
        {"opening buttons disabled", MODE_OPENING, 0x4, true, MODE_OPENING},
        {"opening bit 4 is no skip", MODE_OPENING, 0x10, false, MODE_OPENING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModesFixture f;
        for (KT_STAGE* s : {f.title, f.select, f.opening, f.ranking}) s->BUTTON = c.disableButtons;
        f.world->Mode = c.fromMode;
        f.Step();
        ASSERT_EQ(f.world->Mode, c.fromMode);
        f.Step(c.press);
        EXPECT_EQ(f.world->Mode, c.expectMode);
    }
}

TEST(HnWorldModes, NameEntryWithoutALayoutGoesOnToTheTitle) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    w.Mode = MODE_NAMEENTRY;
    w.NewRecord = 1;  // the ranking stage starts, but no layout takes the name
    f.Step();
    EXPECT_TRUE(f.In(MODE_TITLE, f.title));
}

TEST(HnWorldModes, MissingScreensAreSkipped) {
    ModesFixture f(Screens{false, false, false, false, false});
    HN_WORLD& w = *f.world;
    // Boot, title, select and opening pass in one step, straight into the first stage.
    f.Step();
    EXPECT_TRUE(f.In(MODE_GAME, f.stages[0]));
    // A demo-less title, a ranking-less name entry and an ending-less game all run within one step, so
    // after the last stage the next game starts at once.
    EXPECT_EQ(f.StepUntil([&] { return w.Stage == f.stages[1]; }), 4);
    EXPECT_EQ(f.StepUntil([&] { return w.Stage == f.stages[0]; }), 5);
    EXPECT_EQ(w.Mode, MODE_GAME);
    EXPECT_EQ(w.StageIndex, 0);
}

TEST(HnWorldModes, NextStageAndBadStageIndices) {
    struct Case {
        const char* name;
        int32_t next;
        int32_t expectMode;
        int32_t expectStage;  // index into the fixture's stages, -1: the ending stage
    };
    const Case cases[] = {
        {"CTRL Next to stage 2", 2, MODE_GAME, 2},
        {"CTRL Next past the list ends the game", 99, MODE_ENDING, -1},
        // No entry and no built-in stage: the indices are skipped up to the first stage that exists.
        {"negative index", -5, MODE_GAME, 0},
        {"index near int32 max ends the game as aborted", INT32_MAX, MODE_TITLE, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModesFixture f(Screens{}, 3);
        HN_WORLD& w = *f.world;
        w.Mode = MODE_GAME;
        f.Step();
        ASSERT_TRUE(f.In(MODE_GAME, f.stages[0]));
        w.NextStage = c.next;
        for (int i = 0; i < 4; ++i) f.Step();  // TOTALTIME 3 is over on the fourth step
        EXPECT_EQ(w.Mode, c.expectMode);
        if (c.expectMode == MODE_GAME) {
            EXPECT_EQ(w.Stage, f.stages[c.expectStage]);
            EXPECT_EQ(w.StageIndex, c.expectStage);
        } else if (c.expectMode == MODE_ENDING) {
            EXPECT_EQ(w.Stage, f.ending);
        } else {
            EXPECT_EQ(w.GameAborted, 1);
        }
    }
}

TEST(HnWorldModes, PlayerChangeWithABadPlayerTypeKeepsThePlayer) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    w.Mode = MODE_GAME;
    w.PlayerChange = 1;
    w.PlayerType = 7;  // the project has no players
    f.Step();
    EXPECT_TRUE(f.In(MODE_GAME, f.stages[0]));
    EXPECT_EQ(w.PlayerChange, 0);
    w.PlayerChange = 1;
    w.PlayerType = -1;
    f.StepUntil([&] { return w.Stage == f.stages[1]; });
    EXPECT_EQ(w.PlayerChange, 0);
}

TEST(HnWorldModes, JumpsAreAppliedOrDropped) {
    // Applied from a recorded game: the recording ends and the ranking starts.
    {
        ModesFixture f;
        HN_WORLD& w = *f.world;
        f.Step();
        f.Step(0x1);
        f.Step(0x1);  // select: bit 0 does nothing there
        ASSERT_EQ(w.Mode, MODE_SELECT);
        f.StepUntil([&] { return w.Mode == MODE_OPENING; });
        f.Step(0x1);
        ASSERT_TRUE(f.In(MODE_GAME, f.stages[0]));
        ASSERT_EQ(w.Replay->Mode, HN_REPLAY::RECORDING);
        w.JumpTo = 6;
        w.JumpPending = 1;
        f.Step();
        EXPECT_TRUE(f.In(MODE_RANKING, f.ranking));
        EXPECT_EQ(w.Recording, 0);
        EXPECT_EQ(w.Replay->Mode, HN_REPLAY::OFF);
        EXPECT_EQ(w.JumpTo, -1);
        EXPECT_EQ(w.JumpPending, 0);
    }
    // Every target.
    testsupport::TempDir dir;
    CurrentFolder here(dir.Path);  // no demo file: jump 8 leaves the title where it was
    const std::pair<int32_t, int32_t> targets[] = {{2, MODE_TITLE},  {3, MODE_SELECT},  {4, MODE_OPENING},
                                                   {5, MODE_ENDING}, {6, MODE_RANKING}, {7, MODE_GAME},
                                                   {8, MODE_TITLE},  {1, MODE_TITLE},   {-7, MODE_TITLE}};
    for (auto [to, mode] : targets) {
        SCOPED_TRACE(to);
        ModesFixture f;
        HN_WORLD& w = *f.world;
        f.Step();
        w.JumpTo = to;
        w.JumpPending = 1;
        f.Step();
        EXPECT_EQ(w.Mode, mode);
        if (to == 7) {
            EXPECT_EQ(w.Stage, f.stages[0]);
            EXPECT_EQ(w.Recording, 1);
            EXPECT_EQ(w.Replay->Mode, HN_REPLAY::RECORDING);
        }
    }
    // Dropped during the game-over sequence, a pause and a demo.
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        ModesFixture f;
        HN_WORLD& w = *f.world;
        w.Mode = MODE_GAME;
        f.Step();
        ASSERT_TRUE(f.In(MODE_GAME, f.stages[0]));
        if (which == 0) {
            w.GameOverActive = 1;
            w.GameOverState = 0;
            w.GameOverTimer = 1000;
        } else if (which == 1) {
            w.Paused = 1;
        } else {
            w.Playback = w.DemoPlayback = 1;
            w.DemoTimer = 1000;
        }
        w.JumpTo = 2;
        w.JumpPending = 1;
        w.RunModes();
        EXPECT_TRUE(f.In(MODE_GAME, f.stages[0]));
        EXPECT_EQ(w.JumpTo, -1);
        EXPECT_EQ(w.JumpPending, 0);
    }
}

TEST(HnWorldModes, AModeOutsideTheMachineRestartsAtTheTitle) {
    for (int32_t mode : {9, -1, 1000}) {
        ModesFixture f;
        f.world->Mode = mode;
        f.Step();
        EXPECT_TRUE(f.In(MODE_TITLE, f.title)) << mode;
    }
}

TEST(HnWorldModes, SeedingForANewGameReadsTheTickSource) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    std::vector<uint32_t> ticks = {1000, 2000, 3000, 4000};
    size_t next = 0;
    w.TickSource = [&] { return ticks[next++ % ticks.size()]; };
    f.Step();  // boot
    auto same = [](Mt19937 a, Mt19937 b) {
        for (int i = 0; i < 4; ++i)
            if (a.Next() != b.Next()) return false;
        return true;
    };
    Mt19937 a, b, c;
    a.Seed(1000u ^ 0x50B41D78u);
    b.Seed(0x2E456781u);
    c.Seed(2000u ^ 0x5CB43D78u);
    EXPECT_TRUE(same(f.project->Random[0], a));
    EXPECT_TRUE(same(f.project->Random.Generator(1), b));
    EXPECT_TRUE(same(f.project->Random.Generator(2), c));

    // A new game seeds again; its first stage draws its seed from generator A, records it and reseeds A.
    f.Step(0x1);
    f.StepUntil([&] { return w.Mode == MODE_OPENING; });
    f.Step(0x1);
    ASSERT_TRUE(f.In(MODE_GAME, f.stages[0]));
    Mt19937 game;
    game.Seed(3000u ^ 0x50B41D78u);
    const uint32_t stageSeed = game.Next();
    game.Seed(stageSeed);
    EXPECT_TRUE(same(f.project->Random[0], game));
    uint32_t recorded = 0;
    w.Replay->Finish();  // the stage scan reads a finished recording
    ASSERT_TRUE(w.Replay->SeekStage(0, recorded));
    EXPECT_EQ(recorded, stageSeed);
}

// A recording with one stage mark and `steps` steps of input, saved as demo file `number` in the current
// folder.
void WriteDemo(int32_t number, int32_t playerType, uint32_t seed, int32_t flag0) {
    HN_REPLAY rec;
    rec.SetMode(HN_REPLAY::RECORDING);
    rec.MarkStage(0, seed);
    int32_t x = 0, y = 0;
    for (int i = 0; i < 10; ++i) rec.Sample(0x100, 0, 0, x, y);
    rec.Finish();
    rec.GlobalFlag[0] = flag0;
    ASSERT_TRUE(rec.SaveReplay(number, playerType, ""));
    std::filesystem::rename(HN_REPLAY::ReplayPath(number, ""), HN_REPLAY::DemoPath(number));
}

TEST(HnWorldModes, AttractModeStartsADemoAfterAutosecAndReturnsToTheTitle) {
    testsupport::TempDir dir;
    CurrentFolder here(dir.Path);
    ModesFixture f;
    HN_WORLD& w = *f.world;
    f.project->AUTODEMO = true;
    f.project->AUTOSEC = 10;
    f.project->DEMOSEC = 1;
    f.project->SAVESCORE = false;
    f.stages[0]->TOTALTIME = 1000;  // the demo ends by its time, not by the last stage
    WriteDemo(2, 3, 0xBEEF, 42);    // demo00 and demo01 missing: the search skips them
    w.GlobalFlag[0] = 7;

    // Holding a button keeps restarting the count: the demo starts 600 steps after the last held step.
    for (int i = 0; i < 100; ++i) f.Step(0, 0x20);
    ASSERT_EQ(w.Mode, MODE_TITLE);
    EXPECT_EQ(f.StepUntil([&] { return w.Mode != MODE_TITLE; }), 599);
    EXPECT_TRUE(f.In(MODE_GAME, f.stages[0]));
    EXPECT_EQ(w.Playback, 1);
    EXPECT_EQ(w.DemoPlayback, 1);
    EXPECT_EQ(w.PlayerType, 3);
    EXPECT_EQ(w.DemoNo, 3);
    EXPECT_EQ(w.GlobalFlag[0], 42);
    EXPECT_EQ(w.GlobalFlagBackup[0], 7);
    EXPECT_EQ(w.Replay->Mode, HN_REPLAY::PLAYBACK);
    Mt19937 seeded;
    seeded.Seed(0xBEEF);
    EXPECT_EQ(Mt19937(f.project->Random[0]).Next(), seeded.Next());

    // DEMOSEC 1: sixty steps counting the one that started it; then the ending (skipped) and the title.
    EXPECT_EQ(f.StepUntil([&] { return w.Mode != MODE_GAME; }), 59);
    EXPECT_TRUE(f.In(MODE_TITLE, f.title));
    EXPECT_EQ(w.Playback, 0);
    EXPECT_EQ(w.DemoPlayback, 0);
    EXPECT_EQ(w.GlobalFlag[0], 7);
    EXPECT_EQ(w.GlobalFlagSaved, 0);
    EXPECT_EQ(f.device->ReplaySpeed, 1);
    EXPECT_EQ(w.NewRecord, 0);
}

TEST(HnWorldModes, ADemoEndsAtTheFirstPressAndAJumpDuringItIsDropped) {
    testsupport::TempDir dir;
    CurrentFolder here(dir.Path);
    ModesFixture f;
    HN_WORLD& w = *f.world;
    WriteDemo(0, 0, 1, 0);
    f.Step();
    w.JumpTo = 8;  // the auto demo, by a script
    w.JumpPending = 1;
    f.Step();
    ASSERT_TRUE(f.In(MODE_GAME, f.stages[0]));
    ASSERT_EQ(w.DemoPlayback, 1);
    w.JumpTo = 6;
    w.JumpPending = 1;
    f.Step();
    EXPECT_EQ(w.Mode, MODE_GAME);
    f.Step(0x2);
    EXPECT_TRUE(f.In(MODE_TITLE, f.title));
    EXPECT_EQ(f.device->Trigger, 0u);
}

TEST(HnWorldModes, WithoutDemoFilesTheTitleTriesAgainEachStep) {
    testsupport::TempDir dir;
    CurrentFolder here(dir.Path);
    ModesFixture f;
    HN_WORLD& w = *f.world;
    f.project->AUTODEMO = true;
    f.project->AUTOSEC = 10;
    for (int i = 0; i < 620; ++i) f.Step();
    EXPECT_TRUE(f.In(MODE_TITLE, f.title));
    EXPECT_LT(w.DemoTimer, 0);
    EXPECT_EQ(w.DemoNo, 0);  // 100 tries a step bring the counter round to where it was
    WriteDemo(41, 0, 1, 0);
    f.Step();
    EXPECT_EQ(w.Mode, MODE_GAME);
    EXPECT_EQ(w.DemoNo, 42);
}

TEST(HnWorldModes, DemoAndAutoSecondsAreClamped) {
    testsupport::TempDir dir;
    CurrentFolder here(dir.Path);
    ModesFixture f;
    HN_WORLD& w = *f.world;
    f.project->AUTODEMO = true;
    f.project->AUTOSEC = INT32_MAX;  // x 60 does not overflow
    f.project->DEMOSEC = INT32_MIN;
    f.Step();
    EXPECT_EQ(w.DemoTimer, INT32_MAX - 1);
    f.project->AUTOSEC = -5;  // a negative setting starts at once
    WriteDemo(0, 0, 1, 0);
    f.Step(0, 0x1000);
    EXPECT_EQ(w.Mode, MODE_GAME);
    EXPECT_EQ(w.DemoPlayback, 1);
    EXPECT_EQ(w.DemoTimer, -1);  // DEMOSEC clamped to 0, then this step's count: it runs to the end
}

// ---- Game over ----

struct GameOverFixture : ModesFixture {
    GameOverFixture() {
        world->Mode = MODE_GAME;
        Step();
        world->GameOverActive = 1;
        world->GameOverState = 0;
        world->GameOverTimer = 60;
    }
};

TEST(HnWorldGameOver, NoContinueOfferedThenAButtonEndsTheGame) {
    // Without players no continue is offered, whatever the continue buttons; with BUTTON04 or BUTTON05 at
    // 0 none would be offered to players either.
    for (auto [yes, no] : {std::pair{0, 2}, std::pair{1, 0}, std::pair{1, 2}}) {
        SCOPED_TRACE(yes * 10 + no);
        GameOverFixture f;
        HN_WORLD& w = *f.world;
        f.project->BUTTON[4] = yes;
        f.project->BUTTON[5] = no;
        for (int i = 0; i < 59; ++i) f.Step();
        EXPECT_EQ(w.GameOverState, 0);
        EXPECT_EQ(w.Frozen, 0);
        f.Step();
        EXPECT_EQ(w.GameOverState, 2);
        EXPECT_EQ(w.GameOverTimer, 180);
        EXPECT_EQ(w.Frozen, 1);
        // Buttons do nothing while the game over is shown.
        for (int i = 0; i < 180; ++i) f.Step(0x1);
        EXPECT_EQ(w.GameOverTimer, 0);
        EXPECT_EQ(w.GameOverActive, 1);
        f.Step(0x20);  // not one of buttons 0-3
        EXPECT_EQ(w.GameOverActive, 1);
        f.Step(0x8);
        EXPECT_EQ(w.GameOverActive, 0);
        EXPECT_EQ(w.Frozen, 0);
        // The same step ends the stage and the game: the ending and name entry are skipped.
        EXPECT_TRUE(f.In(MODE_TITLE, f.title));
        EXPECT_EQ(w.GameAborted, 1);
        EXPECT_EQ(w.NewRecord, 0);
    }
}

TEST(HnWorldGameOver, ContinuePromptRunsOutIntoTheGameOverScreen) {
    GameOverFixture f;
    HN_WORLD& w = *f.world;
    w.GameOverState = 1;
    w.GameOverTimer = 5;
    for (int i = 0; i < 4; ++i) f.Step();
    EXPECT_EQ(w.GameOverState, 1);
    f.Step();
    EXPECT_EQ(w.GameOverState, 2);
    EXPECT_EQ(w.GameOverTimer, 30);
    for (int i = 0; i < 30; ++i) f.Step();
    EXPECT_EQ(w.GameOverTimer, 0);
    EXPECT_EQ(w.GameOverActive, 1);
}

TEST(HnWorldGameOver, PlaybackEndsAtOnceAndANegativeTimerCountsUp) {
    {
        GameOverFixture f;
        HN_WORLD& w = *f.world;
        w.Playback = 1;
        w.GameOverState = 2;
        w.GameOverTimer = 0;
        f.Step();
        EXPECT_EQ(w.GameOverActive, 0);
        EXPECT_TRUE(f.In(MODE_RANKING, f.ranking));  // a replay returns to the ranking
    }
    {
        // OVERSEQ 2 after the music has finished: the sequence ends 30 steps later.
        GameOverFixture f;
        HN_WORLD& w = *f.world;
        f.project->OVERSEQ = 2;
        w.GameOverState = 2;
        w.GameOverTimer = -30;
        for (int i = 0; i < 29; ++i) f.Step(0x1);
        EXPECT_EQ(w.GameOverActive, 1);
        f.Step();
        EXPECT_EQ(w.GameOverActive, 0);
        EXPECT_EQ(w.GameAborted, 1);
    }
    {
        // OVERSEQ 2 while the music still plays (or there is none): buttons 0-3 end it.
        GameOverFixture f;
        HN_WORLD& w = *f.world;
        f.project->OVERSEQ = 2;
        w.GameOverState = 2;
        w.GameOverTimer = 0;
        f.Step();
        EXPECT_EQ(w.GameOverActive, 1);
        f.Step(0x4);
        EXPECT_EQ(w.GameOverActive, 0);
    }
}

TEST(HnWorldGameOver, StageIndexSaturatesWhenTheGameEnds) {
    GameOverFixture f;
    HN_WORLD& w = *f.world;
    w.StageIndex = INT32_MAX - 5;
    w.GameOverState = 2;
    w.GameOverTimer = 0;
    f.device->Trigger = 0x1;
    w.GameOver();
    EXPECT_EQ(w.StageIndex, INT32_MAX);
    EXPECT_EQ(w.SubState, 999);
}

// ---- Test run ----

TEST(HnWorldModes, StageTestRunRepeatsTheStageFromItsStartFrame) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    KT_STAGE* tested = f.NewStage(20);
    f.project->TestPlay.StartFrame = 15;
    w.TestRecord = tested;
    ASSERT_TRUE(w.BeginTestRun());
    f.Step();
    EXPECT_TRUE(f.In(MODE_TEST, tested));
    EXPECT_EQ(w.FrameCount, 16);
    EXPECT_EQ(f.StepUntil([&] { return w.FrameCount == 16; }), 6);
    EXPECT_TRUE(f.In(MODE_TEST, tested));

    w.TestRecord = f.project->Records[0].get();  // a sprite: no test run for it
    w.Mode = MODE_BOOT;
    EXPECT_FALSE(w.BeginTestRun());
    EXPECT_EQ(w.Mode, MODE_BOOT);
}

}  // namespace

TEST(HnWorldModesTestRun, CharacterTestRunSpawnsAgainOnceTheLastOneIsGone) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    KT_OBJECT* tested = f.Template();
    f.project->TestPlay.SpawnPos = 0;
    w.TestRecord = tested;
    ASSERT_TRUE(w.BeginTestRun());
    EXPECT_EQ(w.SubState, 0);
    f.Step();
    EXPECT_TRUE(f.In(MODE_TEST, f.stage));  // no DEFSTAGE: the first stage record
    EXPECT_EQ(w.TestRun, 1);
    EXPECT_EQ(w.SubState, 2);
    const int32_t first = w.TestSerial[0];
    HN_OBJECT* o = w.FindBySerial(first);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->pTemplate, tested);
    EXPECT_FLOAT_EQ(o->Local.x, 192.0f);  // the field's centre
    EXPECT_FLOAT_EQ(o->Local.y, 240.0f);
    for (int i = 0; i < 5; ++i) f.Step();
    EXPECT_EQ(w.LiveCount(), 1);  // it waits while the character lives
    w.Kill(o);
    f.Step();  // released after this step's mode work
    EXPECT_EQ(w.FindBySerial(first), nullptr);
    EXPECT_EQ(w.SubState, 2);
    f.Step();  // the test notices and spawns again in the next step
    EXPECT_EQ(w.SubState, 1);
    f.Step();
    EXPECT_NE(w.TestSerial[0], first);
    EXPECT_NE(w.FindBySerial(w.TestSerial[0]), nullptr);
}

// A replay starts its game as the recorded game started: with the flags and work variables the player
// select and the opening left, and with the ship the game was played with, also after a script's jump.
TEST(HnWorldModes, ARecordingKeepsFlagsAndWorkOfTheGamesStartAndPlaybackRestoresThem) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    f.Step();
    f.Step(0x1);  // start: the flags are taken here as well
    ASSERT_EQ(w.Mode, MODE_SELECT);
    w.GlobalFlag[4] = 40;  // as the select screen's and the opening's scripts would
    w.Work[9] = 90;
    ASSERT_GT(f.StepUntil([&] { return w.Mode == MODE_GAME; }), 0);
    EXPECT_EQ(w.Replay->GlobalFlag[4], 40);
    EXPECT_EQ(w.Replay->Work[9], 90);

    // Played back: what the recording kept replaces what the world holds when the first stage starts.
    w.Replay->Finish();
    w.Recording = 0;
    w.GlobalFlag[4] = 1;
    w.Work[9] = 1;
    w.Playback = 1;
    w.StageIndex = w.StagesPlayed = 0;
    w.SubState = 0;
    f.Step();
    EXPECT_EQ(w.Stage, f.stages[0]);
    EXPECT_EQ(w.GlobalFlag[4], 40);
    EXPECT_EQ(w.Work[9], 90);
}

TEST(HnWorldModes, AJumpIntoTheGameRecordsTheShipItIsPlayedWith) {
    ModesFixture f;
    HN_WORLD& w = *f.world;
    f.Step();
    w.RecordedPlayerType = 0;
    w.PlayerType = 2;
    w.JumpTo = 7;
    w.JumpPending = 1;
    f.Step();
    EXPECT_EQ(w.Mode, MODE_GAME);
    EXPECT_EQ(w.Recording, 1);
    EXPECT_EQ(w.RecordedPlayerType, 2);
}

TEST(HnWorldModes, GeneratorCStartsFromTheRecordedSeedWithEachStage) {
    // Two games with different clocks: generator C, clock-seeded for a new game, is the same in both
    // from the first stage on when the stage seed is the same.
    auto firstStage = [](uint32_t clock, uint32_t seed) {
        ModesFixture f;
        f.tick = clock;
        HN_WORLD& w = *f.world;
        w.Replay->SetMode(HN_REPLAY::RECORDING);
        w.Replay->MarkStage(0, seed);
        w.Replay->Finish();
        w.Mode = MODE_GAME;
        w.SubState = 0;
        w.Playback = 1;
        w.SeedNewGame();
        f.Step();
        Mt19937 c = f.project->Random.Generator(2);
        return c.Next();
    };
    EXPECT_EQ(firstStage(1000, 77), firstStage(2000, 77));
    EXPECT_NE(firstStage(1000, 77), firstStage(1000, 78));
}
