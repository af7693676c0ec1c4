// List boxes on their own: keys and paging on empty, one-row and long lists, scrolling with the wheel,
// mouse presses with the check column, key-held repeat, and rows replaced under a selection.
#include "gui/qel_list_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_test_util.h"
#include "gui/qel_message.h"
#include "gui/qel_scroll.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "support/fake_clock.h"

namespace {

namespace vk = plat::vk;
using qel::COMPONENT;
using qel::LISTBOX;

// Records the names of the events it hears, in order.
using tess::test::LISTENER;

class ListBox : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetActiveInput(&input);
        clock.AdvanceMs(1000);
        input.BeginFrame(clock.Microseconds());
    }
    void TearDown() override { plat::SetActiveInput(nullptr); }

    // A list box of `n` rows in a 200 x 90 client area (5 rows of 18), events bound to the listener.
    void Make(LISTBOX& list, int n) {
        list.UseClock(clock);
        for (int i = 0; i < n; ++i) list.AddRow(U"row " + std::u32string(1, char32_t(U'A' + i % 26)));
        list.Rect = list.DesignRect = qel::RECT{10, 10, 200, 90};
        qel::RECT out;
        list.Layout(out, list.Rect);
        list.LayoutChildren();
        list.ItemEvent.Bind(&listener, "Item");
        list.CheckEvent.Bind(&listener, "Check");
        list.BindEvent(qel::EV_DOUBLE_CLICK, &listener, "Enter");
    }
    void Frame() {
        clock.AdvanceMs(10);
        input.BeginFrame(clock.Microseconds());
    }
    // `key` goes down this frame, the key message arrives, and it goes up again.
    void Key(LISTBOX& list, int key) {
        Frame();
        input.OnVirtualKey(key, true);
        qel::SendMessage(&list, qel::MSG_KEY_DOWN);
        input.OnVirtualKey(key, false);
    }
    void Press(LISTBOX& list, int x, int y) {
        Frame();
        input.OnMouseMove(x, y);
        input.OnMouseButton(1, true);
        qel::SendMessage(&list, qel::MSG_LEFT_DOWN);
        Frame();
        input.OnMouseButton(1, false);
        qel::SendMessage(&list, qel::MSG_LEFT_UP);
    }

    plat::InputState input;
    tess::test::FakeClock clock;
    LISTENER listener;
};

struct KEY_CASE {
    const char* name;
    int rows;
    std::vector<int> keys;
    int32_t wantSel, wantTop;
    std::vector<std::string> wantEvents;
};

TEST_F(ListBox, KeysAndPaging) {
    // clang-format off
    const std::vector<KEY_CASE> cases = {
        {"empty: down", 0, {vk::kDown}, -1, 0, {}},
        {"empty: page up then space flips nothing", 0, {vk::kPrior, vk::kSpace, vk::kReturn}, -1, 0, {}},
        {"one row: down, down", 1, {vk::kDown, vk::kDown}, 0, 0, {"Item"}},
        {"one row: page down, page up", 1, {vk::kNext, vk::kPrior}, 0, 0, {"Item"}},
        {"many: up from none keeps none", 40, {vk::kUp}, -1, 0, {"Item"}},
        {"many: down from none selects 0", 40, {vk::kDown}, 0, 0, {"Item"}},
        {"many: page down twice", 40, {vk::kDown, vk::kNext, vk::kNext}, 30, 26, {"Item", "Item", "Item"}},
        {"many: page down to the end", 40, {vk::kNext, vk::kNext, vk::kNext, vk::kNext}, 39, 35,
         {"Item", "Item", "Item"}},
        {"many: page up from the end", 40, {vk::kNext, vk::kNext, vk::kNext, vk::kPrior, vk::kUp}, 23, 23,
         {"Item", "Item", "Item", "Item", "Item"}},
        {"many: space and enter", 40, {vk::kDown, vk::kSpace, vk::kReturn}, 0, 0, {"Item", "Check", "Item", "Enter"}},
    };
    // clang-format on
    for (const KEY_CASE& c : cases) {
        SCOPED_TRACE(c.name);
        listener.heard.clear();
        LISTBOX list(nullptr, nullptr);
        Make(list, c.rows);
        for (int k : c.keys) Key(list, k);
        EXPECT_EQ(list.SelIndex, c.wantSel);
        EXPECT_EQ(list.TopIndex, c.wantTop);
        EXPECT_EQ(listener.heard, c.wantEvents);
    }
}

