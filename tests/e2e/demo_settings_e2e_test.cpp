// The whole program on the sample game, ended while the attract demo plays: settings decided on the config
// screen during the demo are in score.bin at the next start, with the player's own rankings and flags
// (never the recorded game's).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/kt_device.h"
#include "gamewindow/qel_uexec2.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/hn_world.h"
#include "sample_game.h"
#include "startup/main.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The current folder for the test's length (the program reads its package and demo files there).
struct CurrentFolder {
    explicit CurrentFolder(const fs::path& folder) : old(fs::current_path()) { fs::current_path(folder); }
    ~CurrentFolder() { fs::current_path(old); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    fs::path old;
};

constexpr size_t kFlag = 200;  // a flag the sample game's scripts leave alone

// demo00.bin in the current folder: a recording long enough to outlast the test, carrying flags of its own.
void WriteDemo() {
    HN_REPLAY rec;
    rec.SetMode(HN_REPLAY::RECORDING);
    rec.MarkStage(0, 1);
    int32_t x = 0, y = 0;
    for (int i = 0; i < 600; ++i) rec.Sample(0, 0, 0, x, y);
    rec.Finish();
    rec.GlobalFlag[kFlag] = 42;
    ASSERT_TRUE(rec.SaveReplay(0, 0, ""));
    fs::rename(HN_REPLAY::ReplayPath(0, ""), HN_REPLAY::DemoPath(0));
}

TEST(DemoSettingsE2E, SettingsDecidedDuringTheDemoSurviveARestart) {
    tess::test::SampleGamePackage package;
    testsupport::TempDir dir;
    fs::copy_file(package.Package(), dir.Path / kSamplePackageName);
    const CurrentFolder here(dir.Path);
    WriteDemo();

    MAIN_OPTIONS options;
    options.headless = true;
    options.splashMinimumSeconds = 0;
    options.archiveFileName = kSamplePackageName;

    // First run: the player's ranking and flag, the demo, Escape, a new music volume, Decide by a click;
    // the program ends with the demo still playing.
    options.maxFrames = 20;
    STARTUP_SEAMS seams = DefaultStartupSeams();
    int frame = 0;
    int32_t volumeBefore = -1;
    bool demoAtOpen = false, decided = false, demoAtEnd = false;
    seams.GuiPass = [&, pass = seams.GuiPass] {
        ++frame;
        plat::InputState& in = plat::SystemInput();
        qel::UEXEC2* window = qel::GameWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(World, nullptr);
        if (frame == 2) {
            volumeBefore = Device.VolumeBgm;
            World->Score->Entry(0, 0).SCORE = 123456;
            World->GlobalFlag[kFlag] = 7;
            World->JumpTo = 8;  // the attract demo
            World->JumpPending = 1;
        }
        if (frame == 6) {
            demoAtOpen = World->DemoPlayback != 0;
            in.OnVirtualKey(plat::vk::kEscape, true);
        }
        if (frame == 7) in.OnVirtualKey(plat::vk::kEscape, false);
        if (frame == 8) {
            ASSERT_TRUE(window->bConfigOpen);
            window->BgmBox->Edit->SetText(volumeBefore == 12 ? U"13" : U"12");
        }
        if (frame >= 9 && frame <= 11 && window->DecideButton) {
            const qel::POINT o = window->DecideButton->ScreenOrigin();
            in.OnMouseMove(o.x + 10, o.y + 10);
            if (frame == 10) in.OnMouseButton(1, true);
            if (frame == 11) in.OnMouseButton(1, false);
        }
        pass();
        if (frame == 11) decided = !window->bConfigOpen;
        demoAtEnd = World->DemoPlayback != 0 && World->GlobalFlag[kFlag] == 42;
    };
    EXPECT_EQ(Main(options, seams), kExitOk);
    EXPECT_TRUE(demoAtOpen);
    EXPECT_TRUE(decided);
    EXPECT_TRUE(demoAtEnd) << "the program must end while the demo plays";
    ASSERT_TRUE(fs::exists(dir.Path / "savedata" / "score.bin"));

    // Second run: the new volume, the player's ranking and flag.
    options.maxFrames = 2;
    STARTUP_SEAMS again = DefaultStartupSeams();
    int32_t volume = -1, score = -1, flag = -1;
    again.GuiPass = [&, pass = again.GuiPass] {
        volume = Device.VolumeBgm;
        score = World->Score->Entry(0, 0).SCORE;
        flag = World->GlobalFlag[kFlag];
        pass();
    };
    EXPECT_EQ(Main(options, again), kExitOk);
    EXPECT_EQ(volume, volumeBefore == 12 ? 13 : 12);
    EXPECT_EQ(score, 123456);
    EXPECT_EQ(flag, 7);
}

}  // namespace
