// The sample game's package read the way the player reads it: mounted, entry 0 through the loader thread,
// every record acquired, waited for and built.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "data/kt_pack.h"
#include "project/kt_project_load.h"
#include "project/kt_scroll.h"
#include "project/kt_sound.h"
#include "project/kt_sprite.h"
#include "project_test_util.h"
#include "sample_game.h"
#include "sample_package_fixture.h"
#include "support/headless_assets.h"
#include "support/log_capture.h"
#include "support/wait_until.h"

namespace {

// Every record acquired, waited for (the loader thread serves the package) and built, as a game start does.
void AcquireAndBuildEverySampleRecord(KT_PROJECT& project) {
    for (auto& record : project.Records) record->Acquire();
    for (auto& record : project.Records) {
        ASSERT_TRUE(testsupport::WaitUntil([&] { return record->IsReady(); })) << record->TITLE;
        record->Build();
    }
}

}  // namespace

TEST(SamplePackage, EveryRecordLoadsAndBuilds) {
    projecttest::TempDir dir;
    std::string error;
    ASSERT_TRUE(WriteSampleGame(dir.Path.string(), &error)) << error;

    projecttest::LinkedSamplePackage sample;
    ASSERT_TRUE(sample.Open(dir.File(kSamplePackageName), error)) << error;
    KT_PROJECT* project = sample.Project.get();

    EXPECT_EQ(project->TITLE, "Tessaroon Sample");
    for (int32_t guid = -5; guid <= -1; ++guid) EXPECT_NE(project->FindByGuid(guid), nullptr) << guid;
    ASSERT_NE(project->SEPAUSE.As<KT_SOUND>(), nullptr);
    EXPECT_EQ(project->SEPAUSE.As<KT_SOUND>()->TITLE, "Pause");
    EXPECT_NE(project->DEFSEEXP.As<KT_SOUND>(), nullptr);
    EXPECT_EQ(project->PreloadSprites.size(), 5u);
    for (const KT_REF& ref : project->PreloadSprites) EXPECT_NE(ref.As<KT_SPRITE>(), nullptr);

    AcquireAndBuildEverySampleRecord(*project);

    int sprites = 0, sounds = 0, banks = 0, scrollBanks = 0;
    for (auto& record : project->Records) {
        if (auto* sprite = dynamic_cast<KT_SPRITE*>(record.get())) {
            ++sprites;
            for (const KT_TEXTURE& bank : sprite->Banks) {
                if (bank.IMAGENAME.empty()) continue;
                ++banks;
                ASSERT_NE(bank.Image(), nullptr) << sprite->TITLE << " " << bank.IMAGENAME;
                EXPECT_GT(bank.Image()->Width, 0);
                EXPECT_GT(bank.InvSizeX, 0.0f);
            }
            for (const KT_SPRITE_PTN& ptn : sprite->Patterns) EXPECT_GT(ptn.UW, 0.0f) << sprite->TITLE;
        }
        if (auto* scroll = dynamic_cast<KT_SCROLL*>(record.get())) {
            for (const auto& bank : scroll->Banks)
                if (bank && !bank->IMAGENAME.empty()) ++scrollBanks;
        }
        if (auto* sound = dynamic_cast<KT_SOUND*>(record.get())) {
            ++sounds;
            ASSERT_NE(sound->pHandle, nullptr) << sound->TITLE;
            EXPECT_FALSE(sound->pHandle->Audio() == nullptr);
        }
    }
    // At least the system sprite and three game sprites with five bank images, and four sounds; every bank
    // image (sprite and scroll-map banks) was made exactly once.
    EXPECT_GE(sprites, 4);
    EXPECT_GE(banks, 5);
    EXPECT_GE(sounds, 4);
    EXPECT_EQ(sample.Factory.ImagesMade, banks + scrollBanks);

    const KT_SPRITE* ship = project->PreloadSprites[0].As<KT_SPRITE>();
    ASSERT_EQ(ship->Patterns.size(), 6u);
    EXPECT_EQ(ship->Patterns[0].pDefence->Count(), 1);  // the small core
    // The boss's hull is divided into 8-pixel cells: 112 x 48 and 56 x 32 give 14 x 6 + 7 x 4.
    const auto* boss = dynamic_cast<const KT_SPRITE*>(project->FindByGuid([&] {
        for (auto& r : project->Records)
            if (r->TITLE == "Boss" && dynamic_cast<KT_SPRITE*>(r.get()) != nullptr) return r->GUID;
        return 0;
    }()));
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->Patterns[0].pDefence->Count(), 14 * 6 + 7 * 4);
}

// The sample game with its sea tiles cut short, as a broken copy would leave them: the title shows no sea,
// and the log says which picture is to blame, once.
TEST(SamplePackage, DamagedPictureIsNamedInTheLogOnce) {
    const std::string damagedName = "image/tiles_sea.png";
    PackageWriter package;
    {
        SampleGameBuilder game;
        BuildSampleGame(game);
        package.Add("project", game.BuildTree());
        for (const PackageWriter::File& file : game.Files().Entries()) {
            std::vector<uint8_t> bytes = file.Bytes;
            if (file.Name == damagedName) bytes.resize(bytes.size() / 2);
            package.Add(file.Name, std::move(bytes));
        }
        ASSERT_TRUE(game.HasFile(damagedName));
    }
    projecttest::TempDir dir;
    std::string error;
    ASSERT_TRUE(package.Write(dir.File(kSamplePackageName), &error)) << error;
    projecttest::LinkedSamplePackage sample;
    ASSERT_TRUE(sample.Open(dir.File(kSamplePackageName), error)) << error;
    KT_PROJECT* project = sample.Project.get();
    {
        const testsupport::LogCapture log;
        AcquireAndBuildEverySampleRecord(*project);
        EXPECT_EQ(log.lines.size(), 1u);
        for (const std::string& line : log.lines)
            EXPECT_TRUE(line.starts_with("image: " + damagedName + ": ")) << line;
    }
}
