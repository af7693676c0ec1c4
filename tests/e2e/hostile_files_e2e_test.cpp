// The reproducers of past faults (fuzz/corpus) through the player itself: each project tree as entry 0 of
// the sample game's package, the damaged packages, and the score files, taken through the start of the
// runtime and the first steps of every stage. Each ends in a clear error or the documented fallback, in
// bounded time and memory (the sanitizer build and the test time limit watch both).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "data/byte_order.h"
#include "data/codec.h"
#include "data/kt_pack.h"
#include "device/kt_device.h"
#include "project/kt_project.h"
#include "project/kt_project_load.h"
#include "project/kt_sound_players.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "support/headless_assets.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(TESS_TEST_DATA_DIR) / ".." / "fuzz" / "corpus";

std::vector<uint8_t> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<fs::path> CorpusFiles(const char* target, const char* extension) {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kCorpus / target))
        if (e.path().extension() == extension) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

// `package` with entry 0 replaced by `tree`, the other entries kept (laid out again one after another).
std::vector<uint8_t> WithEntry0(const std::vector<uint8_t>& package, const std::vector<uint8_t>& tree) {
    const uint32_t count = LoadU32LE(package.data() + 4);
    std::vector<uint8_t> out(package.begin(), package.begin() + 16 + 20 * size_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* dir = out.data() + 16 + 20 * size_t(i);
        const uint32_t size = LoadU32LE(dir + 4), offset = LoadU32LE(dir + 12);
        std::vector<uint8_t> bytes;
        if (i == 0) {
            for (uint8_t b : tree) bytes.push_back(static_cast<uint8_t>(~b));
        } else {
            bytes.assign(package.begin() + offset, package.begin() + offset + size);
        }
        StoreU32LE(dir + 4, static_cast<uint32_t>(bytes.size()));
        StoreU32LE(dir + 12, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// Main's start on the package at `path`, then 60 steps of each stage. False when the package does not
// mount or has no project (the player then says "Initialize failed"). `assets` counts what was decoded.
bool StartAndPlay(const fs::path& path, const fs::path& saveFolder, std::string& error,
                  testsupport::HeadlessAssetFactory& assets) {
    KT_PACK pack;
    pack.StartLoader();  // before the mount, as Main does
    if (!pack.Mount(path.string(), &error)) return false;
    auto project = KtLoadProjectFromPackage(pack, &error);
    if (!project) return false;
    project->SetPack(&pack);
    project->SetAssets(&assets);
    project->SAVEFOLDER = saveFolder.string();
    KT_DEVICE device;
    HN_WORLD* world = StartRuntime(*project, device);
    EXPECT_NE(world, nullptr);
    if (world != nullptr) {
        for (const auto& r : project->Records) {
            auto* stage = dynamic_cast<KT_STAGE*>(r.get());
            if (stage == nullptr) continue;
            world->StartStage(stage, 0);
            for (int i = 0; i < 60; ++i) world->Tick();
        }
    }
    GameRunning = 0;
    DestroyWorld();
    KtReleaseSoundPlayers(*project);
    return true;
}

}  // namespace

TEST(HostileFiles, ProjectTreesAsEntryZeroOfTheSampleGame) {
    tess::test::SampleGamePackage sample;
    const std::vector<uint8_t> package = ReadAll(sample.Package());
    testsupport::TempDir dir;
    const std::vector<fs::path> trees = CorpusFiles("project_tree", ".tree");
    ASSERT_GE(trees.size(), 10u);
    for (const fs::path& tree : trees) {
        SCOPED_TRACE(tree.filename().string());
        const fs::path path = dir.Path / "game.dat";
        WriteAll(path, WithEntry0(package, ReadAll(tree)));
        std::string error;
        testsupport::HeadlessAssetFactory assets;
        const bool started = StartAndPlay(path, dir.Path, error, assets);
        // Trees that are not trees at all are refused with a reason; the others start.
        if (!started) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(HostileFiles, DamagedPackagesStartOrFailWithAReason) {
    testsupport::TempDir dir;
    for (const fs::path& package : CorpusFiles("package", ".DAT")) {
        SCOPED_TRACE(package.filename().string());
        std::string error;
        testsupport::HeadlessAssetFactory assets;
        const bool started = StartAndPlay(package, dir.Path, error, assets);
        if (package.filename() == "overlap.DAT") {
            // 2,000 sound entries naming one 1 MiB WAVE start on one read and one decoded sound.
            EXPECT_TRUE(started) << error;
            EXPECT_GE(assets.PlayersMade, 2000);
            EXPECT_EQ(assets.SoundsMade, 1);
        } else if (!started) {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(HostileFiles, ScoreFilesOfTooManyNodesKeepTheDefaultRanking) {
    tess::test::SampleGamePackage sample;
    testsupport::TempDir dir;
    for (const fs::path& score : CorpusFiles("score", ".bin")) {
        SCOPED_TRACE(score.filename().string());
        fs::copy_file(score, dir.Path / "score.bin", fs::copy_options::overwrite_existing);
        std::string error;
        testsupport::HeadlessAssetFactory assets;
        ASSERT_TRUE(StartAndPlay(sample.Package(), dir.Path, error, assets)) << error;
    }
    // The reproducers themselves: a million tiny nodes are not a score file.
    KT_PACK pack;
    pack.StartLoader();
    ASSERT_TRUE(pack.Mount(sample.Package().string()));
    auto project = KtLoadProjectFromPackage(pack);
    ASSERT_TRUE(project);
    testsupport::HeadlessAssetFactory assets;
    project->SetPack(&pack);
    project->SetAssets(&assets);
    project->SAVEFOLDER = dir.Path.string();
    fs::copy_file(kCorpus / "score" / "save_nodes_1000000.bin", dir.Path / "score.bin",
                  fs::copy_options::overwrite_existing);
    KT_DEVICE device;
    HN_WORLD* world = StartRuntime(*project, device);
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->Score->Entry(0, 0).SCORE, 10000);
    GameRunning = 0;
    DestroyWorld();
    KtReleaseSoundPlayers(*project);
}
