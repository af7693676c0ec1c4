// Combo boxes on a desktop: opening and choosing by mouse and keys, the list's place near the desktop's
// edges, key and pad capture, the wheel, and lists that go away after closing.
#include "gui/qel_combo_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "device/kt_key_names.h"
#include "gui/qel_button.h"
#include "gui/qel_combo_popup.h"
#include "gui/qel_popup.h"
#include "platform/input/vk_codes.h"

namespace {

namespace vk = plat::vk;
using qel::COMBOBOX;
using qel::COMBOPOPUP;
using qel::COMPONENT;
using qel::RECT;

std::vector<std::u32string> Texts(std::initializer_list<const char*> list) {
    std::vector<std::u32string> out;
    for (const char* s : list) out.emplace_back(s, s + std::char_traits<char>::length(s));
    return out;
}

template <size_t N>
std::vector<std::u32string> Names(const std::array<std::string_view, N>& table) {
    std::vector<std::u32string> out;
    for (std::string_view s : table) out.emplace_back(s.begin(), s.end());
    return out;
}

class ComboBox : public tess::test::DesktopFixture {
protected:
    void SetUp() override {
        DesktopFixture::SetUp();
        form = AddForm(RECT{100, 100, 400, 300});
        // The docker starts at (106, 126): the combo box spans (126..245, 146..165), its drop button the
        // right 20 pixels inside the border, and its list starts at y 165.
        combo = new COMBOBOX(form, form->pDocker);
        combo->Rect = combo->DesignRect = RECT{20, 20, 120, 20};
        combo->SetItems(Texts({"zero", "one", "two"}));
        combo->ChangeEvent.Bind(&listener, "Change");
        form->Relayout();
        desk->Activate(form, false);
        base = desk->Children.size();
    }
    // A frame of input routing followed by the paint pass (where lists closed earlier are deleted).
    void Step(const std::function<void()>& events = {}) {
        Frame(events);
        desk->PaintTree(desk.get());
    }
    void ClickAt(int x, int y) {
        Step([&] { input.OnMouseMove(x, y); });
        Step([&] { input.OnMouseButton(1, true); });
        Step([&] { input.OnMouseButton(1, false); });
    }
    void TapKey(int key) {
        Step([&] { input.OnVirtualKey(key, true); });
        Step([&] { input.OnVirtualKey(key, false); });
    }
    COMBOPOPUP* List() const { return combo->pPopupList; }

