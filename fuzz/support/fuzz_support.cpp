/*
 * Provides the helpers the fuzz targets share. Quiet silences the debug sink and stderr logging
 * once per process. Scratch paths all live in one function-static temporary folder, which is
 * created on first use. ExerciseProject takes a project through linking, sheet inheritance,
 * Acquire, pack serving, Build, stage and player collection, and Release, in that order.
 */
#include "support/fuzz_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "data/debug.h"
#include "data/kt_pack.h"
#include "platform/system/log.h"
#include "project/kt_player.h"
#include "project/kt_project.h"
#include "project/kt_script_inherit.h"
#include "project/kt_stage.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace fuzzsupport {

void Quiet() {
    // The static initialiser runs the lambda only once, so later calls cost just a check.
    static const bool once = [] {
        SetDebugSink([](const char*) {});
        plat::SetLogToStderr(false);
        return true;
    }();
    (void)once;
}

namespace {

// Every scratch file of the process lives in one fresh folder, removed with its files when the process ends,
// so that fuzzers and corpus runs side by side never share a file.
const testsupport::TempDir& ScratchFolder() {
    // Created on the first call and destroyed at process exit, taking its files with it.
    static const testsupport::TempDir folder;
    return folder;
}

}  // namespace

std::string ScratchPath(const std::string& name) {
    return ScratchFolder().File(name);
}

std::string ScratchDir(const std::string& name) {
    std::string path = ScratchPath(name);
    std::error_code ec;
    // Errors go into `ec` and are ignored, so the path is returned even if removing or creating
    // the folder failed.
    std::filesystem::remove_all(path, ec);
    std::filesystem::create_directories(path, ec);
    return path;
}

void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ExerciseProject(KT_PROJECT& project, KT_PACK& pack) {
    testsupport::HeadlessAssetFactory assets;
    project.SetPack(&pack);
    project.SetAssets(&assets);
    project.Link();
    KtInheritScriptSheets(project);
    for (const auto& r : project.Records) r->Acquire();
    // Serves every pending load from the pack before IsReady is checked, so Build sees everything
    // that Acquire requested.
    while (pack.ServeOne()) {
    }
    for (const auto& r : project.Records)
        if (r->IsReady()) r->Build();
    for (const auto& r : project.Records) {
        if (auto* stage = dynamic_cast<KT_STAGE*>(r.get())) {
            stage->CollectObjects();
            stage->SplitEvents(0, 0, 0);
        } else if (auto* player = dynamic_cast<KT_PLAYER*>(r.get())) {
            player->CollectObjects();
        }
    }
    for (const auto& r : project.Records) r->Release();
    // `assets` is local, so the project is detached from it before it goes out of scope.
    project.SetAssets(nullptr);
}

}  // namespace fuzzsupport
