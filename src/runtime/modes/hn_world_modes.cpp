// The game's screens as one state machine: mode jumps requested by scripts, boot, title, ranking, name
// entry, player select, opening and ending, the attract-mode demo start and the seeding of a new game.
// The main stages (hn_world_mode_game.cpp), the game-over sequence (hn_world_game_over.cpp) and the test
// run (hn_world_mode_test_run.cpp) have files of their own.
#include "device/kt_device.h"
#include "platform/system/clock.h"
#include "project/kt_layout_ranking.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/modes/hn_mode_buttons.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_save_path.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
// Bit masks tested against device_->Trigger: on the title button 0 starts a game and button 2
// opens the ranking, while button 1 backs out of the ranking and the player select.
constexpr uint32_t kButton0 = 0x1, kButton1 = 0x2, kButton2 = 0x4;
// StartDemo probes at most kDemoTries slots per call, and kLastDemo is the last slot before DemoNo
// wraps, so 100 tries reach each of slots 0-99 once.
constexpr int32_t kDemoTries = 100;
constexpr int32_t kLastDemo = 99;
}  // namespace

// ---- Helpers shared by the handlers ----

bool HN_WORLD::TakeTrigger(uint32_t bits) {
    // Clearing the consumed bits keeps a later handler, run in the same step, from acting on the
    // same press.
    if ((device_->Trigger & bits) == 0) return false;
    device_->Trigger &= ~bits;
    return true;
}

// With no stage, or a stage whose BUTTON is unset, the handlers read the buttons; otherwise they
// skip their button checks.
bool HN_WORLD::StageButtonsOn() const {
    return Stage == nullptr || !Stage->BUTTON;
}

bool HN_WORLD::StageTimeOver() const {
    // The test is strictly greater, so a TOTALTIME of 300 is over from frame 301 on; no stage
    // counts as over.
    return Stage == nullptr || FrameCount > Stage->TOTALTIME;
}

bool HN_WORLD::StartScreen(KT_STAGE* stage) {
    // A missing stage goes to 999, the leaving sub-state of every handler that calls this; either
    // way the false result makes RunModes run the next sub-state in the same step.
    if (stage == nullptr) {
        SubState = 999;
        return false;
    }
    StartStage(stage, 0);
    SubState = 1;
    return false;
}

// The new mode starts at sub-state 0 and sets itself up in this same step through the false
// result; resetCounters restarts the stage progress for a fresh game.
bool HN_WORLD::LeaveTo(int32_t mode, bool resetCounters) {
    EndStage();
    Mode = mode;
    SubState = 0;
    if (resetCounters) StageIndex = StagesPlayed = 0;
    return false;
}

void HN_WORLD::RestorePlayerFlags() {
    if (!GlobalFlagSaved) return;
    GlobalFlag = GlobalFlagBackup;
    GlobalFlagSaved = 0;
}

void HN_WORLD::BackUpPlayerFlags() {
    // The flags are saved only once until the next restore, so a second playback start keeps the
    // player's own flags instead of a replay's.
    if (GlobalFlagSaved) return;
    GlobalFlagBackup = GlobalFlag;
    GlobalFlagSaved = 1;
}

void HN_WORLD::StopPlayback() {
    RestorePlayerFlags();
    if (Replay && Replay->HasBuffer()) Replay->Stop();
    device_->ReplaySpeed = 1;
}

void HN_WORLD::BeginRecordedGame() {
    // The replay keeps the flags the game starts with; StartDemo and ranking playback copy
    // Replay->GlobalFlag back before playing.
    if (Replay) Replay->GlobalFlag = GlobalFlag;
    SeedNewGame();
    Playback = 0;
    Recording = 1;
    DemoPlayback = 0;
}

// ---- Seeding and demos ----

void HN_WORLD::SeedNewGame() {
    if (Project == nullptr) return;
    // TickSource, when set, replaces the platform clock; the first and third seed parts come from
    // two separate clock reads, and the middle one is fixed.
    auto tick = [this] { return TickSource ? TickSource() : plat::TickCount(); };
    const uint32_t a = tick() ^ 0x50B41D78u;
    const uint32_t c = tick() ^ 0x5CB43D78u;  // the clock is read again for C
    Project->Random.Seed(a, 0x2E456781u, c);
}

bool HN_WORLD::StartDemo() {
    if (!Replay || Project == nullptr) return false;
    int32_t playerType = 0, highScore = 0;
    bool loaded = false;
    for (int32_t tries = 0; tries < kDemoTries && !loaded; ++tries) {
        const int32_t n = DemoNo;
        // DemoNo moves on before the load, so the next call starts after this slot: DemoNo 99
        // loads slot 99 and leaves 0, and a negative DemoNo is tried as it is and leaves 0.
        DemoNo = n >= kLastDemo || n < 0 ? 0 : n + 1;
        loaded = Replay->LoadDemo(n, playerType, highScore);
    }
    if (!loaded) return false;
    PlayerType = playerType;
    BackUpPlayerFlags();
    GlobalFlag = Replay->GlobalFlag;
    SeedNewGame();
    Playback = 1;
    DemoPlayback = 1;
    DemoTimer = SecondsToSteps(Project->DEMOSEC);
    return true;
}

