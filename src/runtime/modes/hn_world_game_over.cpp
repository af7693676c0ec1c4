// The game-over and continue sequence, run by every step while GameOverActive is set: a short wait, the
// continue prompt when the project has both continue buttons and a player has continues left, then the
// game-over screen with its music until a button (or, with OVERSEQ 2, the end of the music) ends the game.
#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "project/kt_project.h"
#include "runtime/modes/hn_mode_buttons.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr int32_t kShownSteps = 180;       // game over shown before a button may end it
constexpr int32_t kContinueSteps = 600;    // continue prompt
constexpr int32_t kAfterPromptSteps = 30;  // game over shown after the prompt ran out
constexpr int32_t kAfterMusicSteps = 30;   // OVERSEQ 2: the end follows the music by this much
constexpr int32_t kOverseqEndsWithMusic = 2;
}  // namespace

void HN_WORLD::StartOverBgm() {
    // OVERSEQ 0 loops the game-over music; any other value plays it once (OVERSEQ 2 then waits for its end).
    PlayBgm(Project->OVERBGM.Get(KT_KIND_MUSIC), 0, 0, Project->OVERSEQ == 0 ? 1 : 0);
}

void HN_WORLD::EndGameOver() {
    StageIndex = AddSaturated(StageIndex, kAbortedStage);
    Frozen = 0;
    GameOverActive = 0;
    SubState = 999;  // MODE_GAME ends the stage and goes to the ending, which goes on to name entry
}

void HN_WORLD::GameOver() {
    const KT_PROJECT& project = *Project;
    const uint32_t yesBit = PadCodeBits(project.BUTTON[4]);
    const uint32_t noBit = PadCodeBits(project.BUTTON[5]);
    switch (GameOverState) {
        case 0:
            GameOverTimer = AddSaturated(GameOverTimer, -1);
            if (GameOverTimer > 0) return;
            Frozen = 1;
            GameOverTimer = kShownSteps;
            GameOverState = 2;
            if (project.BUTTON[4] != 0 && project.BUTTON[5] != 0)
                for (int32_t i = 0; i < Players.Count; ++i)
                    if (PlayerContinues(i) > 0) {
                        GameOverTimer = kContinueSteps;
                        GameOverState = 1;
                    }
            if (GameOverState == 2) StartOverBgm();
            return;
        case 1:
            GameOverTimer = AddSaturated(GameOverTimer, -1);
            if (GameOverTimer <= 0) {
                StartOverBgm();
                GameOverTimer = kAfterPromptSteps;
                GameOverState = 2;
                return;
            }
            for (int32_t i = 0; i < Players.Count; ++i) {
                const uint32_t pressed = PlayerPressed(i);
                if ((pressed & yesBit) != 0) {
                    TakeContinue(i);
                    Frozen = 0;
                    GameOverActive = 0;
                    return;
                }
                if ((pressed & noBit) != 0) GameOverTimer = GameOverTimer / 60 * 60;
            }
            return;
        default:
            if (GameOverTimer > 0) {
                --GameOverTimer;
                return;
            }
            if (GameOverTimer < 0) {
                if (++GameOverTimer == 0) EndGameOver();
                return;
            }
            if (Playback) {
                EndGameOver();
            } else if (project.OVERSEQ == kOverseqEndsWithMusic && Music != nullptr && MusicFinished()) {
                GameOverTimer = -kAfterMusicSteps;
            } else if (TakeTrigger(kButtons0To3)) {
                EndGameOver();
            }
            return;
    }
}
