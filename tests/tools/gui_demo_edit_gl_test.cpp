// The toolkit demo's editing form driven like a person would: a number typed into an integer box and
// clamped, the wheel over a float box, a name composed through the input method, a key picked by the
// key-capture combo, a row ticked in the list. Screenshots go to
// $TESS_BUILD_DIR/screenshots/gui_demo_edit*.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "device/kt_key_names.h"
#include "gui/qel_combo_box.h"
#include "gui/qel_combo_popup.h"
#include "gui/qel_desktop.h"
#include "gui/qel_edit.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_gui_pass.h"
#include "gui/qel_label.h"
#include "gui/qel_list_box.h"
#include "gui/qel_popup.h"
#include "gui_demo_edit.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "support/fake_clock.h"
#include "support/gl_fixture.h"

namespace {

using qel::RECT;
namespace vk = plat::vk;

class GuiDemoEditGl : public tess::test::GlFixture {
protected:
    void SetUp() override {
        GlFixture::SetUp();
        if (!system_) GTEST_SKIP() << tess::test::GlSystemError();
        plat::SetActiveInput(&input);
        input.Reset();
        desk = std::make_unique<qel::DESKTOP>(clock);
        desk->Resize(640, 480);
        // The docker's client starts at (26, 46).
        form = new GUI_EDIT_DEMO_FORM(*desk, RECT{20, 20, 300, 260});
        desk->Activate(form, false);
        if (!form->GetFont().IsValid()) GTEST_SKIP() << "no font";
    }
    void TearDown() override {
        qel::pPopup = nullptr;
        desk.reset();
        plat::SetActiveInput(nullptr);
        GlFixture::TearDown();
    }

    // One displayed frame with the mouse at (x, y); `events` add this frame's other input.
    void Frame(int x, int y, const std::function<void()>& events = {}) {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        input.OnMouseMove(x, y);
        if (events) events();
        qel::RunGuiPass(*desk, System(), 125);
    }
    void Click(int x, int y) {
        Frame(x, y);
        Frame(x, y, [&] { input.OnMouseButton(1, true); });
        Frame(x, y, [&] { input.OnMouseButton(1, false); });
    }
    void Tap(int key) {
        Frame(mx, my, [&] { input.OnVirtualKey(key, true); });
        Frame(mx, my, [&] { input.OnVirtualKey(key, false); });
    }
    void Shot(const char* name) {
        const char* dir = std::getenv("TESS_BUILD_DIR");
        const std::filesystem::path out = std::filesystem::path(dir && *dir ? dir : ".") / "screenshots";
        std::filesystem::create_directories(out);
        EXPECT_TRUE(Read().SavePNG((out / name).string()));
    }
    std::u32string Status() const { return form->Status->Text; }

    tess::test::FakeClock clock;
    plat::InputState input;
    std::unique_ptr<qel::DESKTOP> desk;
    GUI_EDIT_DEMO_FORM* form = nullptr;
    int mx = 400, my = 400;
};

TEST_F(GuiDemoEditGl, EditPickAndTick) {
    // The volume box's field spans (132..211, 96..115).
    Click(170, 105);
    qel::EDIT* volume = form->VolumeBox->Edit;
    EXPECT_EQ(form->pFocused.Get(), volume);
    Frame(170, 105, [&] { input.OnTextTyped(U"250"); });
    Tap(vk::kReturn);
    EXPECT_EQ(volume->IntValue, 100);
    EXPECT_TRUE(volume->Text == U"100");
    EXPECT_TRUE(Status() == U"Volume 0-100: 100");

    // The wheel over the speed field (y 120..139) steps by 0.25.
    Frame(170, 130, [&] { input.OnWheel(-1, 0); });
    EXPECT_FLOAT_EQ(form->SpeedBox->Edit->FloatValue, 1.75f);

    // A name composed through the input method, then committed.
    Click(160, 81);
    Frame(mx, my, [&] {
        input.OnVirtualKey(vk::kControl, true);
        input.OnVirtualKey('A', true);
    });
    Frame(mx, my, [&] {
        input.OnVirtualKey('A', false);
        input.OnVirtualKey(vk::kControl, false);
    });
    Tap(vk::kDelete);
    Frame(mx, my, [&] { input.OnComposition(U"\u306B\u307B\u3093", 0, 2); });
    Shot("gui_demo_edit_compose.png");
    Frame(mx, my, [&] { input.OnTextTyped(U"\u65E5\u672C"); });
    Tap(vk::kReturn);
    EXPECT_TRUE(form->NameBox->Edit->Text == U"\u65E5\u672C");

    // The key combo (130..211, 172..191): open it, press F5.
    Click(150, 181);
    qel::COMBOBOX* keys = form->KeyCombo;
    ASSERT_NE(keys->pPopupList.Get(), nullptr);
    Frame(300, 300);
    Shot("gui_demo_edit_keys.png");
    Tap(vk::kF1 + 4);
    EXPECT_EQ(keys->pPopupList.Get(), nullptr);
    EXPECT_EQ(keys->SelIndex, FindKeyNameRow(vk::kF1 + 4));
    EXPECT_TRUE(Status() == U"Picked F5");

    // Row 2 of the list (218..307, 72..267), ticked on its check column.
    Click(222, 72 + 18 + 9);
    qel::LISTBOX* list = form->List;
    EXPECT_EQ(list->SelIndex, 1);
    EXPECT_EQ(list->Rows[1].Checked, 1);
    EXPECT_TRUE(Status() == U"Row 2, ticked");
    Frame(400, 400);
    Shot("gui_demo_edit.png");
}

}  // namespace
