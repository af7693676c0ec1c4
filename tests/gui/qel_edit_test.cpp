// Edit fields and edit boxes through their messages: typing ends in finish or leave events, the value
// modes clamp and keep values, steps by keys and wheel, and the edit box's parts, arrangements, buttons
// and hexadecimal rewrite.
#include "gui/qel_edit.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "desktop_fixture.h"
#include "gui/gui_test_util.h"
#include "gui/qel_docker.h"
#include "gui/qel_edit_box.h"
#include "gui/qel_message.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/font.h"
#include "support/fake_clock.h"

namespace {

namespace vk = plat::vk;
using qel::COMPONENT;
using qel::EDIT;
using qel::EDITBOX;

// Records the names of the events it hears, in order.
using tess::test::LISTENER;

std::string AsciiOf(const std::u32string& s) {
    std::string out;
    for (char32_t c : s) out.push_back(c < 128 ? char(c) : '?');
    return out;
}

class EditField : public ::testing::Test {
public:
    void SetUp() override {
        // The fields are driven through Paint, so every test here is skipped when `plat::Font(11)`
        // is not valid.
        if (!plat::Font(11).IsValid()) GTEST_SKIP() << "no font";
        // The fixture's own input state is made the active one before the first frame begins;
        // every field in these tests reads keys and text from it.
        plat::SetActiveInput(&input);
        clock.AdvanceMs(1000);
        input.BeginFrame(clock.Microseconds());
    }
    // Clearing the active input here means no later test is left pointing at this fixture's input
    // member after it is destroyed.
    void TearDown() override { plat::SetActiveInput(nullptr); }

    // A field with its three events bound to `listener`, placed and ready to paint.
    void Bind(EDIT& e) {
        // On the fake clock, the field's time moves only when `Frame` advances it by 16 ms.
        e.UseClock(clock);
        e.Rect = e.DesignRect = qel::RECT{0, 0, 120, 20};
        // `LISTENER` records these names, so each test checks the exact order of change, finish
        // and leave events.
        e.FinishEvent.Bind(&listener, "EditFinish");
        e.ChangeEvent.Bind(&listener, "Change");
        e.LeaveEvent.Bind(&listener, "Leave");
    }
    // A frame whose input `feed` sets, then the field's paint (which runs the model).
    void Frame(EDIT& e, const std::function<void(plat::InputState&)>& feed) {
        clock.AdvanceMs(16);
        input.BeginFrame(clock.Microseconds());
        input.RequestTextInput({});
        if (feed) feed(input);
        e.Paint();
    }
    void Type(EDIT& e, std::u32string_view text) {
        Frame(e, [&](plat::InputState& in) { in.OnTextTyped(text); });
    }
    // `key` goes down this frame and the desktop would send the key message.
    void Key(EDIT& e, int key) {
        // The key is held during the frame so the model sees it in Paint, and only then is
        // `MSG_KEY_DOWN` sent. Releasing it afterwards keeps the key from staying down into the
        // following frames.
        Frame(e, [&](plat::InputState& in) { in.OnVirtualKey(key, true); });
        qel::SendMessage(&e, qel::MSG_KEY_DOWN);
        input.OnVirtualKey(key, false);
    }

