// The sample game's package as the player opens it, for the project tests that read the whole game:
// mounted with its loader thread running, the project read from entry 0 and linked, assets made headless.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/kt_pack.h"
#include "project/kt_project_load.h"
#include "project/kt_sound.h"
#include "support/headless_assets.h"

namespace projecttest {

class LinkedSamplePackage {
public:
    LinkedSamplePackage() = default;
    LinkedSamplePackage(const LinkedSamplePackage&) = delete;
    LinkedSamplePackage& operator=(const LinkedSamplePackage&) = delete;

    // Mounts the package at `path` and reads and links its project; false with the reason in `error`.
    bool Open(const std::string& path, std::string& error) {
        Pack.StartLoader();
        if (!Pack.Mount(path, &error)) return false;
        Project = KtLoadProjectFromPackage(Pack, &error);
        if (!Project) return false;
        Project->SetPack(&Pack);
        Project->SetAssets(&Factory);
        Project->Link();
        return true;
    }

    // Every record released and every sound player let go, as the player's shutdown does, before the
    // project and the loader thread go.
    ~LinkedSamplePackage() {
        if (Project) {
            for (auto& record : Project->Records) record->Release();
            for (auto& record : Project->Records)
                if (auto* sound = dynamic_cast<KT_SOUND*>(record.get())) sound->ReleasePlayer();
            Project.reset();
        }
        Pack.StopLoader();
    }

    KT_PACK Pack;
    testsupport::HeadlessAssetFactory Factory;
    std::unique_ptr<KT_PROJECT> Project;
};

}  // namespace projecttest
