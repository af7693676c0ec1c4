// The config screen on the sample game: its table of rows, decide, cancel and reset, a key and a pad
// button captured through the combo boxes, Escape on an open list, the panel that makes a small window
// grow (and full screen that comes back), and how it looks in English and in Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "device/kt_key_names.h"
#include "game_window_fixture.h"
#include "gui/qel_check_box.h"
#include "gui/qel_combo_box.h"
#include "gui/qel_combo_popup.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_language.h"
#include "gui/qel_panel.h"
#include "gui/qel_popup.h"
#include "platform/image/image.h"
#include "platform/input/vk_codes.h"
#include "project/kt_texture.h"
#include "runtime/saves/hn_score.h"
#include "support/wait_until.h"

namespace {

using tess::test::BuildDir;

class ConfigScreen : public tess::test::GameWindowFixture {
protected:
    void Open() {
        Tap(plat::vk::kEscape);
        ASSERT_TRUE(window->bConfigOpen);
    }
    int Rows() const {
        int n = 0;
        for (const auto& row : window->KeyRows) n += row.RowPanel ? 1 : 0;
        return n;
    }
    // A left click whose press and release come within one frame (a touchpad tap, a tool's instant
    // click), at a point of the window or at the centre of c.
    void InstantClickAt(double x, double y) {
        Frame([&] {
            input.OnMouseMove(x, y);
            input.OnMouseButton(1, true);
            input.OnMouseButton(1, false);
        });
    }
    void InstantClick(const qel::COMPONENT* c) {
        ASSERT_NE(c, nullptr);
        const qel::POINT o = c->ScreenOrigin();
        InstantClickAt(o.x + c->Rect.w / 2, o.y + c->Rect.h / 2);
    }
    // A key pressed and let go within one frame.
    void InstantKey(int vk) {
        Frame([&] {
            input.OnVirtualKey(vk, true);
            input.OnVirtualKey(vk, false);
        });
    }
    plat::Image Shot(const std::string& name) {
        Frame();
        plat::Image image = System().GetScene().Target().ReadPixels();
        const std::filesystem::path out = BuildDir() / "screenshots";
        std::filesystem::create_directories(out);
        std::string error;
        EXPECT_TRUE(image.SavePNG((out / name).string(), &error)) << error;
        return image;
    }
};

TEST_F(ConfigScreen, RowsForTheEnabledButtonsUpToBtnnum) {
    // The sample game's first buttons are enabled; BTNNUM 4 stops the table after four rows.
    ASSERT_TRUE(project->Buttons[4].Enabled);
    project->BTNNUM = 4;
    Open();
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(window->ConfigPanel->Rect.w, 528);
    EXPECT_EQ(window->ConfigPanel->Rect.h, 290);
    EXPECT_EQ(window->ConfigPanel->Rect.x, (640 - 528) / 2);
    EXPECT_EQ(window->ConfigPanel->Rect.y, (480 - 290) / 2);
    EXPECT_EQ(window->KeyRows[0].NameLabel->Text, U"Shot");
    EXPECT_EQ(window->KeyRows[3].KeyCombo->SelIndex, FindKeyNameRow(0x50));
    Tap(plat::vk::kEscape);

    // Every button enabled with BTNNUM 16: sixteen rows and a taller panel; a disabled button gets none.
    for (auto& b : project->Buttons) b.Enabled = true;
    project->Buttons[2].Enabled = false;
    project->BTNNUM = 16;
    Frame();
    Open();
    EXPECT_EQ(Rows(), 15);
    EXPECT_FALSE(window->KeyRows[2].RowPanel);
    EXPECT_EQ(window->ConfigPanel->Rect.h, 30 * 15 + 50);
    Tap(plat::vk::kEscape);
    Frame();

    // Back to four: rows of the earlier build are all forgotten.
    project->BTNNUM = 4;
    Open();
    EXPECT_EQ(Rows(), 4);
    EXPECT_FALSE(window->KeyRows[10].RowPanel);
}

TEST_F(ConfigScreen, DecideAppliesEverySettingAndScoreBinKeepsThem) {
    Open();
    const int qRow = FindKeyNameRow(0x51);
    ASSERT_GE(qRow, 0);
    window->KeyRows[1].KeyCombo->SelIndex = qRow;
    window->KeyRows[1].PadCombo->SelIndex = 6;
    window->BgmBox->Edit->SetText(U"17");
    window->SeBox->Edit->SetText(U"250");  // above the range: held at 100
    window->ScreenCombo->SelIndex = 2;
    window->VsyncCheck->SetChecked(0);
    window->FullCheck->SetChecked(0);
    window->LangCombo->SelIndex = 2;  // 日本語
    Click(window->DecideButton.Get());

    EXPECT_FALSE(window->bConfigOpen);
    EXPECT_EQ(Device.Key[1], 0x51);
    EXPECT_EQ(Device.PadButton[1], 6);
    EXPECT_EQ(Device.VolumeBgm, 17);
    EXPECT_EQ(Device.VolumeSe, 100);
    EXPECT_EQ(Device.Size, 2);
    EXPECT_EQ(Device.Timer, 1);
    EXPECT_EQ(VSyncEnabled, 0);
    EXPECT_EQ(Device.Full, 0);
    EXPECT_EQ(Device.Lang, 1);
    ASSERT_NE(qel::pLanguage, nullptr);
    EXPECT_EQ(qel::pLanguage->Index, 1);
    EXPECT_EQ(qel::LanguageText(U"COMMON.DECIDE"), U"決定");
    // The window follows the new scale.
    EXPECT_EQ(System().GetScene().Width(), 1280);
    EXPECT_EQ(desk->Rect.w, 1280);

    // score.bin takes them; a new run reads them back.
    World->Score->Save();
    static_cast<KT_DEVICE_SETTINGS&>(Device) = KT_DEVICE_SETTINGS{};
    World->ScoreLoad();
    EXPECT_EQ(Device.Key[1], 0x51);
    EXPECT_EQ(Device.PadButton[1], 6);
    EXPECT_EQ(Device.VolumeBgm, 17);
    EXPECT_EQ(Device.VolumeSe, 100);
    EXPECT_EQ(Device.Size, 2);
    EXPECT_EQ(Device.Timer, 1);
    EXPECT_EQ(Device.Lang, 1);
}

TEST_F(ConfigScreen, SelectionsOutsideTheListsKeepTheSettings) {
    const KT_DEVICE_SETTINGS before = Device;
    Open();
    window->KeyRows[0].KeyCombo->SelIndex = -1;
    window->KeyRows[0].PadCombo->SelIndex = -2;
    window->KeyRows[1].PadCombo->SelIndex = 19;
    window->LangCombo->SelIndex = 3;
    window->ScreenCombo->SelIndex = -1;
    Click(window->DecideButton.Get());
    EXPECT_EQ(Device.Key, before.Key);
    EXPECT_EQ(Device.PadButton, before.PadButton);
    EXPECT_EQ(Device.Lang, before.Lang);
    EXPECT_EQ(Device.Size, before.Size);
}

TEST_F(ConfigScreen, CancelChangesNothing) {
    const KT_DEVICE_SETTINGS before = Device;
    Open();
    window->KeyRows[0].KeyCombo->SelIndex = 0;
    window->BgmBox->Edit->SetText(U"1");
    window->LangCombo->SelIndex = 2;
    Click(window->CancelButton.Get());
    EXPECT_FALSE(window->bConfigOpen);
    EXPECT_EQ(Device.Key, before.Key);
    EXPECT_EQ(Device.VolumeBgm, before.VolumeBgm);
    EXPECT_EQ(Device.Lang, before.Lang);
}

TEST_F(ConfigScreen, ResetWritesTheProjectsValuesAndThePackagesOrientation) {
    Device.Key[0] = 0x41;
    Device.PadButton[0] = 9;
    Device.VolumeBgm = 5;
    Device.Size = 3;
    Device.Lang = 1;
    project->PORTRAIT = true;  // as a script's configuration command may set it
    Open();
    Click(window->ResetButton.Get());
    ASSERT_TRUE(window->bConfigOpen) << "reset keeps the screen open";
    EXPECT_EQ(Device.Key[0], project->Buttons[0].Key);
    EXPECT_EQ(Device.PadButton[0], project->Buttons[0].Pad);
    EXPECT_EQ(Device.VolumeBgm, project->VOLBGM);
    EXPECT_EQ(Device.Size, project->SIZESCALE);
    EXPECT_EQ(Device.Lang, project->LANG);
    EXPECT_FALSE(project->PORTRAIT) << "the sample package is landscape";
    EXPECT_EQ(window->BgmBox->Edit->IntValue, project->VOLBGM) << "the controls show the reset values";
    // Reset values stay when the screen is then cancelled.
    Click(window->CancelButton.Get());
    EXPECT_EQ(Device.VolumeBgm, project->VOLBGM);
    EXPECT_EQ(Device.Key[0], project->Buttons[0].Key);
}

TEST_F(ConfigScreen, AKeyIsCapturedThroughTheKeyCombo) {
    Open();
    qel::COMBOBOX* combo = window->KeyRows[2].KeyCombo;
    Click(combo);
    ASSERT_TRUE(combo->pPopupList) << "the list opens";
    Tap(0x4A);  // J
    EXPECT_FALSE(combo->pPopupList);
    EXPECT_EQ(combo->SelIndex, FindKeyNameRow(0x4A));
    EXPECT_TRUE(window->bConfigOpen);
    Click(window->DecideButton.Get());
    EXPECT_EQ(Device.Key[2], 0x4A);
}

TEST_F(ConfigScreen, APadButtonIsCapturedThroughThePadCombo) {
    plat::GamepadState pad;
    pad.connected = true;
    pad.buttonCount = 10;
    input.SetPad(0, pad);
    Open();
    qel::COMBOBOX* combo = window->KeyRows[0].PadCombo;
    Click(combo);
    ASSERT_TRUE(combo->pPopupList);
    pad.buttons[3] = true;  // pad button 3: pad code 4
    Frame([&] { input.SetPad(0, pad); });
    Frame();
    EXPECT_EQ(combo->SelIndex, 4);
    Click(window->DecideButton.Get());
    EXPECT_EQ(Device.PadButton[0], 4);
}

TEST_F(ConfigScreen, EscapeOnAnOpenListClosesOnlyTheList) {
    Open();
    qel::COMBOBOX* combo = window->LangCombo;
    Click(combo);
    ASSERT_TRUE(qel::pPopup);
    Tap(plat::vk::kEscape);
    EXPECT_FALSE(qel::pPopup);
    EXPECT_TRUE(window->bConfigOpen);
    Tap(plat::vk::kEscape);
    EXPECT_FALSE(window->bConfigOpen);
}

TEST_F(ConfigScreen, ClosingWithAListOpenClosesTheListFirst) {
    Open();
    Click(window->ScreenCombo.Get());
    ASSERT_TRUE(qel::pPopup);
    window->CloseConfig(false);
    EXPECT_FALSE(qel::pPopup);
    Frames(2);  // the controls and their list go without a fault
}

// Instant clicks and keys work every control of the screen as slower ones do.
TEST_F(ConfigScreen, EveryControlAnswersClicksAndKeysWithinOneFrame) {
    Device.VolumeBgm = 5;
    InstantKey(plat::vk::kEscape);
    ASSERT_TRUE(window->bConfigOpen);

    // The lists: open, a row chosen by a click; the key and pad lists open and take an instant key.
    for (qel::COMBOBOX* combo : {window->LangCombo.Get(), window->ScreenCombo.Get()}) {
        SCOPED_TRACE(testing::Message() << "combo at y " << combo->ScreenOrigin().y);
        InstantClick(combo);
        qel::COMBOPOPUP* list = combo->pPopupList;
        ASSERT_NE(list, nullptr) << "the list opens";
        const int32_t row = list->SelIndex == 1 ? 0 : 1;
        ASSERT_LT(row, list->RowCount());
        const qel::POINT o = list->ScreenOrigin();
        InstantClickAt(
            o.x + list->ClientRect.x + 10,
            o.y + list->ClientRect.y + (row - list->TopIndex) * list->RowHeight + list->RowHeight / 2);
        EXPECT_FALSE(combo->pPopupList) << "a click on a row closes the list";
        EXPECT_EQ(combo->SelIndex, row);
    }
    qel::COMBOBOX* keys = window->KeyRows[2].KeyCombo;
    InstantClick(keys);
    ASSERT_TRUE(keys->pPopupList);
    InstantKey(0x4A);  // J
    EXPECT_FALSE(keys->pPopupList);
    EXPECT_EQ(keys->SelIndex, FindKeyNameRow(0x4A));
    qel::COMBOBOX* pad = window->KeyRows[0].PadCombo;
    const int32_t padBefore = pad->SelIndex;
    InstantClick(pad);
    ASSERT_TRUE(pad->pPopupList);
    InstantKey(plat::vk::kEscape);
    EXPECT_FALSE(pad->pPopupList) << "Escape closes only the list";
    EXPECT_EQ(pad->SelIndex, padBefore);
    ASSERT_TRUE(window->bConfigOpen);

    // The check boxes turn over, the volume field takes the focus.
    for (qel::CHECKBOX* check : {window->VsyncCheck.Get(), window->FullCheck.Get()}) {
        const int32_t before = check->Checked;
        InstantClick(check);
        EXPECT_NE(check->Checked, before);
        InstantClick(check);
        EXPECT_EQ(check->Checked, before);
    }
    InstantClick(window->BgmBox->Edit);
    EXPECT_EQ(window->pFocused.Get(), window->BgmBox->Edit);

    // Reset keeps the screen open, Cancel closes it, Decide applies.
    InstantClick(window->ResetButton.Get());
    ASSERT_TRUE(window->bConfigOpen);
    EXPECT_EQ(Device.VolumeBgm, project->VOLBGM);
    InstantClick(window->CancelButton.Get());
    EXPECT_FALSE(window->bConfigOpen);
    InstantKey(plat::vk::kEscape);
    ASSERT_TRUE(window->bConfigOpen);
    window->BgmBox->Edit->SetText(U"17");
    InstantClick(window->DecideButton.Get());
    EXPECT_FALSE(window->bConfigOpen);
    EXPECT_EQ(Device.VolumeBgm, 17);
}

class SmallConfigScreen : public ConfigScreen {
protected:
    SmallConfigScreen() {
        adjustProject = [](KT_PROJECT& p) {
            p.SCREENW = 320;
            p.SCREENH = 240;
        };
    }
};

TEST_F(SmallConfigScreen, APanelLargerThanTheSceneGrowsTheWindowAndFullScreenComesBack) {
    ASSERT_EQ(System().GetScene().Width(), 320);
    Device.Full = 1;
    window->ApplyWindowMode(false);
    Open();
    EXPECT_EQ(Device.Full, 0) << "full screen is left to fit the panel";
    EXPECT_EQ(System().GetScene().Width(), 528);
    EXPECT_EQ(System().GetScene().Height(), 290);
    EXPECT_EQ(window->ConfigPanel->Rect.x, 0);
    EXPECT_TRUE(window->FullCheck->Checked);
    // Cancel, and Escape, put full screen back.
    Click(window->CancelButton.Get());
    EXPECT_EQ(Device.Full, 1);
    EXPECT_EQ(System().GetScene().Width(), 320);
    Open();
    Tap(plat::vk::kEscape);
    EXPECT_EQ(Device.Full, 1);
    // Decide with the box checked keeps it too; unchecked leaves it off.
    Open();
    Click(window->DecideButton.Get());
    EXPECT_EQ(Device.Full, 1);
    Open();
    window->FullCheck->SetChecked(0);
    Click(window->DecideButton.Get());
    EXPECT_EQ(Device.Full, 0);
}

TEST_F(ConfigScreen, LooksRightInEnglishAndInJapanese) {
    qel::pLanguage->Index = 0;
    qel::pLanguage->Load();
    Frames(30);
    Open();
    EXPECT_EQ(window->DecideButton->Text, U"Decide");
    const plat::Image en = Shot("config_screen_en.png");
    Tap(plat::vk::kEscape);

    qel::pLanguage->Index = 1;
    qel::pLanguage->Load();
    Frame();
    Open();
    EXPECT_EQ(window->DecideButton->Text, U"決定");
    EXPECT_EQ(window->KeyRows[0].NameLabel->Text, U"ショット");
    const plat::Image ja = Shot("config_screen_ja.png");

    // The panel's face is drawn over the game, and the two languages draw different texts on it.
    const qel::RECT panel = window->ConfigPanel->Rect;
    const uint32_t face = en.GetPixel(panel.x + 5, panel.y + panel.h - 5);
    EXPECT_GT(tess::test::Channel(face, 0), 150) << tess::test::ColorText(face);
    auto lit = [](const plat::Image& image, qel::RECT r) {
        int dark = 0;
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x)
                dark += tess::test::Channel(image.GetPixel(x, y), 0) < 100 ? 1 : 0;
        return dark;
    };
    const qel::POINT decide = window->DecideButton->ScreenOrigin();
    const qel::RECT decideRect{decide.x, decide.y, window->DecideButton->Rect.w,
                               window->DecideButton->Rect.h};
    EXPECT_GT(lit(en, decideRect), 10) << "the English caption is drawn";
    EXPECT_GT(lit(ja, decideRect), 10) << "the Japanese caption is drawn (Japanese font)";
    int differing = 0;
    for (int y = decideRect.y; y < decideRect.y + decideRect.h; ++y)
        for (int x = decideRect.x; x < decideRect.x + decideRect.w; ++x)
            differing += en.GetPixel(x, y) != ja.GetPixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 10);
}

}  // namespace

