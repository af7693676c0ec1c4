// Messages and events: the dispatch table of COMPONENT::Proc, events bound by name to listeners, key
// messages reaching the enclosing form, auto-repeat, popup broadcasts, and components deleted while a
// message or event is being handled.
#include "gui/qel_message.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/qel_component.h"
#include "gui/qel_event.h"
#include "support/fake_clock.h"

namespace {

using qel::COMPONENT;
using qel::EVENT;
using TextLog = std::vector<std::string>;

// Logs every handler it runs as "<name>:<Handler>".
struct Recorder : COMPONENT {
    // Every Recorder starts with a 10 x 10 rectangle at the origin, so the rectangle is never what
    // keeps it from painting; the paint test then spoils exactly one condition per variant.
    Recorder(COMPONENT* owner, COMPONENT* parent, TextLog* log, std::string name)
        : COMPONENT(owner, parent), log_(log), name_(std::move(name)) {
        Rect = DesignRect = {0, 0, 10, 10};
    }
    // All overrides write through Note into the one log that the Listener also fills, so a test
    // can check the order in which handlers and events interleave across components.
    void Note(const char* what) { log_->push_back(name_ + ":" + what); }
    void Paint() override { Note("Paint"); }
    void OnFocusIn() override { Note("FocusIn"); }
    void OnFocusOut() override { Note("FocusOut"); }
    void OnButtonDown() override { Note("ButtonDown"); }
    void OnMouseTick() override { Note("MouseTick"); }
    void OnButtonUp() override { Note("ButtonUp"); }
    void OnMouseEnter() override { Note("MouseEnter"); }
    void OnMouseLeave() override { Note("MouseLeave"); }
    void OnClick() override { Note("Click"); }
    void OnDoubleClick() override { Note("DoubleClick"); }
    void OnWheelDown() override { Note("WheelDown"); }
    void OnWheelUp() override { Note("WheelUp"); }
    void OnWheelLeft() override { Note("WheelLeft"); }
    void OnWheelRight() override { Note("WheelRight"); }
    void OnDragStart() override { Note("DragStart"); }
    void OnDragEnd() override { Note("DragEnd"); }
    void OnDragOver() override { Note("DragOver"); }
    void OnDrop() override { Note("Drop"); }
    void OnKeyDown() override { Note("KeyDown"); }
    void OnKeyUp() override { Note("KeyUp"); }
    void OnKeyExtra() override { Note("KeyExtra"); }
    void OnKeyHeld() override { Note("KeyHeld"); }
    void OnLayout() override { Note("Layout"); }
    void OnPopupOpen() override { Note("PopupOpen"); }
    void OnPopupClose() override { Note("PopupClose"); }
    TextLog* log_;
    std::string name_;
};

// A stand-in for a form: marked as one, with a window state and an active flag.
struct FakeForm : Recorder {
    // With bIsForm set, key messages from controls below stop here as the enclosing form; state
    // and active let a test change what FormWindowState and FormIsActive report.
    FakeForm(COMPONENT* owner, COMPONENT* parent, TextLog* log, std::string name)
        : Recorder(owner, parent, log, std::move(name)) {
        bIsForm = true;
    }
    int32_t FormWindowState() const override { return state; }
    bool FormIsActive() const override { return active; }
    int32_t state = 0;
    bool active = false;
};

// Logs "event <slot index> <name> from <sender name>" and can run an action on each event.
struct Listener : COMPONENT {
    explicit Listener(TextLog* log) : COMPONENT(nullptr, nullptr), log_(log) {}
    // The slot index is taken by pointer difference from the start of sender->Events, so it is
    // only meaningful when the slot belongs to that sender's array. The entry is logged before
    // action runs, so an action that deletes the sender still leaves its line in the log.
    void OnEvent(EVENT& slot, COMPONENT* sender) override {
        const auto index = &slot - sender->Events.data();
        log_->push_back("event " + std::to_string(index) + " " + slot.name);
        lastCrc = slot.crc;
        lastSender = sender;
        if (action) action(sender);
    }
    TextLog* log_;
    uint32_t lastCrc = 0;
    COMPONENT* lastSender = nullptr;
    std::function<void(COMPONENT*)> action;
};

// Binds each slot from 0 to kEventSlots - 1 under the name "S<i>", so a logged "event 11 S11"
// names slot 11 twice and a wrong mapping shows at once.
void BindAll(COMPONENT* c, COMPONENT* listener) {
    for (int i = 0; i < qel::kEventSlots; ++i) c->BindEvent(i, listener, "S" + std::to_string(i));
}

TEST(QelEvent, NamesHashToTheStandardCrc32) {
    const std::pair<const char*, uint32_t> names[] = {
        {"SystemButtonClick", 0x7AB8C809u}, {"ButtonClick", 0x82831AB2u}, {"ItemClick", 0x6CD35B67u},
        {"ClosePopup", 0xADC8FC6Cu},        {"EditFinish", 0xDBB2741Fu},  {"NamaeFinish", 0x2FD80652u},
        {"ScrollChange", 0xB50B6CAAu},      {"ArrowClick", 0x741E621Au},  {"MenuClick", 0x6CACEFD2u},
        {"ButtonEvent", 0x03DBD235u},       {"ConfigPaint", 0xDDA2082Fu}, {"123456789", 0xCBF43926u},
    };
    // Each name's hash must equal the table value; the digit string is the usual check input for
    // the CRC-32 standard, and the empty name must hash to 0.
    for (const auto& [name, crc] : names) EXPECT_EQ(qel::EventCrc(name), crc) << name;
    EXPECT_EQ(qel::EventCrc(""), 0u);
}

TEST(QelEvent, BoundSlotCallsTheListenerWithItsCrcAndSender) {
    TextLog log;
    Listener form(&log);
    COMPONENT button(&form, &form);
    button.Tag = 2;
    // BindEvent stores the hash of the name in the slot along with the listener.
    button.BindEvent(0, &form, "SystemButtonClick");
    EXPECT_EQ(button.Events[0].crc, 0x7AB8C809u);
    // A click fires slot 0, the same mapping the dispatch table gives for type 10.
    qel::SendMessage(&button, qel::MSG_CLICK);
    EXPECT_EQ(log, (TextLog{"event 0 SystemButtonClick"}));
    EXPECT_EQ(form.lastCrc, 0x7AB8C809u);
    EXPECT_EQ(form.lastSender, &button);
    EXPECT_EQ(form.lastSender->Tag, 2);

    // Unbound slots and slot numbers outside 0-25 fire nothing.
    log.clear();
    // After Unbind, the click finds no listener. FireEvent(-1), FireEvent(26) and BindEvent(26)
    // must then all be ignored, not index past the slot array.
    button.Events[0].Unbind();
    qel::SendMessage(&button, qel::MSG_CLICK);
    button.FireEvent(-1);
    button.FireEvent(26);
    button.BindEvent(26, &form, "Nowhere");
    EXPECT_TRUE(log.empty());

    // A slot written directly (listener field set inline) still fires.
    button.Events[1].listener = &form;
    button.Events[1].name = "Inline";
    qel::SendMessage(&button, qel::MSG_DOUBLE_CLICK);
    EXPECT_EQ(log, (TextLog{"event 1 Inline"}));
}

// One row per message type: the handler expected to run, the slot expected to fire, and whether
// that slot is suppressed while the component is disabled.
struct DispatchCase {
    int32_t type;
    const char* handler;  // nullptr: none runs
    int slot;             // -1: none fires
    bool onlyEnabled;
};

// Types 12, 14 and 16 all reach ButtonDown and slot 11, and their partners reach ButtonUp and slot
// 12. Wheel down fires slot 15 and wheel up slot 14. Popup messages run a handler but fire no
// slot. Types 2, 3 and 30 do nothing, and neither do the out-of-range values 0, 33 and -7.
const DispatchCase kDispatch[] = {
    {1, "Paint", 2, false},       {4, "Layout", 6, false},       {5, "FocusIn", 7, false},
    {6, "FocusOut", 8, false},    {7, "MouseEnter", 9, true},    {8, "MouseLeave", 10, true},
    {9, "MouseTick", 13, true},   {10, "Click", 0, true},        {11, "DoubleClick", 1, true},
    {12, "ButtonDown", 11, true}, {13, "ButtonUp", 12, true},    {14, "ButtonDown", 11, true},
    {15, "ButtonUp", 12, true},   {16, "ButtonDown", 11, true},  {17, "ButtonUp", 12, true},
    {18, "WheelDown", 15, true},  {19, "WheelUp", 14, true},     {20, "WheelLeft", 16, true},
    {21, "WheelRight", 17, true}, {22, "DragStart", 18, true},   {23, "DragOver", 20, true},
    {24, "Drop", 21, true},       {25, "DragEnd", 19, true},     {26, "KeyDown", 22, true},
    {27, "KeyUp", 23, true},      {28, "KeyExtra", 25, true},    {29, "KeyHeld", 24, true},
    {31, "PopupOpen", -1, false}, {32, "PopupClose", -1, false}, {2, nullptr, -1, false},
    {3, nullptr, -1, false},      {30, nullptr, -1, false},      {0, nullptr, -1, false},
    {33, nullptr, -1, false},     {-7, nullptr, -1, false},
};

// Every case gets a fresh log, listener and component, so no state leaks between rows. The
// expected order is handler first, then event. A disabled component still runs its handler and
// loses only events flagged onlyEnabled; for example, type 7 disabled gives just "c:MouseEnter",
// while type 1 disabled gives "c:Paint" and "event 2 S2".
TEST(QelMessage, DispatchTableEnabledAndDisabled) {
    for (const bool enabled : {true, false}) {
        for (const DispatchCase& tc : kDispatch) {
            TextLog log;
            Listener listener(&log);
            Recorder c(nullptr, nullptr, &log, "c");
            c.Enabled = enabled;
            BindAll(&c, &listener);
            qel::SendMessage(&c, tc.type);
            TextLog expected;
            if (tc.handler) expected.push_back(std::string("c:") + tc.handler);
            if (tc.slot >= 0 && (enabled || !tc.onlyEnabled))
                expected.push_back("event " + std::to_string(tc.slot) + " S" + std::to_string(tc.slot));
            EXPECT_EQ(log, expected) << "type " << tc.type << (enabled ? " enabled" : " disabled");
        }
    }
}

// In each variant the Paint handler still runs but the EV_PAINT slot stays silent. Variant 3 shows
// that a negative height counts as empty, just as a zero width does.
TEST(QelMessage, PaintEventOnlyForAShownVisibleNonEmptyComponent) {
    for (int variant = 0; variant < 4; ++variant) {
        TextLog log;
        Listener listener(&log);
        Recorder c(nullptr, nullptr, &log, "c");
        c.BindEvent(qel::EV_PAINT, &listener, "ConfigPaint");
        if (variant == 0) c.bShown = false;
        if (variant == 1) c.Visible = false;
        if (variant == 2) c.Rect.w = 0;
        if (variant == 3) c.Rect.h = -1;
        qel::SendMessage(&c, qel::MSG_PAINT);
        EXPECT_EQ(log, (TextLog{"c:Paint"})) << variant;
    }
}

// edit is owned by form but parented by panel. panel is not a form, so the nearest form above edit
// is form, and outer sits above that.
TEST(QelMessage, KeyMessagesAlsoReachTheEnclosingFormOnce) {
    TextLog log;
    Listener listener(&log);
    FakeForm outer(nullptr, nullptr, &log, "outer");
    FakeForm form(&outer, &outer, &log, "form");
    Recorder panel(&form, &form, &log, "panel");
    Recorder edit(&form, &panel, &log, "edit");
    edit.BindEvent(qel::EV_KEY_DOWN, &listener, "Key");

    qel::SendMessage(&edit, qel::MSG_KEY_DOWN);
    // The form's handler runs after edit's handler and before the event fires.
    EXPECT_EQ(log, (TextLog{"edit:KeyDown", "form:KeyDown", "event 22 Key"}));

    log.clear();
    edit.Enabled = false;  // the form still hears it; the event does not fire
    // Only EV_KEY_DOWN is bound, so these three messages could fire no event either way; what they
    // check is that the form is still told of each one.
    qel::SendMessage(&edit, qel::MSG_KEY_UP);
    qel::SendMessage(&edit, qel::MSG_KEY_HELD);
    qel::SendMessage(&edit, qel::MSG_KEY_EXTRA);
    EXPECT_EQ(log, (TextLog{"edit:KeyUp", "form:KeyUp", "edit:KeyHeld", "form:KeyHeld", "edit:KeyExtra",
                            "form:KeyExtra"}));

    // A form without caption (state 3) is skipped: the next form up hears it.
    log.clear();
    form.state = 3;
    qel::SendMessage(&edit, qel::MSG_KEY_DOWN);
    EXPECT_EQ(log, (TextLog{"edit:KeyDown", "outer:KeyDown"}));

    // A form's own key message goes to the form above it, not to itself twice.
    log.clear();
    form.state = 0;
    qel::SendMessage(&form, qel::MSG_KEY_DOWN);
    EXPECT_EQ(log, (TextLog{"form:KeyDown", "outer:KeyDown"}));

    // Without any form only the component's own handler runs.
    log.clear();
    qel::SendMessage(&outer, qel::MSG_KEY_DOWN);
    EXPECT_EQ(log, (TextLog{"outer:KeyDown"}));
}

// Only the listener writes to the log here, because arrow is a plain COMPONENT, so fired() counts
// button-down events alone.
TEST(QelMessage, HeldLeftButtonAutoRepeats) {
    tess::test::FakeClock clock;
    TextLog log;
    Listener listener(&log);
    COMPONENT arrow(nullptr, nullptr);
    arrow.UseClock(clock);
    arrow.AutoRepeat = true;
    arrow.BindEvent(qel::EV_BUTTON_DOWN, &listener, "ArrowClick");
    auto fired = [&] { return static_cast<int>(log.size()); };

    qel::SendMessage(&arrow, qel::MSG_LEFT_DOWN);
    EXPECT_EQ(fired(), 1);
    // The first repeat delay is 130 ms. A tick fires only once strictly more than RepeatMs has
    // passed: 130 ms fires nothing, 131 ms fires. After that first repeat the delay drops to 40
    // ms, so 40 ms fires nothing and 41 ms fires.
    EXPECT_EQ(arrow.RepeatMs, 130);
    clock.AdvanceMs(130);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 1);  // not yet: more than 130 ms is needed
    clock.AdvanceMs(1);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 2);
    EXPECT_EQ(arrow.RepeatMs, 40);
    clock.AdvanceMs(40);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 2);
    clock.AdvanceMs(1);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 3);

    // Disabled: the press itself fires nothing, but the repeats still do.
    arrow.Enabled = false;
    clock.AdvanceMs(41);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 4);

    // Releasing the left button stops RepeatTimer, so even 1000 ms later the tick fires no further
    // repeat.
    qel::SendMessage(&arrow, qel::MSG_LEFT_UP);
    EXPECT_FALSE(arrow.RepeatTimer.IsRunning());
    clock.AdvanceMs(1000);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 4);

    // Without AutoRepeat a held button repeats nothing; right presses start no timer.
    arrow.Enabled = true;
    arrow.AutoRepeat = false;
    qel::SendMessage(&arrow, qel::MSG_LEFT_DOWN);
    clock.AdvanceMs(1000);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 5);
    qel::SendMessage(&arrow, qel::MSG_LEFT_UP);
    arrow.AutoRepeat = true;
    // The right press still fires slot 11 once, which is the sixth event, but it starts no timer,
    // so the later tick adds nothing.
    qel::SendMessage(&arrow, qel::MSG_RIGHT_DOWN);
    clock.AdvanceMs(1000);
    qel::SendMessage(&arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(fired(), 6);
}

