/*
 * Tests for sound and music records. They cover saving and reading fields, and the acquire, ready,
 * build and release cycle that turns packaged bytes into players. They also cover how records
 * whose files hold the same stored bytes share decoded audio, and how undecodable bytes are
 * logged. Most tests build a package in memory and point a project at it and at a headless asset
 * factory. The pending reads are then served by hand with ServeAll, so each step between asking
 * for bytes and building a player can be checked on its own. Players outlive the bytes and are
 * freed only by ReleasePlayer or KtReleaseSoundPlayers.
 */
#include "project/kt_sound.h"

#include <gtest/gtest.h>

#include "audio/kt_bgm.h"
#include "data/kt_node.h"
#include "platform/audio/sound_voice.h"
#include "project/kt_music.h"
#include "project/kt_project.h"
#include "project/kt_sound_players.h"
#include "project_test_util.h"
#include "sample_assets.h"
#include "support/headless_assets.h"
#include "support/log_capture.h"

namespace {

// A project reading its sounds from a package through the headless asset factory.
struct SoundProject {
    // The pack and asset factory are handed to the project in the body, once both members exist;
    // both must be set before any record is acquired.
    explicit SoundProject(const PackageWriter& writer) : package(writer) {
        project.SetPack(&package.Pack);
        project.SetAssets(&factory);
    }
    // One acquired sound record per name, in order.
    std::vector<KT_SOUND*> Acquire(std::initializer_list<const char*> names) {
        // Each record gets its file name before Acquire, since Acquire is the step that queues a
        // read for that name.
        std::vector<KT_SOUND*> sounds;
        for (const char* name : names) {
            sounds.push_back(static_cast<KT_SOUND*>(project.NewRecord(KT_KIND_SOUND)));
            sounds.back()->SOUNDNAME = name;
            sounds.back()->Acquire();
        }
        return sounds;
    }

    // Declared before project, so these are built before it and destroyed after it, which keeps
    // the pointers handed to project valid for its whole life.
    projecttest::MountedPackage package;
    testsupport::HeadlessAssetFactory factory;
    KT_PROJECT project;
};

}  // namespace

// Copies records through projecttest::RoundTrip and checks every field, then reads both record
// kinds from an empty node to show the values a stored record falls back to.
TEST(KtSound, RoundTripAndMissingValues) {
    KT_SOUND source;
    source.TITLE = "Boom";
    source.GUID = 5;
    source.VOLUME = 55;
    source.SOUNDNAME = "se/boom.wav";
    KT_SOUND copy;
    projecttest::RoundTrip(source, copy);
    EXPECT_EQ(copy.TITLE, "Boom");
    EXPECT_EQ(copy.GUID, 5);
    EXPECT_EQ(copy.VOLUME, 55);
    EXPECT_EQ(copy.SOUNDNAME, "se/boom.wav");
    std::vector<std::string> files;
    // CollectFiles lists the sound's file name; a record with an empty name adds nothing, as the
    // empty record below shows.
    copy.CollectFiles(files);
    EXPECT_EQ(files, std::vector<std::string>{"se/boom.wav"});

    EXPECT_EQ(KT_SOUND().VOLUME, 100);
    KT_SOUND empty;
    empty.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(empty.VOLUME, 0);  // a stored record without VOLUME is silent, unlike a new one
    files.clear();
    empty.CollectFiles(files);
    EXPECT_TRUE(files.empty());

    KT_MUSIC music;
    music.VOLUME = 40;
    music.MUSICNAME = "bgm/stage1.ogg";
    KT_MUSIC musicCopy;
    projecttest::RoundTrip(music, musicCopy);
    EXPECT_EQ(musicCopy.VOLUME, 40);
    EXPECT_EQ(musicCopy.MUSICNAME, "bgm/stage1.ogg");
    KT_MUSIC emptyMusic;
    emptyMusic.Read(KT_NODE::EmptyNode);
    EXPECT_EQ(emptyMusic.VOLUME, 0);
    EXPECT_EQ(emptyMusic.MUSICNAME, "");
    // A music record with no file name has nothing to wait for, so it counts as ready at once.
    EXPECT_TRUE(emptyMusic.IsReady());
}