// ---- The driver ----

void HN_WORLD::ApplyJump() {
    // Playback and recording are closed before the stage and players are torn down; each jump then
    // starts its mode at sub-state 0 with the stage counters reset.
    if (Playback) {
        StopPlayback();
        Playback = 0;
    }
    if (Recording) {
        Recording = 0;
        if (Replay) Replay->Finish();
    }
    EndStage();
    DeletePlayers();
    SubState = 0;
    StageIndex = 0;
    StagesPlayed = 0;
    // JumpTo codes 2-8 pick the mode; any other code leaves Mode unchanged, so the current mode
    // restarts from its setup.
    switch (JumpTo) {
        case 2:
            Mode = MODE_TITLE;
            break;
        case 3:
            Mode = MODE_SELECT;
            break;
        case 4:
            Mode = MODE_OPENING;
            break;
        case 5:
            Mode = MODE_ENDING;
            break;
        case 6:
            Mode = MODE_RANKING;
            break;
        case 7:
            // The replay of this game carries the ship it is played with.
            RecordedPlayerType = PlayerType;
            // Code 7 skips the player select and the opening: the player is added here and
            // recording starts directly in the game.
            AddPlayer(PlayerType);
            BeginRecordedGame();
            Mode = MODE_GAME;
            break;
        case 8:
            // When no demo loads, Mode stays unchanged and restarts at sub-state 0.
            if (StartDemo()) {
                AddPlayer(PlayerType);
                LeaveTo(MODE_GAME, true);
            }
            break;
        default:
            break;
    }
}

bool HN_WORLD::RunModeHandler() {
    // RunModes reads the result: true ends the step, and false runs the handler of the current,
    // possibly new, mode again at once.
    switch (Mode) {
        case MODE_BOOT:
            return ModeBoot();
        case MODE_TITLE:
            return ModeTitle();
        case MODE_RANKING:
            return ModeRanking();
        case MODE_NAMEENTRY:
            return ModeNameEntry();
        case MODE_SELECT:
            return ModeSelect();
        case MODE_OPENING:
            return ModeOpening();
        case MODE_GAME:
            return ModeGame();
        case MODE_ENDING:
            return ModeEnding();
        case MODE_TEST:
            return ModeTest();
        default:
            // A mode outside the machine (a damaged value) restarts at the title.
            return LeaveTo(MODE_TITLE, false);
    }
}

void HN_WORLD::RunModes() {
    // A jump during the game-over sequence, a pause or a demo is dropped.
    if (JumpPending != 0 && !GameOverActive && !Paused && !DemoPlayback) ApplyJump();
    // The request is cleared every step, whether it was applied or dropped, so a dropped jump
    // never fires later.
    JumpPending = 0;
    JumpTo = -1;
    // Handlers chain while they return false, at most MAX_MODE_RUNS times, which bounds one step
    // even when screens keep leaving at once.
    for (int32_t run = 0; run < MAX_MODE_RUNS; ++run)
        if (RunModeHandler()) return;
}

// ---- The screens ----

bool HN_WORLD::ModeBoot() {
    SeedNewGame();
    Playback = Recording = GameAborted = DemoPlayback = 0;
    Mode = MODE_TITLE;
    SubState = 0;
    return false;
}

bool HN_WORLD::ModeTitle() {
    KT_PROJECT& project = *Project;
    switch (SubState) {
        case 0:
            Work.fill(0);
            DemoPlayback = Playback = 0;
            DemoTimer = SecondsToSteps(project.AUTOSEC);
            return StartScreen(project.STAGETITLE.As<KT_STAGE>());
        case 1:
            // Recording begins here, still on the title; the player select and the opening that
            // follow leave it on.
            if (StageButtonsOn() && TakeTrigger(kButton0)) {
                BeginRecordedGame();
                SubState = 999;
                return false;
            }
            if (StageButtonsOn() && TakeTrigger(kButton2)) {
                SubState = 997;
                return false;
            }
            // Any held button refills the countdown, so a demo starts only after AUTOSEC seconds
            // without input; a failed StartDemo is tried again on each later step.
            if (device_->Hold != 0) DemoTimer = SecondsToSteps(project.AUTOSEC);
            if (project.AUTODEMO) {
                DemoTimer = AddSaturated(DemoTimer, -1);
                if (DemoTimer <= 0 && StartDemo()) {
                    SubState = 998;
                    return false;
                }
            }
            return true;
        case 997:
            return LeaveTo(MODE_RANKING, false);
        case 998:
            AddPlayer(PlayerType);
            return LeaveTo(MODE_GAME, true);
        case 999:
            return LeaveTo(MODE_SELECT, false);
        default:
            return true;
    }
}

