// Buttons, labels, check boxes and panels through the message dispatch: clicks, group toggling, the
// Space key, check box toggling, events by name, auto-size and the check box's text offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_test_util.h"
#include "gui/qel_button.h"
#include "gui/qel_check_box.h"
#include "gui/qel_label.h"
#include "gui/qel_message.h"
#include "gui/qel_panel.h"
#include "gui/qel_text.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"

namespace {

using qel::BUTTON;
using qel::CHECKBOX;
using qel::COMPONENT;
using qel::LABEL;
using qel::PANEL;

// Records the names of the events it hears, in order.
using tess::test::LISTENER;

// An input state of the test's own, routed to plat::Input() for the test's lifetime.
class QelControls : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SetActiveInput(&input);
        input.BeginFrame(0);
    }
    void TearDown() override { plat::SetActiveInput(nullptr); }
    // A new frame in which `vk` goes down (and, with `andUp`, up again).
    void Key(int vk, bool andUp = false) {
        input.BeginFrame(++now * 16000);
        input.OnVirtualKey(vk, true);
        if (andUp) input.OnVirtualKey(vk, false);
    }
    // A new frame in which the left button is pressed and let go.
    void LeftClickFrame() {
        input.BeginFrame(++now * 16000);
        input.OnMouseButton(1, true);
        input.OnMouseButton(1, false);
    }
    plat::InputState input;
    int64_t now = 0;
};

TEST_F(QelControls, DefaultsAndClassNames) {
    COMPONENT root(nullptr, nullptr);
    BUTTON b(nullptr, &root);
    LABEL l(nullptr, &root);
    CHECKBOX c(nullptr, &root);
    PANEL p(nullptr, &root);
    EXPECT_EQ(b.ClassName(), "BUTTON");
    EXPECT_EQ(l.ClassName(), "LABEL");
    EXPECT_EQ(c.ClassName(), "CHECKBOX");
    EXPECT_EQ(p.ClassName(), "PANEL");
    EXPECT_EQ(b.Border, 1);
    EXPECT_TRUE(b.TabStop && b.Focusable);
    EXPECT_EQ(b.Radius, 3);
    EXPECT_TRUE(b.Gloss && b.SpaceClicks);
    EXPECT_EQ(l.Border, 0);
    EXPECT_EQ(l.Margin, (qel::EDGES{2, 2, 0, 0}));
    EXPECT_FALSE(l.TabStop);
    EXPECT_EQ(l.Alignment, 3);
    EXPECT_TRUE(c.TabStop && c.Focusable);
    EXPECT_EQ(c.TextOffset, (qel::POINT{19, 0}));
    EXPECT_EQ(c.BoxSize, 16);
    EXPECT_EQ(c.BoxGap, 3);
    for (COMPONENT* x : {static_cast<COMPONENT*>(&b), static_cast<COMPONENT*>(&l),
                         static_cast<COMPONENT*>(&c), static_cast<COMPONENT*>(&p)})
        EXPECT_NE(x->pText, nullptr) << x->ClassName();
}

TEST_F(QelControls, GroupButtonsCheckOneAtATime) {
    COMPONENT parent(nullptr, nullptr);
    BUTTON a(nullptr, &parent), b(nullptr, &parent), c(nullptr, &parent);
    BUTTON other(nullptr, &parent);  // another group
    LABEL label(nullptr, &parent);
    a.Group = b.Group = c.Group = 1;
    other.Group = 2;
    other.Checked = true;
    a.Checked = c.Checked = true;  // more than one checked: the click still leaves one

    qel::SendMessage(&b, qel::MSG_CLICK);
    EXPECT_FALSE(a.Checked);
    EXPECT_TRUE(b.Checked);
    EXPECT_FALSE(c.Checked);
    EXPECT_TRUE(other.Checked);

    qel::SendMessage(&b, qel::MSG_CLICK);  // again: stays checked
    EXPECT_TRUE(b.Checked);

    b.AllowUncheck = true;
    qel::SendMessage(&b, qel::MSG_CLICK);
    EXPECT_FALSE(b.Checked);
    EXPECT_FALSE(a.Checked);

    // Disabled: the handler still runs, only the event slot is gated.
    LISTENER l;
    c.BindEvent(qel::EV_CLICK, &l, "Pick");
    c.SetEnabled(false);
    qel::SendMessage(&c, qel::MSG_CLICK);
    EXPECT_TRUE(c.Checked);
    EXPECT_TRUE(l.heard.empty());
}