// Acquire and Build are both called twice to show they do not repeat work, and Release is called
// once more than Acquire to show the count stops at zero.
TEST(KtSound, LifeCycleBuildsOnePlayerThatOutlivesTheBytes) {
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("se/a.wav", MakeToneWav(50, 440, 440));
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;
    KT_PROJECT project;
    project.SetPack(&package.Pack);
    project.SetAssets(&factory);
    auto* sound = static_cast<KT_SOUND*>(project.NewRecord(KT_KIND_SOUND));
    sound->SOUNDNAME = "se/a.wav";

    sound->Acquire();
    sound->Acquire();
    // Two acquisitions of one record share a single pending read.
    EXPECT_EQ(package.Pack.PendingCount(), 1);
    EXPECT_FALSE(sound->IsReady());
    package.ServeAll();
    EXPECT_TRUE(sound->IsReady());
    // The second Build finds the player already made, so the factory count stays at one.
    sound->Build();
    sound->Build();
    EXPECT_EQ(factory.SoundsMade, 1);
    ASSERT_NE(sound->pHandle, nullptr);
    EXPECT_TRUE(sound->pHandle->IsLoaded());
    ASSERT_NE(sound->pHandle->Audio(), nullptr);
    EXPECT_FALSE(sound->pHandle->Audio()->GetWave().IsEmpty());

    // First of two releases: the other acquisition still holds the bytes.
    sound->Release();
    EXPECT_NE(sound->LoadedBytes, nullptr);
    sound->Release();
    EXPECT_EQ(sound->LoadedBytes, nullptr);
    // A third release, past the two acquisitions, leaves the count at zero rather than below it.
    sound->Release();
    EXPECT_EQ(sound->RefCount, 0);
    EXPECT_NE(sound->pHandle, nullptr);  // the player stays until shutdown
    sound->ReleasePlayer();
    EXPECT_EQ(sound->pHandle, nullptr);
}

// b.wav is stored as the same bytes as a.wav and is acquired twice, so all three records wait on
// one read and decode one wave, yet each gets its own player.
TEST(KtSound, RecordsNamingOneStoredFileShareItsDecodedSoundButNotTheirPlayers) {
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("se/a.wav", MakeToneWav(50, 440, 440));
    ASSERT_TRUE(writer.AddSame("se/b.wav", "se/a.wav"));
    SoundProject game(writer);
    const std::vector<KT_SOUND*> sounds = game.Acquire({"se/a.wav", "se/b.wav", "se/b.wav"});
    EXPECT_EQ(game.package.Pack.PendingCount(), 1);
    game.package.ServeAll();
    for (KT_SOUND* s : sounds) {
        ASSERT_TRUE(s->IsReady());
        s->Build();
        ASSERT_NE(s->pHandle, nullptr);
    }
    EXPECT_EQ(game.factory.SoundsMade, 1);
    const plat::Wave& wave = sounds[0]->pHandle->Audio()->GetWave();
    EXPECT_FALSE(wave.IsEmpty());
    for (KT_SOUND* s : {sounds[1], sounds[2]}) {
        // Same wave by address but different audio objects: the decoded data is shared while the
        // players are separate.
        EXPECT_EQ(&s->pHandle->Audio()->GetWave(), &wave);
        EXPECT_NE(s->pHandle->Audio(), sounds[0]->pHandle->Audio());
    }
    // One player's voice plays on its own.
    sounds[1]->pHandle->Audio()->Play();
    // Playing state belongs to each player, so a sibling sharing the wave stays silent.
    EXPECT_TRUE(sounds[1]->pHandle->Audio()->IsPlaying());
    EXPECT_FALSE(sounds[0]->pHandle->Audio()->IsPlaying());
    for (KT_SOUND* s : sounds) {
        s->Release();
        s->ReleasePlayer();
    }
}

