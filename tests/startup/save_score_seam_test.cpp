// Shutdown's score.bin step: written when the project asks for it, never while a demo or replay plays.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "device/kt_device.h"
#include "project/kt_project.h"
#include "runtime/hn_runtime.h"
#include "runtime/saves/hn_replay.h"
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

TEST(SaveScoreSeam, WritesOnlyWhenAskedAndNotDuringPlayback) {
    const STARTUP_SEAMS seams = DefaultStartupSeams();
    {
        WorldAsProgramWorld w;
        w.world->Playback = 1;  // a demo or replay plays back
        seams.SaveScore(*w.project);
        EXPECT_FALSE(fs::exists(w.ScoreFile()));
        w.world->Playback = 0;
        w.world->Replay->SetMode(HN_REPLAY::PLAYBACK);
        seams.SaveScore(*w.project);
        EXPECT_FALSE(fs::exists(w.ScoreFile()));
        w.world->Replay->Stop();
        w.project->SAVESCORE = false;
        seams.SaveScore(*w.project);
        EXPECT_FALSE(fs::exists(w.ScoreFile()));
        w.project->SAVESCORE = true;
        seams.SaveScore(*w.project);
        EXPECT_TRUE(fs::exists(w.ScoreFile()));
    }
    // No world: nothing happens.
    HN_WORLD* previous = World;
    World = nullptr;
    KT_PROJECT project;
    seams.SaveScore(project);
    World = previous;
}
