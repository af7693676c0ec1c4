#include "audio/kt_bgm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>
#include <thread>

#include "bgm_test_util.h"
#include "data/kt_pack.h"
#include "platform/audio/audio_mixer.h"
#include "platform/system/clock.h"
#include "support/wait_until.h"

namespace {

using namespace std::chrono_literals;
using bgmtest::MaxDiff;

using bgmtest::kTolerance;
constexpr size_t kHalfFrames = KT_BGM_DECODER::kHalfBytes / 4;

// A processor clock that moves `step` microseconds each time it is read, from any thread: decoding that
// costs what the test says.
class CostlyClock final : public plat::Clock {
public:
    int64_t Microseconds() const override { return now_ += step.load(); }
    std::atomic<int64_t> step{0};

private:
    mutable std::atomic<int64_t> now_{0};
};

// A package with a looping music (window 1000..11000 of 15000 frames), a short one-shot music, the same
// claiming a 1 Hz sample rate and a file that is not Ogg Vorbis; a mixer that the test pulls by hand.
class KtBgmTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        loopOgg_ =
            new std::vector<unsigned char>(bgmtest::SweepOgg(15000, {"LOOPSTART=1000", "LOOPLENGTH=10000"}));
        onceOgg_ = new std::vector<unsigned char>(bgmtest::SweepOgg(5000, {}));
    }
    static void TearDownTestSuite() {
        delete loopOgg_;
        delete onceOgg_;
    }

    KtBgmTest()
        : package_({{"bgm/loop.ogg", *loopOgg_},
                    {"bgm/once.ogg", *onceOgg_},
                    {"bgm/rate1.ogg", bgmtest::WithDeclaredRate(*onceOgg_, 1)},
                    {"bgm/text.ogg", {'h', 'i', '!', '!', '!'}}}) {}

    void SetUp() override {
        ASSERT_TRUE(package_.Ok());
        ASSERT_TRUE(pack_.Mount(package_.Path()));
    }

    // Opens `name` on the test mixer, its processor time on a clock that never moves: what these tests hear
    // does not hang on how fast this machine decodes (Play's share has a test of its own).
    bool Open(KT_BGM& bgm, std::string_view name, const KT_PACK& pack) {
        bgm.SetCpuClock(bgmtest::StillCpuClock());
        return bgm.Open(&mixer_, name, pack);
    }
    bool Open(KT_BGM& bgm, std::string_view name) { return Open(bgm, name, pack_); }

    // Pulls one half (2,048 frames) from the mixer, then waits until the feeder has refilled the half
    // just played, so the result does not depend on thread timing.
    std::vector<int16_t> PullHalf(KT_BGM& bgm) {
        const uint64_t before = bgm.RefillCount();
        std::vector<int16_t> out(kHalfFrames * 2);
        mixer_.Render(out.data(), kHalfFrames);
        testsupport::WaitUntil(
            [&] { return bgm.RefillCount() != before || !bgm.IsPlaying() || bgm.IsPaused(); });
        return out;
    }
    std::vector<int16_t> PullHalves(KT_BGM& bgm, int halves) {
        std::vector<int16_t> all;
        for (int i = 0; i < halves; ++i) {
            const auto h = PullHalf(bgm);
            all.insert(all.end(), h.begin(), h.end());
        }
        return all;
    }

    static std::vector<unsigned char>* loopOgg_;
    static std::vector<unsigned char>* onceOgg_;
    bgmtest::TempPackage package_;
    KT_PACK pack_;
    plat::Mixer mixer_;
};

std::vector<unsigned char>* KtBgmTest::loopOgg_ = nullptr;
std::vector<unsigned char>* KtBgmTest::onceOgg_ = nullptr;