// A name absent from the package gets no request at all (RequestId -1). It is ready at once, and
// Build makes no player, so a missing file leaves the sound silent without blocking.
TEST(KtSound, MissingFileIsReadyAtOnceAndSilent) {
    PackageWriter writer;
    writer.Add("project", {0});
    projecttest::MountedPackage package(writer);
    testsupport::HeadlessAssetFactory factory;
    KT_PROJECT project;
    project.SetPack(&package.Pack);
    project.SetAssets(&factory);
    auto* sound = static_cast<KT_SOUND*>(project.NewRecord(KT_KIND_SOUND));
    sound->SOUNDNAME = "se/none.wav";
    sound->Acquire();
    EXPECT_EQ(sound->RequestId, -1);
    EXPECT_TRUE(sound->IsReady());
    sound->Build();
    EXPECT_EQ(sound->pHandle, nullptr);
    EXPECT_EQ(factory.SoundsMade, 0);
    // Release stays paired with Acquire even though nothing was loaded.
    sound->Release();
}

// A game maker with forty effects must be told which one is broken: the log line names the file as the
// game names it, once for every record that shares the broken bytes.
TEST(KtSound, UndecodableEffectIsLoggedUnderItsFileName) {
    PackageWriter writer;
    writer.Add("project", {0});
    writer.Add("se/good.wav", MakeToneWav(50, 440, 440));
    // 4096 bytes of arithmetic filler are stored as shot.wav and, through AddSame, as
    // shot_copy.wav, so two records share bytes the decoder cannot read.
    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 7919 % 251);
    writer.Add("se/shot.wav", noise);
    ASSERT_TRUE(writer.AddSame("se/shot_copy.wav", "se/shot.wav"));
    SoundProject game(writer);
    const std::vector<KT_SOUND*> sounds = game.Acquire({"se/good.wav", "se/shot.wav", "se/shot_copy.wav"});
    game.package.ServeAll();
    {
        const testsupport::LogCapture log;
        for (KT_SOUND* s : sounds) {
            ASSERT_TRUE(s->IsReady());
            s->Build();
        }
        // Only one line for the two records naming the broken bytes, and it carries se/shot.wav,
        // the name acquired before its copy.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_TRUE(log.lines[0].starts_with("audio: se/shot.wav: ")) << log.lines[0];
    }
    for (KT_SOUND* s : sounds) {
        s->Release();
        s->ReleasePlayer();
    }
}

// KT_SE on its own: LoadFromMemory reports success even for bytes that are not audio, leaving a
// loaded player with an empty wave. Release clears it and may be called when nothing is loaded.
TEST(KtSe, LoadReleaseAndUndecodableBytes) {
    KT_SE se;
    EXPECT_FALSE(se.IsLoaded());
    se.Release();  // nothing loaded: nothing happens
    const std::vector<uint8_t> junk = {1, 2, 3};
    EXPECT_TRUE(se.LoadFromMemory(junk.data(), junk.size()));
    EXPECT_TRUE(se.IsLoaded());  // a player that plays nothing
    ASSERT_NE(se.Audio(), nullptr);
    EXPECT_TRUE(se.Audio()->GetWave().IsEmpty());
    const std::vector<uint8_t> wav = MakeToneWav(20, 300, 300);
    // Loading over a loaded player replaces its empty wave with the decoded tone.
    EXPECT_TRUE(se.LoadFromMemory(wav.data(), wav.size()));
    EXPECT_FALSE(se.Audio()->GetWave().IsEmpty());
    se.Release();
    EXPECT_FALSE(se.IsLoaded());
    EXPECT_EQ(se.Audio(), nullptr);
    se.Release();
}

// Players are set directly on records, with no package involved, to check that one call clears
// both the sound and the music player.
TEST(KtSound, ShutdownReleasesEveryPlayer) {
    KT_PROJECT project;
    auto* sound = static_cast<KT_SOUND*>(project.NewRecord(KT_KIND_SOUND));
    auto* music = static_cast<KT_MUSIC*>(project.NewRecord(KT_KIND_MUSIC));
    const std::vector<uint8_t> wav = MakeToneWav(20, 300, 300);
    sound->pHandle = std::make_unique<KT_SE>();
    sound->pHandle->LoadFromMemory(wav.data(), wav.size());
    // A music player that never loaded anything is cleared all the same.
    music->pHandle = std::make_unique<KT_BGM>();
    KtReleaseSoundPlayers(project);
    EXPECT_EQ(sound->pHandle, nullptr);
    EXPECT_EQ(music->pHandle, nullptr);
    KtReleaseSoundPlayers(project);  // again: nothing left to do
}
