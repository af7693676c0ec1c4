// The demo the sample-game builder records: a replay-format file of the first stage that loads, holds the
// stage's mark and seed, lasts at least DEMOSEC seconds of input, and comes out byte for byte the same on
// every build. A folder without a package gives a clear error and no file.
#include "sample_demo_recorder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/saves/hn_replay.h"
#include "sample_game.h"
#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

TEST(SampleDemoRecorder, RecordsTheFirstStageTheSameEveryTime) {
    testsupport::TempDir a, b;
    std::string error;
    for (const fs::path& dir : {a.Path, b.Path}) {
        ASSERT_TRUE(WriteSampleGame(dir.string(), &error)) << error;
        ASSERT_TRUE(RecordSampleDemo(dir.string(), &error)) << error;
        EXPECT_FALSE(fs::exists(dir / "demo_recording"));  // the run's own save files are gone
    }
    const fs::path demo = a.Path / "demo00.bin";
    ASSERT_TRUE(fs::exists(demo));
    EXPECT_EQ(testsupport::ReadBytes(demo.string()),
              testsupport::ReadBytes((b.Path / "demo00.bin").string()));

    HN_REPLAY replay;
    int32_t playerType = -1, highScore = -1;
    ASSERT_TRUE(replay.LoadFile(demo.string(), playerType, highScore));
    EXPECT_EQ(playerType, 0);
    uint32_t seed = 0;
    EXPECT_TRUE(replay.SeekStage(0, seed));
    // From the stage mark on, the recorded input lasts longer than a demo plays.
    replay.SetMode(HN_REPLAY::PLAYBACK);
    EXPECT_TRUE(replay.SeekStage(0, seed));
    int32_t x = 0, y = 0, steps = 0;
    uint32_t buttons = 0;
    while (replay.IsPlaying() && steps < 100000) {
        buttons |= replay.Sample(0, 0, 0, x, y);
        ++steps;
    }
    EXPECT_GE(steps, 30 * 60);
    EXPECT_NE(buttons & 0x1u, 0u);  // the shot was pressed
}

TEST(SampleDemoRecorder, AFolderWithoutAPackageFails) {
    testsupport::TempDir dir;
    std::string error;
    EXPECT_FALSE(RecordSampleDemo(dir.Path.string(), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(fs::exists(dir.Path / "demo00.bin"));
}
