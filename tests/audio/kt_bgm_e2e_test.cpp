// Music from a mounted package played on the real audio output (the dummy driver in headless runs).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/kt_bgm.h"
#include "bgm_test_util.h"
#include "data/kt_pack.h"
#include "platform/audio/audio_device.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;

TEST(KtBgmEndToEnd, LoopingMusicFromThePackageReachesTheDevice) {
    bgmtest::TempPackage package(
        {{"music/title.ogg", bgmtest::SweepOgg(22050, {"LOOPSTART=0", "LOOPLENGTH=11025"})}});
    ASSERT_TRUE(package.Ok());
    KT_PACK& pack = KT_PACK::Global();
    ASSERT_TRUE(pack.Mount(package.Path()));

    // Headless runs use the dummy driver (a device without speakers that pulls in real time).
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    plat::Mixer mixer;
    {
        plat::AudioDevice device(mixer);
        if (!device.IsOpen()) {
            pack.Unmount(package.Path());
            GTEST_FAIL() << "no audio device";
        }
        KT_BGM bgm;
        ASSERT_TRUE(bgm.Open(&device, "music/title.ogg"));
        bgm.SetVolume(100, 100, 100);
        bgm.Play(true);
        // Until the device has pulled past the 11,025-frame window twice over (400 ms at its real-time pace).
        testsupport::WaitUntil([&] { return bgm.RefillCount() >= 2 && mixer.RenderedFrames() >= 17640; });
        EXPECT_TRUE(bgm.IsPlaying());
        EXPECT_FALSE(bgm.IsFinished());
        EXPECT_GE(bgm.RefillCount(), 2u);
        bgm.Close();
    }
    pack.Unmount(package.Path());
    EXPECT_GT(mixer.RenderedFrames(), 4410u);
    EXPECT_GT(mixer.NonSilentFrames(), 4410u);
    EXPECT_GT(mixer.PeakSample(), 8000);  // the sweep's amplitude is half of full scale
}

TEST(KtBgmEndToEnd, SoundDeviceStepGivesADeviceOrNothing) {
    std::unique_ptr<plat::AudioDevice> device = KT_BGM::CreateSoundDevice();
    if (device) {
        EXPECT_TRUE(device->IsOpen());
        EXPECT_EQ(&device->GetMixer(), &plat::MainMixer());
    }
    KT_BGM bgm;
    EXPECT_EQ(bgm.Open(device.get(), "no/such/file.ogg"), false);
}

}  // namespace
