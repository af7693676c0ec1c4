// The sample game played through from boot as a player plays it: the real game step and frame functions
// (the game step, the play field, the front with the HUD, the present onto the game screen), driven by
// the play-through input (tools/play/sample_play_input.h) fed through the device's masks as the input poll
// leaves them. The game goes from the title through the player select and the opening into stage 1 and
// stage 2 with its boss (its fall, and the stage's director ending the stage), then the ending,
// the ranking with name entry, and back to the title; along the way the score rises, shots and bullets
// fly, enemies come in formation, fall and explode, the boss brings its escorts, items are picked up, the
// opening counts the game in a global flag, and the ranking entry and the flags reach score.bin, where a
// restarted runtime reads them back. A second run plays with input drawn from a seed.
//
// The title's attract mode plays the demo the build recorded (demo00.bin beside the package).
//
// The fixed run writes its screenshots to $TESS_BUILD_DIR/screenshots/: playthrough_title.png,
// playthrough_stage1.png, playthrough_boss.png and playthrough_ranking.png; the attract-mode run writes
// playthrough_demo.png.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "held_buttons.h"
#include "platform/image/image.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/player/hn_player.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "sample_characters.h"
#include "sample_play_input.h"
#include "support/gl_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using tess::test::BuildDir;

constexpr int kMaxPlaySteps = 24000;

bool IsTemplate(const HN_OBJECT* o, int32_t mainKind) {
    return o != nullptr && o->pTemplate != nullptr && o->pTemplate->MAINKIND == mainKind;
}

// What the run saw.
struct Seen {
    std::set<int32_t> modes;
    bool stage1 = false, stage2 = false, boss = false, bossDown = false;
    bool stage2Transit = false;  // stage 2 was ended by its director's Next once the boss was down
    int32_t stage2Frames = 0;    // the last frame stage 2 played
    int32_t sorties = -1;        // global flag 0 at the end: the games started, counted by the opening
    bool backToTitle = false;    // the title again after the name entry
    int32_t maxScore = 0;
    int32_t finalScore = -1;  // the first player's score in the last step of the game
    int32_t shipShots = 0;    // most of the ship's shots alive at once
    int32_t enemiesDestroyed = 0;
    int32_t enemyBullets = 0;  // most enemy bullets alive at once
    int32_t explosions = 0;    // explosions spawned
    bool escorts = false;      // the boss's children
    bool formation = false;    // members of a formation
    int32_t itemsPicked = 0;
    std::string enteredName;
    int32_t newRank = -1;
};

class SamplePlaythrough : public tess::test::GlFixture {
protected:
    void TearDown() override {
        Stop();
        GlFixture::TearDown();
    }

    // Loads the built sample game and starts its runtime as Main does, with real textures.
    HN_WORLD* Start() {
        std::string error;
        pack_ = std::make_unique<KT_PACK>();
        pack_->StartLoader();
        EXPECT_TRUE(pack_->Mount(package_.Package().string(), &error)) << error;
        project_ = KtLoadProjectFromPackage(*pack_, &error);
        EXPECT_TRUE(project_) << error;
        if (!project_) return nullptr;
        project_->SetPack(pack_.get());
        project_->SAVEFOLDER = saves_.string();
        device_ = std::make_unique<KT_DEVICE>();
        device_->bInputEnabled = 0;  // no live keyboard: the input is fed in
        HN_WORLD* w = StartRuntime(*project_, *device_);
        if (w == nullptr) return nullptr;
        w->TickSource = [] { return 20261214u; };
        device_->pGameScreen = CreateGameRenderTexture(640, 480);
        return w;
    }
    void Stop() {
        GameRunning = 0;
        DestroyWorld();
        if (project_) KtReleaseSoundPlayers(*project_);
        project_.reset();
        if (pack_) pack_->StopLoader();
        pack_.reset();
        device_.reset();
    }

    // One displayed frame as the program draws it, without running a step (the step was fed and run).
    void Draw(HN_WORLD* w) {
        device_->pGameScreen->Clear(plat::ColorF(0, 0, 0, 1));
        GameStep(w, *device_, false);
        DrawFront(w, *device_);
        PresentGame(*device_, 0, 0, 640, 480);
    }
    void Shoot(HN_WORLD* w, const char* name) {
        Draw(w);
        const fs::path out = BuildDir() / "screenshots";
        fs::create_directories(out);
        std::string error;
        EXPECT_TRUE(device_->pGameScreen->ReadPixels().SavePNG((out / name).string(), &error)) << error;
    }

