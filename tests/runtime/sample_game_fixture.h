// The generated sample game, written into a temporary folder, mounted and read the way Main reads a
// package, with assets that build without a window. Save files go into the same folder. The runtime a
// test starts on it is torn down with it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "runtime/hn_runtime.h"
#include "sample_game.h"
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

}  // namespace tess::test
