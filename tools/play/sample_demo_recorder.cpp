/*
 * Produces demo00.bin by playing the sample package headless. A Session owns the pack, assets,
 * project and device. The runtime starts with a fixed tick source, and SamplePlayInput's buttons
 * are fed in each step until the first stage has been recorded long enough. The replay is saved
 * into a scratch folder, emptied before and after the run, then copied beside the package.
 */
#include "sample_demo_recorder.h"

#include <filesystem>
#include <memory>
#include <random>
#include <system_error>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "held_buttons.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "runtime/hn_runtime.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "sample_headless_assets.h"
#include "sample_play_input.h"

namespace {

constexpr int kMaxSteps = 20000;

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// The runtime of one recording, torn down in the order the program's shutdown uses.
struct Session {
    KT_PACK pack;
    SampleHeadlessAssets assets;
    std::unique_ptr<KT_PROJECT> project;
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();
    // Tears down the world, then the sound players, then the project, then the loader; an early
    // return from the recording block runs this before returning.
    ~Session() {
        GameRunning = 0;
        DestroyWorld();
        if (project) KtReleaseSoundPlayers(*project);
        project.reset();
        pack.StopLoader();
    }
};

}  // namespace

bool RecordSampleDemo(const std::string& folder, std::string* error) {
    namespace fs = std::filesystem;
    const fs::path base = folder.empty() ? fs::path(".") : fs::path(folder);
    // The game's own save files of this run go to a folder of their own, removed afterwards.
    const fs::path saves = base / "demo_recording";
    std::error_code ec;
    // Clears leftovers of an earlier run; with the error-code form, a missing folder is no
    // failure.
    fs::remove_all(saves, ec);

    bool ok = false;
    {
        Session s;
        s.pack.StartLoader();
        std::string why;
        if (!s.pack.Mount((base / kSamplePackageName).string(), &why)) return Fail(error, why);
        s.project = KtLoadProjectFromPackage(s.pack, &why);
        if (!s.project) return Fail(error, why);
        s.project->SetPack(&s.pack);
        s.project->SetAssets(&s.assets);
        s.project->SAVEFOLDER = saves.string();
        HN_WORLD* w = StartRuntime(*s.project, *s.device);
        if (w == nullptr) return Fail(error, "the runtime did not start");
        w->TickSource = [] { return 20261214u; };  // fixed seeds: the same demo every build

        SamplePlayInput input;
        // Counted in steps at 60 per second, so a DEMOSEC of 20 needs 1500 recorded steps.
        const int stageSteps = s.project->DEMOSEC * 60 + kDemoSpareSteps;
        int played = 0;
        for (int i = 0; i < kMaxSteps && played < stageSteps; ++i) {
            FeedHeldButtons(*s.device, input.Next(*w));
            w->Tick();
            // Only steps of the first stage's recorded game count, so the title and select screens
            // do not use up the demo's length.
            if (w->Mode == MODE_GAME && w->StagesPlayed == 0 && w->Replay->IsRecording()) ++played;
        }
        if (played < stageSteps) return Fail(error, "the recorded game did not reach its first stage");
        w->Replay->Finish();
        ok = w->Replay->SaveReplay(0, w->RecordedPlayerType, saves.string());
        if (!ok) return Fail(error, "cannot write the recording into " + saves.string());
    }
    // Copied after the session block has closed, so the runtime is fully torn down first.
    fs::copy_file(HN_REPLAY::ReplayPath(0, saves.string()), base / "demo00.bin",
                  fs::copy_options::overwrite_existing, ec);
    // Read before remove_all reuses ec, which would otherwise hide a failed copy.
    const bool copied = ok && !ec;
    fs::remove_all(saves, ec);
    if (!copied) return Fail(error, "cannot write " + (base / "demo00.bin").string());
    return true;
}