    // Plays from boot until the title comes back after the name entry (or kMaxPlaySteps).
    Seen Play(uint32_t seed, bool screenshots) {
        Seen seen;
        HN_WORLD* w = Start();
        if (w == nullptr) return seen;
        SamplePlayInput input(seed);
        std::set<int32_t> items, enemies, blasts;
        int32_t titleSteps = 0, stageFrame = -1, bossSteps = 0, nameDoneSteps = 0;
        for (int step = 0; step < kMaxPlaySteps && !seen.backToTitle; ++step) {
            FeedHeldButtons(*device_, input.Next(*w));
            w->Tick();
            seen.modes.insert(w->Mode);
            if (w->Mode == MODE_TITLE && seen.modes.count(MODE_NAMEENTRY)) seen.backToTitle = true;
            if (step % 15 == 0) Draw(w);  // the drawing path runs all along

            if (w->Mode == MODE_TITLE && ++titleSteps == 50 && screenshots) Shoot(w, "playthrough_title.png");
            if (w->Mode == MODE_GAME && w->Stage != nullptr) {
                if (w->Stage == project_->Stages[0].As<KT_STAGE>()) seen.stage1 = true;
                if (w->Stage == project_->Stages[1].As<KT_STAGE>()) {
                    seen.stage2 = true;
                    if (w->FrameCount >= (1 << 24))
                        seen.stage2Transit = true;  // Next's "transit now" ends the stage by time
                    else
                        seen.stage2Frames = w->FrameCount;
                }
                if (seen.stage1 && !seen.stage2 && w->FrameCount == 1570 && screenshots)
                    Shoot(w, "playthrough_stage1.png");
            }
            if (!w->Players.Empty()) {
                const HN_PLAYER* p = w->Players[0];
                seen.maxScore = std::max(seen.maxScore, p->Score);
                if (w->Mode == MODE_GAME) seen.finalScore = p->Score;
                seen.shipShots = std::max(seen.shipShots, p->Shots[0].Count + p->Shots[1].Count);
            }
            bool bossAlive = false;
            int32_t bullets = 0;
            for (HN_OBJECT* o : w->Objects) {
                if (o == nullptr || o->pTemplate == nullptr) continue;
                if (IsTemplate(o, sample::kEnemyBullet)) ++bullets;
                if (o->pTemplate->TITLE == "Explosion") blasts.insert(o->Serial);
                if (o->pTemplate->TITLE == "Escort" && o->ParentSerial != 0) seen.escorts = true;
                if (o->HasState(ST_FORMATION)) seen.formation = true;
                if (IsTemplate(o, sample::kItem) && o->HasState(ST_DESTROYED)) items.insert(o->Serial);
                if ((IsTemplate(o, sample::kAerialEnemy) || IsTemplate(o, sample::kGroundEnemy)) &&
                    o->HasState(ST_DESTROYED))
                    enemies.insert(o->Serial);
                if (o->pTemplate->TITLE == "Boss") {
                    bossAlive = true;
                    if (o->HasState(ST_DESTROYED)) seen.bossDown = true;
                }
            }
            seen.enemyBullets = std::max(seen.enemyBullets, bullets);
            if (bossAlive) {
                seen.boss = true;
                if (++bossSteps == 320 && screenshots)
                    Shoot(w, "playthrough_boss.png");  // the tail at a swing
            }
            if (w->Mode == MODE_NAMEENTRY && !w->Layouts.Empty() && w->Layouts[0]->NameTimer > 0) {
                seen.newRank = w->NewRank;
                if (++nameDoneSteps == 60 && screenshots) Shoot(w, "playthrough_ranking.png");
                const HN_SCORE_ENTRY* e = w->Score->Find(0, w->NewRank);
                if (e != nullptr)
                    seen.enteredName.assign(e->NAME.data(), strnlen(e->NAME.data(), e->NAME.size()));
            }
            (void)stageFrame;
        }
        seen.sorties = w->GlobalFlag[0];
        seen.itemsPicked = static_cast<int32_t>(items.size());
        seen.explosions = static_cast<int32_t>(blasts.size());
        seen.enemiesDestroyed = static_cast<int32_t>(enemies.size());
        return seen;
    }

    // The runtime started anew on the same save folder: the ranking entry of `rank` and global flag 0 as
    // score.bin gave them.
    struct Saved {
        HN_SCORE_ENTRY entry;
        int32_t sorties = -1;
    };
    Saved Reread(int32_t rank) {
        Stop();
        HN_WORLD* w = Start();
        if (w == nullptr) return {};
        const HN_SCORE_ENTRY* e = w->Score->Find(0, rank);
        return {e != nullptr ? *e : HN_SCORE_ENTRY{}, w->GlobalFlag[0]};
    }

    tess::test::SampleGamePackage package_;
    testsupport::TempDir savesDir_;
    const fs::path& saves_ = savesDir_.Path;
    std::unique_ptr<KT_PACK> pack_;
    std::unique_ptr<KT_PROJECT> project_;
    std::unique_ptr<KT_DEVICE> device_;
};

