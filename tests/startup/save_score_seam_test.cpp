// Shutdown's score.bin step: written when the project asks for it, with the player's own flags even when
// a demo or replay plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "device/kt_device.h"
#include "project/kt_project.h"
#include "runtime/hn_runtime.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "startup/startup_seams.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Installs a world of its own as the program's world for the test's length.
struct WorldAsProgramWorld {
    testsupport::TempDir dir;
    std::unique_ptr<KT_PROJECT> project = std::make_unique<KT_PROJECT>();
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();
    std::unique_ptr<HN_WORLD> world;
    HN_WORLD* previous = World;

    WorldAsProgramWorld() {
        project->MAXNORMAL = 4;
        project->MAXCRITICAL = 2;
        project->SAVEFOLDER = (dir.Path / "savedata").string();
        world = std::make_unique<HN_WORLD>(*project, *device);
        World = world.get();
    }
    ~WorldAsProgramWorld() { World = previous; }
    fs::path ScoreFile() const { return dir.Path / "savedata" / "score.bin"; }
};

}  // namespace

// Written whenever the project asks for it, also while a demo or replay plays (the config screen may have
// changed the settings meanwhile), and always with the player's own flags and rankings.
TEST(SaveScoreSeam, WritesWhenAskedWithThePlayersFlagsAlsoDuringPlayback) {
    enum class Play { None, Demo, Replay, ReplayStopped };
    struct Case {
        const char* name;
        Play play;
        bool asked;
    };
    const Case cases[] = {
        {"no playback", Play::None, true},    {"a demo", Play::Demo, true},
        {"a replay", Play::Replay, true},     {"after a replay", Play::ReplayStopped, true},
        {"not asked for", Play::None, false}, {"not asked for, a demo", Play::Demo, false},
    };
    const STARTUP_SEAMS seams = DefaultStartupSeams();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        WorldAsProgramWorld w;
        HN_WORLD& world = *w.world;
        world.GlobalFlag[3] = 7;  // the player's
        world.Score->Entry(0, 0).SCORE = 123456;
        w.device->VolumeBgm = 33;
        if (k.play != Play::None) {
            // As a demo or replay starts: the player's flags aside, the recorded game's in their place.
            world.GlobalFlagBackup = world.GlobalFlag;
            world.GlobalFlagSaved = 1;
            world.GlobalFlag[3] = 42;
            world.Playback = 1;
            world.DemoPlayback = k.play == Play::Demo ? 1 : 0;
            if (k.play != Play::Demo) world.Replay->SetMode(HN_REPLAY::PLAYBACK);
            if (k.play == Play::ReplayStopped) {  // the playback ended: the player's flags are back
                world.GlobalFlag = world.GlobalFlagBackup;
                world.GlobalFlagSaved = 0;
                world.Playback = 0;
                world.Replay->Stop();
            }
        }
        w.project->SAVESCORE = k.asked;
        seams.SaveScore(*w.project);
        ASSERT_EQ(fs::exists(w.ScoreFile()), k.asked);
        if (!k.asked) continue;

        // What a new run reads back.
        HN_WORLD again(*w.project, *w.device);
        w.device->VolumeBgm = 0;
        again.Score->Load();
        EXPECT_EQ(again.GlobalFlag[3], 7);
        EXPECT_EQ(again.Score->Entry(0, 0).SCORE, 123456);
        EXPECT_EQ(w.device->VolumeBgm, 33);
    }
}

TEST(SaveScoreSeam, WithoutAWorldNothingHappens) {
    const STARTUP_SEAMS seams = DefaultStartupSeams();
    HN_WORLD* previous = World;
    World = nullptr;
    KT_PROJECT project;
    seams.SaveScore(project);
    World = previous;
}