// The chain 1 to 5 nests each component under the one before it, and "side" hangs directly off
// root. The expected order visits the whole chain before side, so the broadcast is depth-first in
// pre-order, starting with the root itself.
TEST(QelMessage, PopupMessagesReachTheWholeTree) {
    TextLog log;
    Recorder root(nullptr, nullptr, &log, "0");
    COMPONENT* parent = &root;
    for (int depth = 1; depth <= 5; ++depth)
        parent = new Recorder(&root, parent, &log, std::to_string(depth));
    new Recorder(&root, &root, &log, "side");
    qel::SendMessage(&root, qel::MSG_POPUP_OPEN);
    EXPECT_EQ(log, (TextLog{"0:PopupOpen", "1:PopupOpen", "2:PopupOpen", "3:PopupOpen", "4:PopupOpen",
                            "5:PopupOpen", "side:PopupOpen"}));
    log.clear();
    qel::SendMessage(&root, qel::MSG_POPUP_CLOSE);
    EXPECT_EQ(log.size(), 7u);
    EXPECT_EQ(log.back(), "side:PopupClose");
}

// ---- Deletion while a message or an event is being handled ----

TEST(QelDispatchSafety, ListenerDeletesTheSenderFromItsEvent) {
    // The listener's action deletes the component that fired the event. The log still shows the
    // handler and the event, which ran before the delete. The empty Children shows that deleting a
    // child also removed it from its parent.
    TextLog log;
    Listener form(&log);
    auto* button = new Recorder(&form, &form, &log, "b");
    BindAll(button, &form);
    form.action = [](COMPONENT* sender) { delete sender; };
    const COMPONENT::WEAKREF ref(button);
    qel::SendMessage(button, qel::MSG_CLICK);
    EXPECT_FALSE(ref.Alive());
    EXPECT_TRUE(form.Children.empty());
    EXPECT_EQ(log, (TextLog{"b:Click", "event 0 S0"}));

    // The same from an auto-repeat: the tick's own handler must not run on the deleted component.
    tess::test::FakeClock clock;
    log.clear();
    auto* arrow = new Recorder(&form, &form, &log, "a");
    arrow->UseClock(clock);
    arrow->AutoRepeat = true;
    form.action = nullptr;
    BindAll(arrow, &form);
    qel::SendMessage(arrow, qel::MSG_LEFT_DOWN);
    form.action = [](COMPONENT* sender) { delete sender; };
    clock.AdvanceMs(200);
    qel::SendMessage(arrow, qel::MSG_MOUSE_TICK);
    EXPECT_EQ(log, (TextLog{"a:ButtonDown", "event 11 S11", "a:ButtonDown", "event 11 S11"}));
}