TEST_F(QelControls, PushButtonReportsTheClickThroughSlotZero) {
    BUTTON b(nullptr, nullptr);
    LISTENER l;
    b.BindEvent(qel::EV_CLICK, &l, "OkClick");
    b.BindEvent(qel::EV_BUTTON_DOWN, &l, "OkDown");
    qel::SendMessage(&b, qel::MSG_LEFT_DOWN);
    qel::SendMessage(&b, qel::MSG_CLICK);
    EXPECT_FALSE(b.Checked);  // group 0 never toggles
    EXPECT_EQ(l.heard, (std::vector<std::string>{"OkDown", "OkClick"}));
    b.SetEnabled(false);
    qel::SendMessage(&b, qel::MSG_CLICK);
    EXPECT_EQ(l.heard.size(), 2u);
}

TEST_F(QelControls, SpaceClicksTheButtonEvenWhenDisabled) {
    COMPONENT parent(nullptr, nullptr);
    BUTTON b(nullptr, &parent);
    b.Group = 4;
    LISTENER l;
    b.BindEvent(qel::EV_CLICK, &l, "Click");
    b.SetEnabled(false);

    Key(plat::vk::kReturn);  // another key: nothing
    qel::SendMessage(&b, qel::MSG_KEY_DOWN);
    EXPECT_TRUE(l.heard.empty());
    EXPECT_FALSE(b.Checked);

    Key(plat::vk::kSpace);
    qel::SendMessage(&b, qel::MSG_KEY_DOWN);
    EXPECT_TRUE(b.Checked);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"Click"}));

    b.SpaceClicks = false;
    Key(plat::vk::kSpace);
    qel::SendMessage(&b, qel::MSG_KEY_DOWN);
    EXPECT_EQ(l.heard.size(), 1u);
}

// Deletes the sender when it hears the click.
class DELETER : public COMPONENT {
public:
    DELETER() : COMPONENT(nullptr, nullptr) {}
    void OnEvent(qel::EVENT&, COMPONENT* sender) override {
        delete sender;
        ++count;
    }
    int count = 0;
};

TEST_F(QelControls, ListenerMayDeleteTheButtonItHears) {
    DELETER d;
    auto* b = new BUTTON(nullptr, nullptr);
    b->BindEvent(qel::EV_CLICK, &d, "Close");
    Key(plat::vk::kSpace);
    qel::SendMessage(b, qel::MSG_KEY_DOWN);  // b is gone afterwards; nothing touches it
    EXPECT_EQ(d.count, 1);
}

TEST_F(QelControls, CheckBoxTogglesOnLeftReleaseAndSpace) {
    CHECKBOX c(nullptr, nullptr);
    LISTENER l;
    c.ChangeEvent.Bind(&l, "Changed");

    // An up message without the left button going up (a right release): nothing.
    input.BeginFrame(++now * 16000);
    input.OnMouseButton(3, true);
    input.OnMouseButton(3, false);
    qel::SendMessage(&c, qel::MSG_RIGHT_UP);
    EXPECT_EQ(c.Checked, 0);
    EXPECT_TRUE(l.heard.empty());

    c.SetChecked(-1);  // indeterminate: a click clears it, the next one checks it
    LeftClickFrame();
    qel::SendMessage(&c, qel::MSG_LEFT_UP);
    EXPECT_EQ(c.Checked, 0);
    LeftClickFrame();
    qel::SendMessage(&c, qel::MSG_LEFT_UP);
    EXPECT_EQ(c.Checked, 1);
    EXPECT_EQ(l.heard, (std::vector<std::string>{"Changed", "Changed"}));

    // Disabled still toggles and reports, by mouse and by Space.
    c.SetEnabled(false);
    LeftClickFrame();
    qel::SendMessage(&c, qel::MSG_LEFT_UP);
    EXPECT_EQ(c.Checked, 0);
    Key(plat::vk::kSpace);
    qel::SendMessage(&c, qel::MSG_KEY_DOWN);
    EXPECT_EQ(c.Checked, 1);
    Key(plat::vk::kTab);
    qel::SendMessage(&c, qel::MSG_KEY_DOWN);
    EXPECT_EQ(c.Checked, 1);
    EXPECT_EQ(l.heard.size(), 4u);
}