TEST_F(KtBgmTest, StreamsTheLoopWindowThroughTheVoice) {
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/loop.ogg"));
    EXPECT_EQ(bgm.Extension(), "ogg");
    EXPECT_EQ(bgm.Size(), static_cast<int32_t>(loopOgg_->size()));
    EXPECT_EQ(bgm.LoopStart(), 1000);
    EXPECT_EQ(bgm.LoopLength(), 10000);
    bgm.SetVolume(100, 100, 100);
    bgm.Play(true);
    const auto ref = bgmtest::Reference(*loopOgg_);
    const auto out = PullHalves(bgm, 14);  // 28,672 frames: the first pass and almost two more windows
    EXPECT_LE(MaxDiff(out, 0, ref, 0, 11000), kTolerance);
    EXPECT_LE(MaxDiff(out, 11000, ref, 1000, 10000), kTolerance);
    EXPECT_LE(MaxDiff(out, 21000, ref, 1000, 7000), kTolerance);
    EXPECT_FALSE(bgm.IsFinished());
}

TEST_F(KtBgmTest, OneShotMusicFinishesAndFallsSilent) {
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/once.ogg"));
    bgm.SetVolume(100, 100, 100);
    bgm.Play(false);
    const auto ref = bgmtest::Reference(*onceOgg_);
    const auto out = PullHalves(bgm, 6);
    EXPECT_TRUE(bgm.IsFinished());
    EXPECT_LE(MaxDiff(out, 0, ref, 0, 5000), kTolerance);
    for (size_t i = 5000 * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "frame " << i / 2;
}

// A looping music whose loop point cannot be read back plays its first pass and ends there, the log
// naming the file, instead of keeping the feeder seeking to and fro.
TEST_F(KtBgmTest, LoopThatCannotBeReadBackEndsAndIsLoggedByName) {
    const auto damaged = bgmtest::CorpusFile(bgmtest::kUnreadableLoopOgg);
    ASSERT_FALSE(damaged.empty());
    bgmtest::TempPackage package({{"bgm/damaged.ogg", damaged}});
    ASSERT_TRUE(package.Ok());
    KT_PACK pack;
    ASSERT_TRUE(pack.Mount(package.Path()));
    testsupport::LogCapture log;
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/damaged.ogg", pack));
    bgm.SetVolume(100, 100, 100);
    bgm.Play(true);
    const auto ref = bgmtest::Reference(damaged);  // the first pass: about 15 halves
    const auto out = PullHalves(bgm, 20);
    EXPECT_TRUE(bgm.IsFinished());
    EXPECT_LE(MaxDiff(out, 0, ref, 0, ref.size() / 2), kTolerance);
    for (size_t i = ref.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "frame " << i / 2;
    bgm.Close();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("music: bgm/damaged.ogg: "), std::string::npos) << log.lines[0];
}

TEST_F(KtBgmTest, VolumeFromPercentTable) {
    struct Case {
        int32_t percent, master, music, expected;
    } cases[] = {{0, 100, 100, -10000},
                 {25, 100, 100, -1204},
                 {50, 100, 100, -602},
                 {99, 100, 100, -8},
                 {100, 100, 100, 0},
                 {150, 100, 100, 0},
                 {50, 100, 50, -1204},
                 {100, 100, 0, -10000},
                 {-20, 100, 100, -10000},
                 {INT32_MAX, INT32_MAX, INT32_MAX, 0},
                 {INT32_MIN, INT32_MAX, 100, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(KT_BGM::VolumeFromPercent(c.percent, c.master, c.music), c.expected)
            << c.percent << " " << c.master << " " << c.music;
}

TEST_F(KtBgmTest, VolumeAndMuteReachTheOutput) {
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/loop.ogg"));
    bgm.Play(true);
    bgm.SetVolume(50, 100, 100);  // -602: about half
    EXPECT_EQ(bgm.Volume(), -602);
    const auto ref = bgmtest::Reference(*loopOgg_);
    auto out = PullHalf(bgm);
    for (size_t i = 0; i < out.size(); i += 97) ASSERT_NEAR(out[i], ref[i] / 2, 40) << i;

    bgm.Mute = true;
    bgm.SetVolume(100, 100, 100);
    out = PullHalf(bgm);
    for (int16_t s : out) ASSERT_EQ(s, 0);
}

TEST_F(KtBgmTest, PauseTwiceThenResumeOnce) {
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/loop.ogg"));
    bgm.SetVolume(100, 100, 100);
    bgm.Pause(true);  // not playing yet: nothing
    EXPECT_FALSE(bgm.IsPaused());
    bgm.Play(true);
    PullHalf(bgm);
    bgm.Pause(true);
    bgm.Pause(true);
    EXPECT_TRUE(bgm.IsPaused());
    auto out = PullHalf(bgm);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    bgm.Pause(false);
    EXPECT_FALSE(bgm.IsPaused());
    const auto ref = bgmtest::Reference(*loopOgg_);
    out = PullHalf(bgm);
    EXPECT_LE(MaxDiff(out, 0, ref, kHalfFrames, kHalfFrames), kTolerance);  // goes on where it stopped
}

TEST_F(KtBgmTest, PlayAfterStopStartsFromTheBeginning) {
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/loop.ogg"));
    bgm.SetVolume(100, 100, 100);
    bgm.Play(true);
    PullHalves(bgm, 3);
    bgm.Stop();
    EXPECT_TRUE(bgm.IsFinished());
    EXPECT_FALSE(bgm.IsPlaying());
    auto out = PullHalf(bgm);
    for (int16_t s : out) ASSERT_EQ(s, 0);
    bgm.Play(false);
    EXPECT_TRUE(bgm.IsPlaying());
    EXPECT_FALSE(bgm.IsFinished());
    const auto ref = bgmtest::Reference(*loopOgg_);
    out = PullHalves(bgm, 3);
    EXPECT_LE(MaxDiff(out, 0, ref, 0, 3 * kHalfFrames), kTolerance);
}

TEST_F(KtBgmTest, CloseEndsTheFeederAndIsHarmlessTwice) {
    KT_BGM bgm;
    bgm.Close();  // never opened
    ASSERT_TRUE(bgm.Open(&mixer_, "bgm/loop.ogg", pack_));
    EXPECT_TRUE(bgm.FeederRunning());
    EXPECT_EQ(mixer_.InputCount(), 1u);
    bgm.Play(true);
    PullHalf(bgm);
    bgm.Close();  // a close that never ends shows as the test's time limit
    EXPECT_FALSE(bgm.FeederRunning());
    EXPECT_FALSE(bgm.IsOpen());
    EXPECT_EQ(mixer_.InputCount(), 0u);
    bgm.Close();
    bgm.Play(true);  // closed: nothing
    EXPECT_FALSE(bgm.IsPlaying());

    // Reopen on the same object, and let the destructor close a playing music.
    auto other = std::make_unique<KT_BGM>();
    ASSERT_TRUE(other->Open(&mixer_, "bgm/once.ogg", pack_));
    other->Play(true);
    other.reset();
    EXPECT_EQ(mixer_.InputCount(), 0u);
}

TEST_F(KtBgmTest, OpenFailsCleanly) {
    KT_BGM bgm;
    EXPECT_FALSE(bgm.Open(&mixer_, "bgm/missing.ogg", pack_));
    EXPECT_FALSE(bgm.Open(&mixer_, "bgm/text.ogg", pack_));
    EXPECT_FALSE(bgm.Open(&mixer_, "bgm/rate1.ogg", pack_));  // refused before any decoding
    EXPECT_FALSE(bgm.Open(nullptr, "bgm/loop.ogg", pack_));   // no device: no music
    EXPECT_FALSE(bgm.IsOpen());
    EXPECT_FALSE(bgm.FeederRunning());
    EXPECT_EQ(mixer_.InputCount(), 0u);
    EXPECT_FALSE(bgm.Open(static_cast<plat::AudioDevice*>(nullptr), "bgm/loop.ogg"));
    bgm.Play(true);
    bgm.Stop();
    bgm.Pause(true);
    bgm.SetVolume(100, 100, 100);
    EXPECT_FALSE(bgm.IsPlaying());
}

TEST_F(KtBgmTest, LateFeederRefillsTheRightHalfAndCarriesOn) {
    KT_BGM bgm;
    ASSERT_TRUE(Open(bgm, "bgm/loop.ogg"));
    bgm.SetVolume(100, 100, 100);
    bgm.Play(true);
    // Both halves go by before the feeder can answer the first notification.
    std::vector<int16_t> two(2 * kHalfFrames * 2);
    mixer_.Render(two.data(), 2 * kHalfFrames);
    testsupport::WaitUntil([&] { return bgm.RefillCount() != 0; });
    EXPECT_EQ(bgm.MissedHalves(), 1u);
    const auto ref = bgmtest::Reference(*loopOgg_);
    const auto out = PullHalves(bgm, 3);
    EXPECT_LE(MaxDiff(out, 0, ref, 0, kHalfFrames), kTolerance);  // the unanswered half plays again
    EXPECT_LE(MaxDiff(out, kHalfFrames, ref, 2 * kHalfFrames, 2 * kHalfFrames), kTolerance);  // then in order
    EXPECT_EQ(bgm.MissedHalves(), 1u);
}

// Play decodes on its caller's thread for at most kPlayCpuMicros of processor time. Out of it, the halves it
// could not fill start silent, and the feeder then plays the music from its very first frame.
TEST_F(KtBgmTest, PlayOutOfProcessorTimeStartsSilentAndTheMusicFollowsFromItsStart) {
    CostlyClock cpu;
    KT_BGM bgm;
    bgm.SetCpuClock(cpu);
    ASSERT_TRUE(bgm.Open(&mixer_, "bgm/loop.ogg", pack_));
    bgm.SetVolume(100, 100, 100);
    cpu.step = KT_BGM::kPlayCpuMicros / 2;  // each reading of the clock in Play costs half its share
    bgm.Play(true);
    cpu.step = 0;  // the feeder decodes for free
    constexpr size_t kHalves = 6;
    const auto out = PullHalves(bgm, kHalves);
    const auto ref = bgmtest::Reference(*loopOgg_);
    size_t silent = 0;  // whole halves of silence before the music
    auto halfIsSilent = [&](size_t h) {
        const auto begin = out.begin() + static_cast<std::ptrdiff_t>(h * kHalfFrames * 2);
        return std::all_of(begin, begin + static_cast<std::ptrdiff_t>(kHalfFrames * 2),
                           [](int16_t s) { return s == 0; });
    };
    while (silent < kHalves && halfIsSilent(silent)) ++silent;
    EXPECT_GE(silent, 2u) << "Play filled a half it had no time for";
    ASSERT_LE(silent + 2, kHalves);
    EXPECT_LE(MaxDiff(out, silent * kHalfFrames, ref, 0, 2 * kHalfFrames), kTolerance) << "from its start";
    EXPECT_FALSE(bgm.IsFinished());
}

TEST_F(KtBgmTest, ControlsRacingTheFeederStayConsistent) {
    // The program thread hammers the controls while another thread pulls the mixer like a device would.
    KT_BGM bgm;
    ASSERT_TRUE(bgm.Open(&mixer_, "bgm/loop.ogg", pack_));
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<int16_t> buf(512 * 2);
        while (!done) {
            mixer_.Render(buf.data(), 512);
            std::this_thread::sleep_for(200us);
        }
    });
    for (int i = 0; i < 60; ++i) {
        bgm.Play(i % 2 == 0);
        bgm.SetVolume(i, 100, 100);
        std::this_thread::sleep_for(1ms);
        bgm.Pause(true);
        bgm.Pause(false);
        if (i % 3 == 0) bgm.Stop();
    }
    bgm.Close();
    done = true;
    device.join();
    EXPECT_FALSE(bgm.FeederRunning());
}

}  // namespace