namespace {

class ImageConfigScreen : public ConfigScreen {
protected:
    ImageConfigScreen() {
        adjustProject = [](KT_PROJECT& p) { p.CONFIGNAME = "image/ship.png"; };
    }
};

TEST_F(ImageConfigScreen, TheProjectsImageLoadsWithoutWaitingAndShowsBehindTheControls) {
    Open();
    ASSERT_NE(window->ConfigImage, nullptr);
    // Frames go on while the loader thread reads the image: however long that takes, it shows once served.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        Frame();
        return window->ConfigImage->Image() != nullptr;
    })) << "built once the package has served it";
    const plat::Image shot = Shot("config_screen_image.png");
    const qel::POINT o = window->ConfigPanel->ScreenOrigin();
    const int w = static_cast<int>(window->ConfigImage->SIZEX),
              h = static_cast<int>(window->ConfigImage->SIZEY);
    ASSERT_GT(w, 0);
    const uint32_t face =
        shot.GetPixel(o.x + window->ConfigPanel->Rect.w - 5, o.y + window->ConfigPanel->Rect.h - 5);
    int differing = 0;
    for (int y = o.y; y < o.y + std::min(h, 40); ++y)
        for (int x = o.x; x < o.x + std::min(w, 40); ++x) differing += shot.GetPixel(x, y) != face ? 1 : 0;
    EXPECT_GT(differing, 0) << "the image is drawn over the panel's face";
    // The close releases it.
    Tap(plat::vk::kEscape);
    EXPECT_EQ(window->ConfigImage, nullptr);
}

TEST_F(ConfigScreen, AnImageThatIsNotInThePackageLeavesThePanelPlain) {
    project->CONFIGNAME = "no/such/image.png";
    Open();
    Frames(5);
    ASSERT_NE(window->ConfigImage, nullptr);
    EXPECT_EQ(window->ConfigImage->Image(), nullptr);
    Tap(plat::vk::kEscape);
    EXPECT_FALSE(window->bConfigOpen);
}

}  // namespace