    plat::InputState input;
    tess::test::FakeClock clock;
    LISTENER listener;
};

// "old" is fully selected, so typing "new" replaces it and hears "Change". The first Return
// finishes the edit and the second one leaves the field.
TEST_F(EditField, TypingThenEnterFinishesAndEnterAgainLeaves) {
    EDIT e(nullptr, nullptr);
    Bind(e);
    e.SetText(U"old");
    qel::SendMessage(&e, qel::MSG_FOCUS_IN);
    EXPECT_EQ(e.pModel->SelLength, 3) << "focusing selects the whole text";
    Type(e, U"new");
    EXPECT_TRUE(e.Text == U"new") << AsciiOf(e.Text);
    EXPECT_TRUE(e.bChanged);
    Key(e, vk::kReturn);
    Key(e, vk::kReturn);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Change", "EditFinish", "Leave"}));

    // Leaving the field after a change finishes; Escape leaves and forgets the change.
    listener.heard.clear();
    // Typing after "Leave" still produces "Change", so that event does not stop the field from
    // taking text. Focus out then finishes, because `bChanged` is set.
    Type(e, U"x");
    qel::SendMessage(&e, qel::MSG_FOCUS_OUT);
    EXPECT_FALSE(e.bFocused);
    qel::SendMessage(&e, qel::MSG_FOCUS_IN);
    Type(e, U"y");
    // Escape fires "Leave" without "EditFinish" and clears `bChanged`.
    Key(e, vk::kEscape);
    EXPECT_FALSE(e.bChanged);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Change", "EditFinish", "Change", "Leave"}));
}

// No `MSG_FOCUS_IN` is sent here, so the typed text never reaches the field.
TEST_F(EditField, UnfocusedFieldIgnoresTyping) {
    EDIT e(nullptr, nullptr);
    Bind(e);
    Type(e, U"abc");
    EXPECT_TRUE(e.Text.empty());
    EXPECT_TRUE(listener.heard.empty());
}

// Each case sets the range, step and start of whichever mode it names, and `act` drives the field.
// Min and max both 0 mean no range: in one case, 250 stays 250.
struct VALUE_CASE {
    const char* name;
    int32_t mode;
    double min, max, step, start;
    std::function<void(EditField&, EDIT&)> act;
    double want;
    std::u32string wantText;
};

using EditValues = EditField;

TEST_F(EditValues, IntegerAndFloatModes) {
    // Typing then Return makes the field parse and clamp the text. Unparsable or empty text keeps
    // the previous value and shows it again.
    const auto typeEnter = [](std::u32string text) {
        return [text](EditField& f, EDIT& e) {
            f.Type(e, text);
            f.Key(e, vk::kReturn);
        };
    };
    // `send(0, 0)` sends nothing, so the case checks only the text `SyncValue` wrote, for example
    // 1.5 shown as "1.50".
    const auto send = [](int msg, int times) {
        return [msg, times](EditField&, EDIT& e) {
            for (int i = 0; i < times; ++i) qel::SendMessage(&e, msg);
        };
    };
    constexpr int I = EDIT::MODE_INT, F = EDIT::MODE_FLOAT;
    // Stored as a double, the int32 maximum converts back to int32 exactly. The "steps saturate"
    // case adds a step of 1000 and expects it unchanged.
    const double kIntMax = std::numeric_limits<int32_t>::max();
    // clang-format off
    const std::vector<VALUE_CASE> cases = {
        {"250 into 0..100", I, 0, 100, 1, 50, typeEnter(U"250"), 100, U"100"},
        {"-5 into 0..100", I, 0, 100, 1, 50, typeEnter(U"-5"), 0, U"0"},
        {"no range: 250 stays", I, 0, 0, 1, 50, typeEnter(U"250"), 250, U"250"},
        {"bad text keeps the value", I, 0, 100, 1, 42, typeEnter(U"abc"), 42, U"42"},
        {"empty text keeps the value", I, 0, 100, 1, 42, typeEnter(U""), 42, U"42"},
        {"full-width digits", I, 0, 100, 1, 7, typeEnter(U"\uFF15\uFF10"), 50, U"50"},
        {"wheel up steps", I, 0, 100, 5, 50, send(qel::MSG_WHEEL_UP, 2), 60, U"60"},
        {"wheel down clamps", I, 0, 100, 5, 3, send(qel::MSG_WHEEL_DOWN, 1), 0, U"0"},
        {"up key steps", I, 0, 100, 1, 50, [](EditField& f, EDIT& e) { f.Key(e, vk::kUp); },
         51, U"51"},
        {"steps saturate", I, 0, 0, 1000, kIntMax, send(qel::MSG_WHEEL_UP, 1), kIntMax, U"2147483647"},
        {"float shows two decimals", F, 0, 0, 1, 1.5, send(0, 0), 1.5, U"1.50"},
        {"float wheel down", F, 0, 0, 1, 1.5, send(qel::MSG_WHEEL_DOWN, 1), 0.5, U"0.50"},
        {"float typed and clamped", F, 0, 2, 1, 1, typeEnter(U"2.75"), 2, U"2.00"},
        {"float typed", F, 0, 10, 1, 1, typeEnter(U"2.25"), 2.25, U"2.25"},
        {"float bad text keeps", F, 0, 10, 1, 1.25, typeEnter(U"x1"), 1.25, U"1.25"},
    };
    // clang-format on
    for (const VALUE_CASE& c : cases) {
        // The per-case traces below cover the clamping: wheel down from 3 by 5 gives -2, clamped
        // to 0. Typing 2.75 into 0..2 gives 2, shown as "2.00".
        SCOPED_TRACE(c.name);
        // Each case gets a fresh field, so no text, value or events carry over from the previous
        // case.
        EDIT e(nullptr, nullptr);
        Bind(e);
        e.ValueMode = c.mode;
        if (c.mode == I) {
            e.IntMin = int32_t(c.min);
            e.IntMax = int32_t(c.max);
            e.IntStep = int32_t(c.step);
            e.IntValue = int32_t(c.start);
        } else {
            e.FloatMin = float(c.min);
            e.FloatMax = float(c.max);
            e.FloatStep = float(c.step);
            e.FloatValue = float(c.start);
        }
        // This writes the start value into Text before any editing, which is why the expected text
        // holds even when nothing is done.
        e.SyncValue(false);
        // Focus is required before any typing; an unfocused field ignores text, as the test above
        // shows.
        qel::SendMessage(&e, qel::MSG_FOCUS_IN);
        c.act(*this, e);
        if (c.mode == I) {
            EXPECT_EQ(e.IntValue, int32_t(c.want));
        } else {
            // `EXPECT_FLOAT_EQ` allows a few ULPs, because values like 2.25 and 0.5 pass through
            // float arithmetic.
            EXPECT_FLOAT_EQ(e.FloatValue, float(c.want));
        }
        EXPECT_TRUE(e.Text == c.wantText) << AsciiOf(e.Text);
    }
}

TEST_F(EditValues, ReadOnlyRefusesSteps) {
    EDIT e(nullptr, nullptr);
    Bind(e);
    e.ValueMode = EDIT::MODE_INT;
    e.IntValue = 5;
    e.bReadOnly = true;
    e.SyncValue(false);
    // With `bReadOnly` set, the wheel step leaves the value at 5 and fires no event.
    qel::SendMessage(&e, qel::MSG_WHEEL_UP);
    EXPECT_EQ(e.IntValue, 5);
    EXPECT_TRUE(listener.heard.empty());
}

// ---- Edit box ---------------------------------------------------------------------------------------

void LayOut(COMPONENT& c, qel::RECT r) {
    // Layout's own output rectangle is discarded. `LayoutChildren` then places the parts, so
    // screen rectangles read afterwards are final.
    c.Rect = c.DesignRect = r;
    qel::RECT out;
    c.Layout(out, c.Rect);
    c.LayoutChildren();
}

qel::RECT ScreenRect(const COMPONENT& c) {
    // The rectangle combines the part's screen origin with its own size, so nested parts are
    // compared in desktop coordinates.
    const qel::POINT o = c.ScreenOrigin();
    return qel::RECT{o.x, o.y, c.Rect.w, c.Rect.h};
}

TEST_F(EditField, EditBoxPartsAndArrangements) {
    EDITBOX box(nullptr, nullptr);
    EXPECT_EQ(box.ClassName(), "EDITBOX");
    EXPECT_TRUE(box.Label->Text == U"Label");
    LayOut(box, qel::RECT{0, 0, 200, 40});
    // Label above, the field below with a 20-pixel "..." button at its right, the left button gone.
    EXPECT_EQ(ScreenRect(*box.Label).y, 0);
    EXPECT_EQ(ScreenRect(*box.Label).h, 20);
    EXPECT_EQ(box.Label->Alignment, qel::LABEL::ALIGN_BOTTOM_CENTER);
    // With the 200 by 40 box, the label takes the top 20 rows. In the bottom row, the field's 180
    // pixels plus the button's 20 fill the 200.
    EXPECT_EQ(ScreenRect(*box.Edit), (qel::RECT{0, 20, 180, 20}));
    EXPECT_EQ(ScreenRect(*box.RightButton), (qel::RECT{180, 20, 20, 20}));
    EXPECT_TRUE(box.RightButton->Text == U"...");
    EXPECT_FALSE(box.LeftButton->Visible);
    EXPECT_EQ(box.LeftButton->Rect.w, 0);

    // Arrangement 2 with the button hidden: a 100-pixel right-aligned label and a 100-pixel field.
    box.SetArrangement(EDITBOX::ARRANGE_LEFT);
    box.ShowRightButton(false);
    LayOut(box, qel::RECT{0, 0, 200, 20});
    // The label's right edge plus its right margin ends at 100, leaving the field the other 100
    // pixels of the row.
    EXPECT_EQ(box.Label->Rect.x + box.Label->Rect.w + box.Label->Margin.right, 100);
    EXPECT_EQ(box.Label->Alignment, qel::LABEL::ALIGN_RIGHT_CENTER);
    EXPECT_EQ(ScreenRect(*box.Edit), (qel::RECT{100, 0, 100, 20}));

    // An unknown arrangement is only stored.
    box.SetArrangement(9);
    EXPECT_EQ(box.GetArrangement(), 9);
    EXPECT_EQ(box.Label->Dock, COMPONENT::DOCK_LEFT);

    // Hiding the box and showing it again keeps a hidden button hidden.
    box.SetVisible(false, 0);
    EXPECT_FALSE(box.Edit->Visible);
    // Showing the box again restores the field and the inner part. The right button hidden by
    // `ShowRightButton(false)` and the left button stay hidden.
    box.SetVisible(true, 0);
    EXPECT_TRUE(box.Edit->Visible);
    EXPECT_TRUE(box.Inner->Visible);
    EXPECT_FALSE(box.RightButton->Visible);
    EXPECT_FALSE(box.LeftButton->Visible);
}

TEST_F(EditField, EditBoxPassesButtonsAndFinishOn) {
    EDITBOX box(nullptr, nullptr);
    box.LeftEvent.Bind(&listener, "Left");
    box.RightEvent.Bind(&listener, "Right");
    box.FinishEvent.Bind(&listener, "Finish");
    // The left button is hidden by default and is shown here before it is clicked. The right
    // button fires "Right" for both a click and a double click.
    box.ShowLeftButton(true);
    qel::SendMessage(box.LeftButton, qel::MSG_CLICK);
    qel::SendMessage(box.RightButton, qel::MSG_CLICK);
    qel::SendMessage(box.RightButton, qel::MSG_DOUBLE_CLICK);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Left", "Right", "Right"}));

    // Editing without a change fires nothing from the box; with a change it finishes, as hexadecimal.
    listener.heard.clear();
    box.bHex = true;
    qel::SendMessage(box.Edit, qel::MSG_FOCUS_IN);
    qel::SendMessage(box.Edit, qel::MSG_FOCUS_OUT);
    EXPECT_TRUE(listener.heard.empty());
    // Setting the text alone does not mark a change, so `bChanged` is set by hand to make focus
    // out finish.
    box.Edit->SetText(U"255");
    box.Edit->bChanged = true;
    qel::SendMessage(box.Edit, qel::MSG_FOCUS_OUT);
    // "255" is read as decimal and rewritten as "0x" followed by eight uppercase hexadecimal
    // digits.
    EXPECT_TRUE(box.Edit->Text == U"0x000000FF") << AsciiOf(box.Edit->Text);
    EXPECT_EQ(box.HexValue, 255);
    // Its own hexadecimal form reads back as hexadecimal.
    box.Edit->SetText(U"0x0000001f");
    box.Edit->bChanged = true;
    qel::SendMessage(box.Edit, qel::MSG_FOCUS_OUT);
    EXPECT_EQ(box.HexValue, 31);
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"Finish", "Finish"}));
}

