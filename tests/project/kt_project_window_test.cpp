// The project's screen settings as the window mode reads them.
#include "project/kt_project_window.h"

#include <gtest/gtest.h>

#include "device/kt_device.h"
#include "platform/window/system.h"
#include "project/kt_project.h"

TEST(KtProjectWindow, ScreenSettingsComeFromTheProjectOrTheDefaults) {
    KT_PROJECT portrait;
    portrait.SCREENW = 320;
    portrait.SCREENH = 200;
    portrait.SCREENR = 2;
    portrait.PORTRAIT = true;
    const KT_SCREEN_SETTINGS s = ScreenSettingsOf(&portrait);
    EXPECT_EQ(s.ScreenW, 320);
    EXPECT_EQ(s.ScreenH, 200);
    EXPECT_EQ(s.ScreenR, 2);
    EXPECT_TRUE(s.Portrait);

    const KT_SCREEN_SETTINGS none = ScreenSettingsOf(nullptr);
    const KT_SCREEN_SETTINGS defaults;
    EXPECT_EQ(none.ScreenW, defaults.ScreenW);
    EXPECT_EQ(none.ScreenH, defaults.ScreenH);
    EXPECT_EQ(none.ScreenR, defaults.ScreenR);
    EXPECT_EQ(none.Portrait, defaults.Portrait);
}

// Without a running System the window mode changes nothing: no game screen is made.
TEST(KtProjectWindow, NoSystemNoWindowMode) {
    ASSERT_EQ(plat::System::Current(), nullptr);
    EXPECT_FALSE(ApplyProjectWindowMode(true).has_value());
    EXPECT_EQ(Device.pGameScreen, nullptr);
}