bool HN_WORLD::ModeRanking() {
    KT_PROJECT& project = *Project;
    switch (SubState) {
        case 0:
            Work.fill(0);
            return StartScreen(project.STAGERANKING.As<KT_STAGE>());
        case 1: {
            const KT_LAYOUT_RANKING* part = FirstRankingPart();
            const int32_t cursor = RankCursor();
            // Button 0 needs a valid cursor and a first ranking part without NODEFAULT; the press
            // is then consumed even when no replay plays, and the screen stays in sub-state 1.
            if ((device_->Trigger & kButton0) != 0 && cursor >= 0 && part != nullptr && !part->NODEFAULT) {
                TakeTrigger(kButton0);
                if (Replay && Score && project.EXECREPLAY && cursor < HN_SCORE::ENTRIES) {
                    const int32_t number = Score->Entry(0, cursor).REPLAY;
                    int32_t playerType = 0, highScore = 0;
                    // An entry whose REPLAY is -1 is not loaded.
                    if (number != -1 && Replay->LoadReplay(number, playerType, highScore,
                                                           SaveFolderName(project.SAVEFOLDER))) {
                        PlayerType = playerType;
                        BackUpPlayerFlags();
                        GlobalFlag = Replay->GlobalFlag;
                        SeedNewGame();
                        // A ranking replay plays with DemoPlayback off, which later sends the
                        // ending back to the ranking instead of the title.
                        Recording = DemoPlayback = 0;
                        Playback = 1;
                        SubState = 998;
                    }
                }
                return false;
            }
            if (StageButtonsOn() && TakeTrigger(kButton1)) {
                SubState = 999;
                return false;
            }
            return true;
        }
        case 998:
            AddPlayer(PlayerType);
            return LeaveTo(MODE_GAME, true);
        case 999:
            return LeaveTo(MODE_TITLE, false);
        default:
            return true;
    }
}

bool HN_WORLD::ModeNameEntry() {
    KT_PROJECT& project = *Project;
    switch (SubState) {
        case 0: {
            KT_STAGE* ranking = project.STAGERANKING.As<KT_STAGE>();
            // Name entry runs only for a new record with a ranking stage; otherwise, or when
            // StartNameEntry refuses NewRank, it goes back to the title.
            if (ranking != nullptr && NewRecord) {
                StartStage(ranking, 0);
                SubState = StartNameEntry(NewRank) ? 1 : 999;
            } else {
                SubState = 999;
            }
            return false;
        }
        case 1:
            if (NameEntryActive()) return true;
            // Once entry is over, the replay is saved under ReplayNo with the player type recorded
            // for this game, followed by the score table.
            if (project.EXECREPLAY && Replay)
                Replay->SaveReplay(ReplayNo, RecordedPlayerType, SaveFolderName(project.SAVEFOLDER));
            if (project.SAVESCORE && Score) Score->Save();
            SubState = 999;
            return false;
        case 999:
            return LeaveTo(MODE_TITLE, false);
        default:
            return true;
    }
}

bool HN_WORLD::ModeSelect() {
    switch (SubState) {
        case 0:
            PlayerType = 0;
            return StartScreen(Project->STAGEPLAYER.As<KT_STAGE>());
        case 1:
            // The stage running out of time confirms the current PlayerType; button 1 cancels back
            // to the title.
            if (StageTimeOver()) {
                SubState = 999;
                return false;
            }
            if (StageButtonsOn() && TakeTrigger(kButton1)) {
                SubState = 998;
                return false;
            }
            return true;
        case 998:
            return LeaveTo(MODE_TITLE, false);
        case 999:
            RecordedPlayerType = PlayerType;
            return LeaveTo(MODE_OPENING, true);
        default:
            return true;
    }
}

// Sub-state 1 of the opening and the ending: the stage's time is over or buttons 0-3 skip it.
bool HN_WORLD::RunSkippableScreen() {
    if (StageTimeOver() || (StageButtonsOn() && TakeTrigger(kButtons0To3))) {
        SubState = 999;
        return false;
    }
    return true;
}

bool HN_WORLD::ModeOpening() {
    switch (SubState) {
        case 0:
            return StartScreen(Project->STAGEOP.As<KT_STAGE>());
        case 1:
            return RunSkippableScreen();
        case 999:
            AddPlayer(PlayerType);
            return LeaveTo(MODE_GAME, true);
        default:
            return true;
    }
}

bool HN_WORLD::ModeEnding() {
    switch (SubState) {
        case 0:
            // Played-back games skip the ending; aborted games skip it as well but still reach
            // name entry.
            if (Playback) {
                SubState = 998;
                return false;
            }
            if (GameAborted) {
                SubState = 999;
                return false;
            }
            return StartScreen(Project->STAGEED.As<KT_STAGE>());
        case 1:
            return RunSkippableScreen();
        case 998: {
            // DemoPlayback is read before it is cleared: a demo returns to the title and a ranking
            // replay returns to the ranking.
            const bool demo = DemoPlayback != 0;
            EndStage();
            Playback = 0;
            DemoPlayback = 0;
            return LeaveTo(demo ? MODE_TITLE : MODE_RANKING, true);
        }
        case 999:
            return LeaveTo(MODE_NAMEENTRY, true);
        default:
            return true;
    }
}