TEST_F(EditField, EditBoxPartsGoWithTheBox) {
    COMPONENT owner(nullptr, nullptr);
    auto* box = new EDITBOX(&owner, &owner);
    // The box registers itself with its owner both as owned and as a child. Deleting it removes
    // both entries and destroys its parts, which the weak references taken beforehand observe.
    EXPECT_EQ(owner.Owned.size(), 1u);
    EXPECT_EQ(owner.Children.size(), 1u);
    const COMPONENT::WEAKREF edit(box->Edit), button(box->RightButton);
    delete box;
    EXPECT_TRUE(owner.Owned.empty());
    EXPECT_TRUE(owner.Children.empty());
    EXPECT_FALSE(edit.Alive());
    EXPECT_FALSE(button.Alive());
}

// ---- On a desktop ------------------------------------------------------------------------------------

class EditOnDesktop : public tess::test::DesktopFixture {
protected:
    // A frame of input routing, then the paint pass in which the fields take their input.
    void Step(const std::function<void()>& events = {}) {
        // The fixture's `Frame` routes this frame's input to components. The paint pass that
        // follows is where the fields take typed text and keys.
        Frame(events);
        desk->PaintTree(desk.get());
    }
    LISTENER listener;
};

TEST_F(EditOnDesktop, ClickTypeAndTabAway) {
    if (!plat::Font(11).IsValid()) GTEST_SKIP() << "no font";
    qel::FORM* form = AddForm(qel::RECT{100, 100, 400, 300});
    // The docker starts at (106, 126): field a spans (126..275, 146..165), b lies 40 pixels lower.
    auto* a = new EDIT(form, form->pDocker);
    a->Rect = a->DesignRect = qel::RECT{20, 20, 150, 20};
    auto* b = new EDIT(form, form->pDocker);
    b->Rect = b->DesignRect = qel::RECT{20, 60, 150, 20};
    a->FinishEvent.Bind(&listener, "EditFinish");
    b->LeaveEvent.Bind(&listener, "Leave");
    form->Relayout();
    a->SetText(U"old");

    // The move, press and release happen in separate frames. (200, 155) lies inside field a, so
    // the click focuses it.
    Step([&] { input.OnMouseMove(200, 155); });
    Step([&] { input.OnMouseButton(1, true); });
    Step([&] { input.OnMouseButton(1, false); });
    EXPECT_EQ(form->pFocused.Get(), a);
    EXPECT_TRUE(a->bFocused);
    Step([&] { input.OnTextTyped(U"new"); });
    EXPECT_TRUE(a->Text == U"new") << "focusing selected the old text, typing replaced it";

    // Tab moves focus to b. Field a leaves with a change, which is the "EditFinish" heard below.
    Step([&] { input.OnVirtualKey(plat::vk::kTab, true); });
    Step([&] { input.OnVirtualKey(plat::vk::kTab, false); });
    EXPECT_EQ(form->pFocused.Get(), b);
    EXPECT_FALSE(a->bFocused);
    // A composition in progress holds the keys back: Enter does not end b's editing.
    Step([&] { input.OnComposition(U"\u3042", 0, 1); });
    // This Return arrives during the composition, and b's "Leave" is not heard.
    Step([&] { input.OnVirtualKey(plat::vk::kReturn, true); });
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"EditFinish"}));
    // Committing the composed character types it into b, which had no text before.
    Step([&] { input.OnTextTyped(U"\u3042"); });
    EXPECT_TRUE(b->Text == U"\u3042");
}

}  // namespace