    struct LISTENER : COMPONENT {
        LISTENER() : COMPONENT(nullptr, nullptr) {}
        void OnEvent(qel::EVENT& slot, COMPONENT*) override { heard.push_back(slot.name); }
        std::vector<std::string> heard;
    } listener;
    qel::FORM* form = nullptr;
    COMBOBOX* combo = nullptr;
    size_t base = 0;
};

TEST_F(ComboBox, OpenAndChooseByMouse) {
    ClickAt(235, 155);  // the drop button
    COMBOPOPUP* list = List();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(qel::pPopup.Get(), list);
    EXPECT_EQ(list->pParent, desk.get());
    EXPECT_EQ(list->Rect, (RECT{126, 165, 120, 62}));
    EXPECT_EQ(form->pFocused.Get(), combo);
    ClickAt(150, 165 + 1 + 20 + 10);  // row 1
    EXPECT_EQ(combo->SelIndex, 1);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Change"}));
    EXPECT_EQ(desk->Children.size(), base) << "the closed list is gone after the next paint";

    // A click on the list's bottom edge, below the last row, chooses nothing.
    ClickAt(150, 155);  // the field itself opens the list too
    ASSERT_NE(List(), nullptr);
    ClickAt(150, 165 + 61);
    EXPECT_EQ(combo->SelIndex, -1);
    // A click outside closes the list without a choice.
    ClickAt(150, 155);
    ClickAt(450, 350);
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(qel::pPopup.Get(), nullptr);
    EXPECT_EQ(combo->SelIndex, -1);
}

TEST_F(ComboBox, RepeatedOpeningLeavesNothingBehind) {
    const size_t owned = combo->Owned.size();
    for (int i = 0; i < 20; ++i) {
        ClickAt(235, 155);
        ASSERT_NE(List(), nullptr);
        if (i % 2 == 0) {
            TapKey(vk::kEscape);
        } else {
            ClickAt(235, 155);
        }
        EXPECT_EQ(List(), nullptr);
    }
    EXPECT_EQ(desk->Children.size(), base);
    EXPECT_EQ(combo->Owned.size(), owned);
}

TEST_F(ComboBox, KeysOpenStepAndChoose) {
    form->SetFocus(combo);
    TapKey(vk::kSpace);
    ASSERT_NE(List(), nullptr);
    EXPECT_EQ(List()->SelIndex, -1);
    TapKey(vk::kDown);
    TapKey(vk::kDown);
    TapKey(vk::kDown);
    TapKey(vk::kDown);  // stays on the last row
    TapKey(vk::kUp);
    EXPECT_TRUE(listener.heard.empty()) << "moving in the list fires nothing";
    TapKey(vk::kSpace);
    EXPECT_EQ(combo->SelIndex, 1);
    EXPECT_EQ(List(), nullptr);
    // Escape closes the list without a choice and is used up by the desktop.
    TapKey(vk::kSpace);
    TapKey(vk::kDown);
    Step([&] { input.OnVirtualKey(vk::kEscape, true); });
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(desk->bEscapeConsumed, 1);
    EXPECT_EQ(combo->SelIndex, 1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Change"}));
}

TEST_F(ComboBox, WheelStepsWhileClosed) {
    MoveTo(150, 155);
    for (int i = 0; i < 4; ++i) Step([&] { input.OnWheel(1, 0); });
    EXPECT_EQ(combo->SelIndex, 2);
    Step([&] { input.OnWheel(-1, 0); });
    EXPECT_EQ(combo->SelIndex, 1);
    EXPECT_EQ(listener.heard.size(), 4u);
}

TEST_F(ComboBox, KeyCaptureTakesTheNextKey) {
    std::vector<std::u32string> names;
    for (const KT_KEY_NAME& k : KeyNames) names.emplace_back(k.text.begin(), k.text.end());
    combo->SetItems(names);
    combo->SetCaptureMode(COMBOBOX::CAPTURE_KEY);
    form->SetFocus(combo);
    for (const auto& [key, name] : {std::pair{vk::kF1 + 4, U"F5"}, std::pair{vk::kUp, U"UP"}}) {
        TapKey(vk::kSpace);
        ASSERT_NE(List(), nullptr);
        TapKey(key);
        EXPECT_EQ(List(), nullptr);
        ASSERT_GE(combo->SelIndex, 0);
        EXPECT_TRUE(combo->Items[size_t(combo->SelIndex)] == name);
    }
    // A key without a name selects nothing.
    TapKey(vk::kSpace);
    TapKey(vk::kSnapshot);
    EXPECT_EQ(combo->SelIndex, -1);
}

TEST_F(ComboBox, PadCaptureTakesOnlyInputsThatChange) {
    combo->SetItems(Names(PadButtonNames));
    combo->SetCaptureMode(COMBOBOX::CAPTURE_PAD);
    plat::GamepadState pad;
    pad.connected = true;
    pad.buttonCount = 10;
    pad.axisCount = 5;
    pad.axes[0] = 1.0f;   // left stick pushed right before the list opens
    pad.axes[2] = -1.0f;  // an axis resting at one end
    input.SetPad(0, pad);
    form->SetFocus(combo);
    TapKey(vk::kSpace);
    ASSERT_NE(List(), nullptr);
    Step();
    Step();
    EXPECT_NE(List(), nullptr) << "inputs held at opening are not presses";
    pad.axes[0] = 0.0f;
    Step([&] { input.SetPad(0, pad); });
    EXPECT_NE(List(), nullptr);
    pad.axes[0] = 1.0f;
    Step([&] { input.SetPad(0, pad); });
    EXPECT_EQ(List(), nullptr);
    EXPECT_EQ(combo->SelIndex, 14) << "pad code 14, Right";
    // Keys do nothing to a pad-capture list; a button picks its code.
    TapKey(vk::kSpace);
    TapKey(vk::kDown);
    ASSERT_NE(List(), nullptr);
    pad.buttons[2] = true;
    Step([&] { input.SetPad(0, pad); });
    EXPECT_EQ(combo->SelIndex, 3) << "pad code 3, X";
}

TEST_F(ComboBox, ListNearTheBottomFitsTheDesktop) {
    struct CASE {
        int y;  // the combo box's y in the docker, whose client starts at y 26 on a 600-high desktop
        int items;
        RECT want;  // the list's rectangle
    };
    for (const CASE& c : {
             CASE{200, 10, RECT{126, 245, 120, 202}},  // fits below
             CASE{74, 30, RECT{126, 119, 120, 482}},   // cut to whole rows below, where more fit
             CASE{400, 10, RECT{126, 225, 120, 202}},  // more room above: opens upwards
             CASE{560, 1, RECT{126, 565, 120, 22}},    // at the bottom edge: one row, above
         }) {
        SCOPED_TRACE(c.y);
        form->Rect = form->DesignRect = RECT{100, 0, 400, 600};
        combo->Rect = combo->DesignRect = RECT{20, c.y, 120, 20};
        combo->SetItems(std::vector<std::u32string>(size_t(c.items), U"item"));
        form->Relayout();
        combo->OpenList();
        ASSERT_NE(List(), nullptr);
        EXPECT_EQ(List()->Rect, c.want);
        combo->CloseList();
        Step();
    }
}

}  // namespace