TEST_F(ListBox, TenRowsScrollByTheWheelToTheLastPage) {
    LISTBOX list(nullptr, nullptr);
    Make(list, 10);
    qel::SCROLL* bar = list.pScroll;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(list.VisibleRows(), 5);
    EXPECT_TRUE(bar->Visible);
    EXPECT_TRUE(bar->IsEnabled());
    EXPECT_EQ(bar->Min, 0);
    EXPECT_EQ(bar->Max, 5);
    EXPECT_EQ(list.ClientRect.w, 180) << "the bar takes its 20 pixels";
    for (int i = 0; i < 8; ++i) qel::SendMessage(&list, qel::MSG_WHEEL_DOWN);
    EXPECT_EQ(list.TopIndex, 5);
    qel::SendMessage(&list, qel::MSG_WHEEL_UP);
    EXPECT_EQ(list.TopIndex, 4);

    // Rows that fit hide and disable the bar, which then takes no room; the top row returns to 0.
    list.SetRows(std::vector<qel::LISTROW>(3));
    list.UpdateScroll();
    EXPECT_FALSE(bar->Visible);
    EXPECT_FALSE(bar->IsEnabled());
    EXPECT_EQ(list.TopIndex, 0);
    EXPECT_EQ(list.ClientRect.w, 200);
}

TEST_F(ListBox, RowsReplacedUnderTheSelectionAreClamped) {
    LISTBOX list(nullptr, nullptr);
    Make(list, 40);
    list.SelIndex = 30;
    list.HoverIndex = 31;
    list.TopIndex = 28;
    list.SetRows(std::vector<qel::LISTROW>(2));
    EXPECT_EQ(list.SelIndex, -1);
    EXPECT_EQ(list.HoverIndex, -1);
    EXPECT_EQ(list.TopIndex, 1);
    list.TopIndex = 0;
    list.RowHeight = 0;  // counts as 1: no division by zero
    EXPECT_EQ(list.VisibleRows(), 90);
    EXPECT_EQ(list.HitRow(qel::POINT{50, 11}).row, 1);
    EXPECT_EQ(list.HitRow(qel::POINT{50, 12}).row, -1) << "only rows that exist";
}

TEST_F(ListBox, PressesSelectToggleAndReport) {
    LISTBOX list(nullptr, nullptr);
    Make(list, 3);
    // Row 1 on the check column (x within 1 + CheckSize of the client's left edge).
    Press(list, 15, 10 + 18 + 9);
    EXPECT_EQ(list.SelIndex, 1);
    EXPECT_EQ(list.Rows[1].Checked, 1);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Check", "Item"}));
    // Row 2 off the check column: selects without toggling.
    listener.heard.clear();
    Press(list, 100, 10 + 36 + 9);
    EXPECT_EQ(list.SelIndex, 2);
    EXPECT_EQ(list.Rows[2].Checked, 0);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Item"}));
    // Below the last row and above the list: no row, no selection, no toggle.
    listener.heard.clear();
    Press(list, 15, 10 + 54 + 9);
    EXPECT_EQ(list.SelIndex, -1);
    Press(list, 15, 5);
    EXPECT_EQ(list.SelIndex, -1);
    EXPECT_EQ(list.Rows[0].Checked, 0);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Item", "Item"}));
}

TEST_F(ListBox, HeldDownRepeatsAfterTheDelay) {
    LISTBOX list(nullptr, nullptr);
    Make(list, 40);
    Frame();
    input.OnVirtualKey(vk::kDown, true);
    qel::SendMessage(&list, qel::MSG_KEY_DOWN);
    EXPECT_EQ(list.SelIndex, 0);
    for (int t = 10; t <= 300; t += 10) {
        Frame();
        qel::SendMessage(&list, qel::MSG_KEY_HELD);
        if (t == 130) {
            EXPECT_EQ(list.SelIndex, 0) << "no repeat before 130 ms";
        }
    }
    // Repeats at 140, then more than 40 ms apart at 10 ms frames: 190, 240, 290.
    EXPECT_EQ(list.SelIndex, 4);
    EXPECT_EQ(listener.heard.size(), 5u);
}

}  // namespace