void ExpectPlayedThrough(const Seen& seen) {
    for (int32_t mode : {MODE_TITLE, MODE_SELECT, MODE_OPENING, MODE_GAME, MODE_NAMEENTRY})
        EXPECT_TRUE(seen.modes.count(mode)) << "mode " << mode << " never reached";
    EXPECT_TRUE(seen.stage1);
    EXPECT_TRUE(seen.stage2);
    EXPECT_TRUE(seen.boss) << "the boss never came";
    EXPECT_TRUE(seen.bossDown) << "the boss was not brought down";
    EXPECT_TRUE(seen.stage2Transit) << "stage 2 was not ended by its director";
    EXPECT_LT(seen.stage2Frames, 6000) << "stage 2 ran to its time limit instead of ending after the boss";
    EXPECT_EQ(seen.sorties, 1) << "the opening did not count the game";
    EXPECT_TRUE(seen.backToTitle) << "the game did not come back to the title after the name entry";
    EXPECT_GT(seen.shipShots, 0) << "the ship never fired";
    EXPECT_GT(seen.enemiesDestroyed, 5);
    EXPECT_GT(seen.explosions, 5) << "destroyed enemies did not explode";
    EXPECT_GT(seen.enemyBullets, 10) << "the enemies hardly fired";
    EXPECT_TRUE(seen.formation) << "no formation flew in";
    EXPECT_TRUE(seen.escorts) << "the boss brought no escorts";
    EXPECT_GT(seen.maxScore, 1000) << "the score hardly rose";
    EXPECT_GE(seen.finalScore, 0);
    EXPECT_GT(seen.itemsPicked, 0) << "no item was picked up";
    EXPECT_GE(seen.newRank, 0) << "no ranking entry";
    EXPECT_EQ(seen.enteredName.rfind(SamplePlayInput::kName, 0), 0u) << "entered " << seen.enteredName;
}

}  // namespace

TEST_F(SamplePlaythrough, FixedInputFromBootToTheRankingAndScoreBin) {
    const Seen seen = Play(0, true);
    ExpectPlayedThrough(seen);
    ASSERT_GE(seen.newRank, 0);
    EXPECT_TRUE(fs::exists(saves_ / "score.bin"));
    // A restarted runtime reads the entry back from score.bin.
    const Saved again = Reread(seen.newRank);
    EXPECT_EQ(again.entry.SCORE, seen.finalScore);
    EXPECT_EQ(std::string(again.entry.NAME.data(), strnlen(again.entry.NAME.data(), again.entry.NAME.size()))
                  .rfind(SamplePlayInput::kName, 0),
              0u);
    EXPECT_EQ(again.sorties, 1);  // the global flags were saved with the scores
}

TEST_F(SamplePlaythrough, TheTitlePlaysTheBuiltDemoInAttractMode) {
    // The attract mode reads demo files from the current folder: the game's own folder, as the player runs.
    const fs::path folder = package_.Package().parent_path();
    if (!fs::exists(folder / "demo00.bin")) GTEST_SKIP() << "the build has not recorded the demo";
    struct Cwd {
        fs::path old = fs::current_path();
        ~Cwd() { fs::current_path(old); }
    } cwd;
    fs::current_path(folder);
    HN_WORLD* w = Start();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(project_->AUTODEMO);
    // Nothing pressed: after AUTOSEC seconds on the title the demo starts and plays the recorded game.
    const int32_t idle = project_->AUTOSEC * 60, demo = project_->DEMOSEC * 60;
    int demoSteps = 0, shipMoves = 0, drawn = 0;
    float lastX = -1;
    for (int step = 0; step < idle + demo + 600 && !(demoSteps > 0 && w->Mode == MODE_TITLE); ++step) {
        FeedHeldButtons(*device_, 0);
        w->Tick();
        if (w->DemoPlayback == 0) continue;
        EXPECT_EQ(w->Mode, MODE_GAME);
        ++demoSteps;
        if (const HN_OBJECT* ship = w->FirstShip()) {
            if (lastX >= 0 && ship->World.x != lastX) ++shipMoves;
            lastX = ship->World.x;
        }
        if (demoSteps == 900) {
            Shoot(w, "playthrough_demo.png");
            ++drawn;
        }
    }
    EXPECT_GT(demoSteps, demo - 60) << "the demo did not play";
    EXPECT_LE(demoSteps, demo + 1);
    EXPECT_GT(shipMoves, 100) << "the recorded input did not steer the ship";
    EXPECT_EQ(drawn, 1);
    EXPECT_EQ(w->Mode, MODE_TITLE) << "the demo did not end on the title";
}

TEST_F(SamplePlaythrough, SeededRandomInputAlsoPlaysThrough) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the sanitizers a whole game costs minutes: the fixed run keeps the play-through checked in
    // that build, this one runs in the optimised build.
    GTEST_SKIP() << "runs in the optimised build";
#endif
    const Seen seen = Play(12345, false);
    ExpectPlayedThrough(seen);
    ASSERT_GE(seen.newRank, 0);
    EXPECT_EQ(Reread(seen.newRank).entry.SCORE, seen.finalScore);
}