// OnClick deletes the component itself. OnPopupOpen first deletes victim, which does nothing when
// victim is null, and then deletes itself.
struct SelfDeleter : Recorder {
    using Recorder::Recorder;
    void OnClick() override {
        Note("Click");
        delete this;
    }
    void OnPopupOpen() override {
        Note("PopupOpen");
        delete victim;
        delete this;
    }
    COMPONENT* victim = nullptr;
};

TEST(QelDispatchSafety, HandlerDeletesItsOwnComponent) {
    TextLog log;
    Listener listener(&log);
    COMPONENT root(nullptr, nullptr);
    auto* c = new SelfDeleter(&root, &root, &log, "c");
    BindAll(c, &listener);
    qel::SendMessage(c, qel::MSG_CLICK);
    // The Click handler deleted the component, so slot 0 never fires and root loses the child.
    EXPECT_EQ(log, (TextLog{"c:Click"}));  // no event from a deleted component
    EXPECT_TRUE(root.Children.empty());
}

// b deletes its sibling c in the middle of the broadcast. c1, whose parent is c, is never reached,
// yet d after it still is. Root keeps only a and d, which shows that Children lists components by
// parent.
TEST(QelDispatchSafety, BroadcastSurvivesChildrenDeletingSiblings) {
    TextLog log;
    Recorder root(nullptr, nullptr, &log, "root");
    new Recorder(&root, &root, &log, "a");
    auto* b = new SelfDeleter(&root, &root, &log, "b");
    auto* c = new Recorder(&root, &root, &log, "c");
    new Recorder(&root, c, &log, "c1");
    new Recorder(&root, &root, &log, "d");
    b->victim = c;
    qel::SendMessage(&root, qel::MSG_POPUP_OPEN);
    EXPECT_EQ(log, (TextLog{"root:PopupOpen", "a:PopupOpen", "b:PopupOpen", "d:PopupOpen"}));
    EXPECT_EQ(root.Children.size(), 2u);
}

