// The main stages of a game, demo or replay: each stage of the project's stage list started in turn with
// its recorded (or drawn) random seed, the stage's time watched, and the end of the game: the ranking
// entry and the replay of a played game, the player's global flags back after a playback.
#include <cstring>

#include "device/kt_device.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/modes/hn_mode_buttons.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_save_path.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr int32_t kFadeInFrames = 30;
constexpr char kNameInputDefault[] = "A           ";  // "A" and eleven blanks

int32_t ListLength(const std::vector<KT_REF>& list) {
    return static_cast<int32_t>(std::min<size_t>(list.size(), INT32_MAX));
}
}  // namespace

void HN_WORLD::EndGame() {
    KT_PROJECT& project = *Project;
    // A playback never makes a ranking entry, even when a played game before it left Recording set.
    if (Recording && !Playback) {
        if (Replay) Replay->Finish();
        Recording = 0;
        NewRecord = 0;
        ReplayNo = -1;
        int32_t score = 0;
        if (FirstPlayerScore(score)) {
            HN_SCORE_ENTRY entry;
            entry.SCORE = score;
            entry.STAGE = StageIndex > 9999 ? StageIndex - kAbortedStage : -1;
            entry.TYPE = PlayerType;
            entry.OPTION = 0;
            entry.REPLAY = -1;
            if (project.NAMEINPUT)
                std::memcpy(entry.NAME.data(), kNameInputDefault, sizeof kNameInputDefault - 1);
            if (Score) {
                int32_t rank = 0;
                if (Score->Insert(entry, rank)) {
                    NewRecord = 1;
                    NewRank = rank;
                }
            }
            ReplayNo = entry.REPLAY;
        }
        if (project.EXECREPLAY && Replay)
            Replay->SaveReplay(ReplayNo, RecordedPlayerType, SaveFolderName(project.SAVEFOLDER));
        if (project.SAVESCORE && Score) Score->Save();
    }
    if (Playback) {
        Hold = Pressed = PrevHold = 0;
        StopPlayback();
    }
    DeletePlayers();
    Mode = MODE_ENDING;
    GameAborted = StageIndex > 9999 ? 1 : 0;
    SubState = 0;
}

// Sub-state 0: the next stage of the list (the built-in stage where the list gives none) with its seed.
// False when the game ended or no stage could start.
bool HN_WORLD::StartGameStage() {
    KT_PROJECT& project = *Project;
    const int32_t stages = ListLength(project.Stages);
    // An empty list plays the built-in stage over and over; a game over or an aborted playback still ends
    // it (the index is then above 9999).
    if (StageIndex > 9999 || (stages > 0 && StageIndex >= stages)) {
        EndGame();
        return false;
    }
    if (stages > 0 && PlayerChange) {
        const int32_t players = ListLength(project.Players);
        KT_MNG* record = PlayerType >= 0 && PlayerType < players
                             ? project.Players[PlayerType].Get(KT_KIND_PLAYER)
                             : nullptr;
        if (record != nullptr) ChangeFirstPlayer(record);
        PlayerChange = 0;
    }
    KT_STAGE* stage =
        StageIndex >= 0 && StageIndex < stages ? project.Stages[StageIndex].As<KT_STAGE>() : nullptr;
    if (stage == nullptr) {
        KT_MNG* builtIn = project.FindByGuid(KT_GUID_SYSTEM_STAGE);
        if (builtIn != nullptr && builtIn->ClassKind() == KT_KIND_STAGE)
            stage = static_cast<KT_STAGE*>(builtIn);
    }
    if (stage == nullptr) {
        // Nothing to play at this index: skip it like a finished stage (an empty list ends the game), so
        // the machine never circles through sub-states 0 and 999 without progress.
        StageIndex = AddSaturated(StageIndex, stages > 0 ? 1 : kAbortedStage);
        SubState = 999;
        return false;
    }
    StartStage(stage, 0);
    if (!project.NOFADEIN) {
        FieldFade.start = 255;
        FieldFade.current = 255;
        FieldFade.counter = 0;
        FieldFade.frames = kFadeInFrames;
    }
    if (Playback) {
        Hold = Pressed = PrevHold = 0;
        uint32_t seed = 0;
        if (Replay) {
            if (Replay->HasBuffer() && Replay->Mode != HN_REPLAY::PLAYBACK)
                Replay->SetMode(HN_REPLAY::PLAYBACK);
            Replay->SeekStage(StagesPlayed, seed);
            // The game starts with the flags and work variables it was recorded with.
            if (StagesPlayed == 0) {
                GlobalFlag = Replay->GlobalFlag;
                Work = Replay->Work;
            }
        }
        project.Random.SeedStage(seed);
    } else if (Recording) {
        const uint32_t seed = project.Random[0].Next();
        Hold = Pressed = PrevHold = 0;
        if (Replay) {
            Replay->SetMode(HN_REPLAY::RECORDING);
            Replay->MarkStage(StagesPlayed, seed);
            // Taken when the first stage starts, after the player select and the opening had their say.
            if (StagesPlayed == 0) {
                Replay->GlobalFlag = GlobalFlag;
                Replay->Work = Work;
            }
        }
        project.Random.SeedStage(seed);
    }
    SubState = 1;
    return false;
}

bool HN_WORLD::ModeGame() {
    switch (SubState) {
        case 0:
            return StartGameStage();
        case 1: {
            bool abort = false;
            if (Playback && DemoPlayback) {
                DemoTimer = AddSaturated(DemoTimer, -1);
                abort = DemoTimer == 0 || (device_->Trigger & kButtons0To3) != 0;
            } else if (Playback) {
                abort = (device_->Trigger & kButtons0To3) != 0;
            }
            if (abort) {
                TakeTrigger(kButtons0To3);
                StageIndex = AddSaturated(StageIndex, kAbortedStage);
                SubState = 999;
                return false;
            }
            if (GameOverActive) return true;
            if (!StageTimeOver()) return true;
            StageIndex = NextStage != -1 ? NextStage : AddSaturated(StageIndex, 1);
            StagesPlayed = AddSaturated(StagesPlayed, 1);
            SubState = 999;
            return false;
        }
        case 999:
            return LeaveTo(MODE_GAME, false);
        default:
            return true;
    }
}
