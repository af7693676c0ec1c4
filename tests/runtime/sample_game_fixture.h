// The generated sample game, written into a temporary folder, mounted and read the way Main reads a
// package, with assets that build without a window. Save files go into the same folder. The runtime a
// test starts on it is torn down with it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "support/gl_fixture.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace tess::test {

struct SampleGameFixture {
    testsupport::TempDir dir;
    KT_PACK pack;
    testsupport::HeadlessAssetFactory factory;
    std::unique_ptr<KT_PROJECT> project;
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();

    SampleGameFixture() {
        std::string error;
        {
            SampleGameBuilder game;
            BuildSampleGame(game);
            EXPECT_TRUE(game.Write(dir.Path.string(), &error)) << error;
        }
        pack.StartLoader();
        EXPECT_TRUE(pack.Mount((dir.Path / kSamplePackageName).string(), &error)) << error;
        project = KtLoadProjectFromPackage(pack, &error);
        EXPECT_TRUE(project) << error;
        if (project) {
            project->SetPack(&pack);
            project->SetAssets(&factory);
            project->SAVEFOLDER = dir.Path.string();
        }
    }
    ~SampleGameFixture() {
        GameRunning = 0;
        DestroyWorld();
        if (project) KtReleaseSoundPlayers(*project);
        project.reset();
    }
    SampleGameFixture(const SampleGameFixture&) = delete;
    SampleGameFixture& operator=(const SampleGameFixture&) = delete;
};

// From the title into the first stage as a player does it: button 0 on the title, then button 0 again
// on the player-select menu (pressed every few steps until the menu takes it). A press is held for one
// step, as the input poll reports it (held and newly pressed). `step` runs one game step (a tick, or a
// whole displayed frame). False when the game has not started within `limit` steps.
template <typename Step>
bool StartGameFromTitle(HN_WORLD& w, KT_DEVICE& device, Step step, int limit = 2000) {
    for (int i = 0; i < limit && w.Mode != MODE_GAME; ++i) {
        const bool press = (w.Mode == MODE_TITLE || w.Mode == MODE_SELECT) && i % 8 == 0;
        device.Trigger = device.Hold = press ? 0x1u : 0u;
        step();
        device.Trigger = device.Hold = 0;
    }
    return w.Mode == MODE_GAME;
}

// The build folder (TESS_BUILD_DIR, else the current folder): where the build generates the sample game and
// where tests leave screenshots for a person to look at.
inline std::filesystem::path BuildDir() {
    const char* dir = std::getenv("TESS_BUILD_DIR");
    return dir != nullptr && *dir != 0 ? std::filesystem::path(dir) : std::filesystem::current_path();
}

// The sample game's package as the build made it; built into a temporary folder when the build has not.
class SampleGamePackage {
public:
    SampleGamePackage() {
        const std::filesystem::path built = BuildDir() / "samplegame";
        if (std::filesystem::exists(built / kSamplePackageName)) {
            dir_ = built;
            return;
        }
        dir_ = temporary_.emplace().Path;
        SampleGameBuilder game;
        BuildSampleGame(game);
        std::string error;
        EXPECT_TRUE(game.Write(dir_.string(), &error)) << error;
    }
    SampleGamePackage(const SampleGamePackage&) = delete;
    SampleGamePackage& operator=(const SampleGamePackage&) = delete;
    std::filesystem::path Package() const { return dir_ / kSamplePackageName; }

private:
    std::optional<testsupport::TempDir> temporary_;  // set when the build has not made the package
    std::filesystem::path dir_;
};

// The build's sample package mounted with the default asset factory (real textures: the test holds a GL
// context) and the runtime started on it. The runtime is torn down with it.
struct SampleGameOnGl {
    SampleGamePackage package;
    KT_PACK pack;
    std::unique_ptr<KT_PROJECT> project;
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();
    HN_WORLD* w = nullptr;

    SampleGameOnGl() {
        pack.StartLoader();
        std::string error;
        EXPECT_TRUE(pack.Mount(package.Package().string(), &error)) << error;
        project = KtLoadProjectFromPackage(pack, &error);
        EXPECT_TRUE(project) << error;
        if (project) {
            project->SetPack(&pack);
            w = StartRuntime(*project, *device);
        }
    }
    ~SampleGameOnGl() {
        if (World != nullptr && World->Stage != nullptr) World->EndStage();
        GameRunning = 0;
        DestroyWorld();
        if (project) KtReleaseSoundPlayers(*project);
        project.reset();
        pack.StopLoader();
    }
    SampleGameOnGl(const SampleGameOnGl&) = delete;
    SampleGameOnGl& operator=(const SampleGameOnGl&) = delete;
};

// A GL test on the sample game: the runtime started on the build's package, one of its stages running as
// a game stage, and the folder where pictures for a person go. The runtime goes before the GL context.
class SampleGameGlTest : public GlFixture {
protected:
    void TearDown() override {
        game_.reset();
        GlFixture::TearDown();
    }

    // Starts the runtime on the sample game, then its stage `index` as a running game stage. Null (with a
    // failure) when the runtime did not start or the game has no such stage.
    KT_STAGE* StartGameStage(size_t index) {
        game_ = std::make_unique<SampleGameOnGl>();
        HN_WORLD* w = game_->w;
        EXPECT_NE(w, nullptr) << "the runtime did not start on the sample game";
        if (w == nullptr) return nullptr;
        const auto& stages = game_->project->Stages;
        EXPECT_LT(index, stages.size()) << "the sample game has too few stages";
        KT_STAGE* stage = index < stages.size() ? stages[index].As<KT_STAGE>() : nullptr;
        EXPECT_NE(stage, nullptr);
        if (stage == nullptr) return nullptr;
        w->StartStage(stage, 0);
        w->Mode = MODE_GAME;
        w->SubState = 1;
        return stage;
    }
    SampleGameOnGl& Game() { return *game_; }

    // $TESS_BUILD_DIR/screenshots, made when missing.
    static std::filesystem::path ScreenshotDir() {
        const std::filesystem::path out = BuildDir() / "screenshots";
        std::filesystem::create_directories(out);
        return out;
    }

private:
    std::unique_ptr<SampleGameOnGl> game_;
};

}  // namespace tess::test
