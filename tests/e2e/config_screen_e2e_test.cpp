// The config screen in the whole program on the sample game: Escape opens it, the player changes the
// music volume, a key and the language and decides; the game uses the new settings at once, and they are
// in score.bin when the program starts again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "device/kt_device.h"
#include "device/kt_key_names.h"
#include "gamewindow/qel_uexec2.h"
#include "gui/qel_combo_box.h"
#include "gui/qel_desktop.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_language.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "runtime/sample_game_fixture.h"
#include "sample_game.h"
#include "startup/main.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(ConfigScreenE2E, DecidedSettingsAreUsedAtOnceAndSurviveARestart) {
    tess::test::SampleGamePackage package;
    testsupport::TempDir dir;
    fs::copy_file(package.Package(), dir.Path / kSamplePackageName);
    const fs::path oldCwd = fs::current_path();
    fs::current_path(dir.Path);

    MAIN_OPTIONS options;
    options.headless = true;
    options.splashMinimumSeconds = 0;
    options.archiveFileName = kSamplePackageName;
    const int32_t jRow = FindKeyNameRow(0x4A);

    // First run: Escape, the changes, Decide by a click.
    options.maxFrames = 40;
    STARTUP_SEAMS seams = DefaultStartupSeams();
    int frame = 0;
    bool opened = false, closed = false;
    int32_t langAfterDecide = -99;
    seams.GuiPass = [&, pass = seams.GuiPass] {
        ++frame;
        plat::InputState& in = plat::SystemInput();
        qel::UEXEC2* window = qel::GameWindow();
        ASSERT_NE(window, nullptr);
        if (frame == 10) in.OnVirtualKey(plat::vk::kEscape, true);
        if (frame == 11) in.OnVirtualKey(plat::vk::kEscape, false);
        if (frame == 12) {
            opened = window->bConfigOpen;
            ASSERT_TRUE(opened);
            window->BgmBox->Edit->SetText(U"12");
            window->KeyRows[0].KeyCombo->SelIndex = jRow;
            window->LangCombo->SelIndex = 2;
        }
        if (frame >= 13 && frame <= 15 && window->DecideButton) {
            const qel::POINT o = window->DecideButton->ScreenOrigin();
            in.OnMouseMove(o.x + 10, o.y + 10);
            if (frame == 14) in.OnMouseButton(1, true);
            if (frame == 15) in.OnMouseButton(1, false);
        }
        pass();
        if (frame == 15) {
            closed = !window->bConfigOpen;
            langAfterDecide = qel::pLanguage != nullptr ? qel::pLanguage->Index : -99;
        }
    };
    EXPECT_EQ(Main(options, seams), kExitOk);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(closed);
    EXPECT_EQ(langAfterDecide, 1) << "the UI strings are Japanese at once";
    EXPECT_TRUE(fs::exists(dir.Path / "savedata" / "score.bin"));

    // Second run: the saved settings are the device's.
    options.maxFrames = 2;
    STARTUP_SEAMS again = DefaultStartupSeams();
    int32_t volume = -1, key = -1, lang = -99;
    again.GuiPass = [&, pass = again.GuiPass] {
        volume = Device.VolumeBgm;
        key = Device.Key[0];
        lang = qel::pLanguage != nullptr ? qel::pLanguage->Index : -99;
        pass();
    };
    EXPECT_EQ(Main(options, again), kExitOk);
    fs::current_path(oldCwd);
    EXPECT_EQ(volume, 12);
    EXPECT_EQ(key, 0x4A);
    EXPECT_EQ(lang, 1);
}

}  // namespace