struct FormThatCloses : FakeForm {
    using FakeForm::FakeForm;
    void OnKeyDown() override {
        Note("KeyDown");
        delete this;  // takes its owned controls along
    }
};

// edit's handler runs first, then the form's handler deletes the form and edit with it. The bound
// slot 22 then never fires on the deleted edit.
TEST(QelDispatchSafety, FormDeletedByItsKeyHandlerEndsTheMessage) {
    TextLog log;
    Listener listener(&log);
    auto* form = new FormThatCloses(nullptr, nullptr, &log, "form");
    auto* edit = new Recorder(form, form, &log, "edit");
    BindAll(edit, &listener);
    const COMPONENT::WEAKREF ref(edit);
    qel::SendMessage(edit, qel::MSG_KEY_DOWN);
    EXPECT_FALSE(ref.Alive());
    EXPECT_EQ(log, (TextLog{"edit:KeyDown", "form:KeyDown"}));
}

// The binding does not keep the listener alive. Once the listener is deleted, dispatch must find
// the slot without a listener and call nothing.
TEST(QelDispatchSafety, DeletedListenerIsNotCalled) {
    TextLog log;
    COMPONENT button(nullptr, nullptr);
    auto* listener = new Listener(&log);
    button.BindEvent(qel::EV_CLICK, listener, "ButtonClick");
    delete listener;
    qel::SendMessage(&button, qel::MSG_CLICK);  // under ASan a call would be a use after free
    EXPECT_TRUE(log.empty());
}

struct LayoutKiller : COMPONENT {
    using COMPONENT::COMPONENT;
    void OnLayout() override { delete victim; }
    COMPONENT* victim = nullptr;
};

// killer deletes its sibling victim from inside OnLayout, while root is walking its children. With
// Dock 1 and height 10 each, last must land at y 10, right below killer, and root must end with
// two children.
TEST(QelDispatchSafety, LayoutSurvivesAChildDeletingASibling) {
    COMPONENT root(nullptr, nullptr);
    root.Rect = {0, 0, 100, 100};
    auto* killer = new LayoutKiller(&root, &root);
    auto* victim = new COMPONENT(&root, &root);
    auto* last = new COMPONENT(&root, &root);
    killer->victim = victim;
    killer->Dock = last->Dock = 1;
    killer->DesignRect.h = last->DesignRect.h = 10;
    qel::RECT out;
    root.Layout(out, root.Rect);
    root.LayoutChildren();
    EXPECT_EQ(root.Children.size(), 2u);
    EXPECT_EQ(last->Rect.y, 10);
}

}  // namespace