TEST_F(QelControls, CheckBoxDoubleClickTogglesTwice) {
    CHECKBOX c(nullptr, nullptr);
    LeftClickFrame();
    qel::SendMessage(&c, qel::MSG_LEFT_UP);
    qel::SendMessage(&c, qel::MSG_DOUBLE_CLICK);  // no toggle of its own
    LeftClickFrame();
    qel::SendMessage(&c, qel::MSG_LEFT_UP);
    EXPECT_EQ(c.Checked, 0);
}

TEST_F(QelControls, CheckBoxAlignmentMovesTheTextClearOfTheBox) {
    struct Case {
        int32_t align;
        qel::POINT offset;
    };
    // BoxSize 10 + BoxGap 2 = 12; the offset starts at (5, 7) so that "unchanged" parts show.
    const Case cases[] = {{0, {12, 0}},  {1, {0, 12}},  {2, {-12, 0}}, {3, {12, 0}},
                          {4, {0, 7}},   {5, {-12, 0}}, {6, {12, 0}},  {7, {0, -12}},
                          {8, {-12, 0}}, {9, {5, 7}},   {-1, {5, 7}}};
    for (const Case& k : cases) {
        CHECKBOX c(nullptr, nullptr);
        c.BoxSize = 10;
        c.BoxGap = 2;
        c.TextOffset = {5, 7};
        c.SetAlignment(k.align);
        EXPECT_EQ(c.Alignment, k.align);
        EXPECT_EQ(c.TextOffset, k.offset) << "alignment " << k.align;
    }
    // Huge box sizes do not overflow.
    CHECKBOX c(nullptr, nullptr);
    c.BoxSize = INT32_MAX;
    c.BoxGap = INT32_MAX;
    c.SetAlignment(5);
    EXPECT_EQ(c.TextOffset.x, INT32_MIN);
}

TEST_F(QelControls, CheckBoxBoxPositionTable) {
    CHECKBOX c(nullptr, nullptr);
    c.Rect = {0, 0, 101, 41};
    const qel::POINT want[] = {{1, 1},   {42, 1}, {84, 1},  {1, 12},  {42, 12},
                               {84, 12}, {1, 24}, {42, 24}, {84, 24}, {0, 0}};
    for (int a = 0; a < 10; ++a) EXPECT_EQ(c.BoxPosition(a), want[a]) << "alignment " << a;
}

TEST_F(QelControls, AutoSizeWidthFollowsTheText) {
    COMPONENT root(nullptr, nullptr);
    LABEL l(nullptr, &root);
    const plat::Font& font = l.GetFont();
    if (!font.IsValid()) GTEST_SKIP() << "no font";
    l.Rect = l.DesignRect = {5, 6, 40, 20};
    l.SetText(U"OK");  // AutoSize off: the width stays
    EXPECT_EQ(l.Rect, (qel::RECT{5, 6, 40, 20}));
    EXPECT_EQ(l.pText->Text(), U"OK");
    l.AutoSize = true;  // takes effect at the next SetText only
    EXPECT_EQ(l.Rect.w, 40);
    l.SetText(U"OK");
    const int32_t tw = qel::TextWidth(U"OK", font);
    EXPECT_GT(tw, 0);
    EXPECT_EQ(l.Rect, (qel::RECT{5, 6, 2 + 2 + 2 + tw, 20}));
    EXPECT_EQ(l.DesignRect, l.Rect);

    CHECKBOX c(nullptr, &root);
    c.AutoSize = true;
    c.SetText(U"OK");
    EXPECT_EQ(c.Rect.w, 16 + 3 + 2 + 2 + 2 + tw);
    EXPECT_EQ(c.GetText(), U"OK");

    // Pads far out of range: the width is cut, never negative or wrapped.
    l.AutoSizePad = INT32_MAX;
    l.SetText(U"OK");
    EXPECT_EQ(l.Rect.w, INT32_MAX);
    l.AutoSizePad = INT32_MIN;
    l.SetText(U"OK");
    EXPECT_EQ(l.Rect.w, 0);
}

}  // namespace
