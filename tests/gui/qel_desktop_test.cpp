// Input routing of the desktop: hover and capture, the left-button state machine with clicks, double
// clicks and drag and drop, activation and focus on press, Tab order, key messages and shortcut codes,
// the input-method guard, forms closed or deleted during dispatch, and the form order.
#include "gui/qel_desktop.h"

#include <gtest/gtest.h>

#include "desktop_fixture.h"
#include "gui/qel_button.h"
#include "gui/qel_docker.h"
#include "gui/qel_popup.h"
#include "gui/qel_text.h"
#include "platform/input/vk_codes.h"

namespace {

using qel::COMPONENT;
using qel::DESKTOP;
using qel::FORM;
using qel::RECT;
using tess::test::MessageLog;
using Log = std::vector<int>;
namespace vk = plat::vk;

class QelDesktop : public tess::test::DesktopFixture {
protected:
    // A form at (100, 100, 300, 200) holding one logging component at (20, 20, 100, 40) of its
    // docker; the docker starts at (6, 26) inside the form, so the component spans (126..225, 146..185).
    MessageLog* AddLoggedForm(Log* log, FORM** formOut = nullptr) {
        // The form's top-left corner (100, 100) plus the docker offset (6, 26) plus the
        // component's (20, 20) gives its screen origin (126, 146).
        FORM* form = AddForm(RECT{100, 100, 300, 200});
        auto* c = new MessageLog(form, form->pDocker, RECT{20, 20, 100, 40}, log);
        // The form is laid out again after the component is added, so the component is placed
        // before the first mouse move.
        form->Relayout();
        if (formOut) *formOut = form;
        return c;
    }
};

// The press sets the component's pressed state and the release clears it. The log shows CLICK
// arriving before LEFT_UP. LeftState ends at LEFT_RELEASED, not LEFT_IDLE, after a single click.
TEST_F(QelDesktop, ClickReachesTheComponentUnderTheMouse) {
    Log log;
    MessageLog* c = AddLoggedForm(&log);
    MoveTo(150, 160);
    EXPECT_EQ(desk->pHover.Get(), c);
    EXPECT_TRUE(c->HasState(COMPONENT::STATE_HOVER));
    Press(150, 160);
    EXPECT_TRUE(c->HasState(COMPONENT::STATE_PRESSED));
    Release(150, 160);
    EXPECT_FALSE(c->HasState(COMPONENT::STATE_PRESSED));
    EXPECT_EQ(log, (Log{qel::MSG_MOUSE_ENTER, qel::MSG_LEFT_DOWN, qel::MSG_CLICK, qel::MSG_LEFT_UP}));
    EXPECT_EQ(desk->LeftState, DESKTOP::LEFT_RELEASED);
}

TEST_F(QelDesktop, SecondPressIsADoubleClickOnlyWhenQuickAndClose) {
    struct Case {
        int64_t waitMs;
        int dx;
        bool dbl;
    };
    // These cases bound the limits: 400 ms counts as a double click and 520 ms does not. At 100
    // ms, a 7-pixel offset counts and an 8-pixel offset does not.
    for (const Case& k : {Case{400, 5, true}, Case{520, 0, false}, Case{100, 8, false}, Case{100, 7, true}}) {
        SCOPED_TRACE(testing::Message() << k.waitMs << " ms, " << k.dx << " px");
        // Each case runs on a fresh desktop, with SetUp and TearDown called by hand around it.
        SetUp();
        Log log;
        AddLoggedForm(&log);
        Click(150, 160);
        log.clear();
        // For example, the 400 ms case advances 368 ms here, and the two 16 ms frames bring the
        // total to 400.
        clock.AdvanceMs(k.waitMs - 32);  // two frames pass in Release and Press
        Press(150 + k.dx, 160);
        Release(150 + k.dx, 160);
        if (k.dbl)
            EXPECT_EQ(log,
                      (Log{qel::MSG_CLICK, qel::MSG_DOUBLE_CLICK, qel::MSG_LEFT_DOWN, qel::MSG_LEFT_UP}));
        else
            EXPECT_EQ(log, (Log{qel::MSG_LEFT_DOWN, qel::MSG_CLICK, qel::MSG_LEFT_UP}));
        TearDown();
    }
}

TEST_F(QelDesktop, CaptureKeepsTheHoverUntilRelease) {
    Log a, b;
    FORM* form = nullptr;
    AddLoggedForm(&a, &form);
    auto* other = new MessageLog(form, form->pDocker, RECT{150, 20, 100, 40}, &b);
    form->Relayout();
    // The first component captures the mouse at the press. While the button is held, moving over
    // the other component sends that component nothing.
    Press(150, 160);
    MoveTo(300, 160);  // over the other component, button held
    EXPECT_TRUE(b.empty());
    Release(300, 160);
    // Only after the release does the next move pass the hover on: the first component hears
    // MOUSE_LEAVE and the other hears MOUSE_ENTER.
    MoveTo(301, 160);
    EXPECT_EQ(a.back(), qel::MSG_MOUSE_LEAVE);
    EXPECT_EQ(b, Log{qel::MSG_MOUSE_ENTER});
    EXPECT_EQ(desk->pHover.Get(), other);
}

TEST_F(QelDesktop, DragStartsAtThreePixelsAndDropsOnAnAcceptingTarget) {
    Log src, dst;
    FORM* form = nullptr;
    MessageLog* source = AddLoggedForm(&src, &form);
    source->DragMode = 1;
    auto* target = new MessageLog(form, form->pDocker, RECT{150, 20, 100, 40}, &dst);
    target->acceptDrop = true;
    form->Relayout();
    Press(150, 160);
    // A move of 2 pixels keeps LEFT_PRESSED, and a move of 3 pixels switches to LEFT_DRAG_START.
    // At that point the source is sent LEFT_UP, and DRAG_START only comes with the next move.
    MoveTo(152, 160);
    EXPECT_EQ(desk->LeftState, DESKTOP::LEFT_PRESSED);
    MoveTo(153, 160);
    EXPECT_EQ(desk->LeftState, DESKTOP::LEFT_DRAG_START);
    EXPECT_EQ(src.back(), qel::MSG_LEFT_UP);
    MoveTo(300, 160);
    EXPECT_EQ(src.back(), qel::MSG_DRAG_START);
    EXPECT_EQ(desk->pDragSource.Get(), source);
    EXPECT_EQ(desk->pDropTarget.Get(), target);
    Release(300, 160);
    EXPECT_EQ(src.back(), qel::MSG_DRAG_END);
    // Because acceptDrop is set, the target hears two DRAG_OVER messages and then DROP. The
    // desktop then forgets the source and returns to LEFT_IDLE.
    EXPECT_EQ(dst, (Log{qel::MSG_DRAG_OVER, qel::MSG_DRAG_OVER, qel::MSG_DROP}));
    EXPECT_EQ(desk->pDragSource.Get(), nullptr);
    EXPECT_EQ(desk->LeftState, DESKTOP::LEFT_IDLE);
}

TEST_F(QelDesktop, RightMiddleAndWheelGoToTheHover) {
    Log log;
    AddLoggedForm(&log);
    MoveTo(150, 160);
    // Button numbers follow SDL: 3 is the right button and 2 the middle one. The single wheel call
    // yields WHEEL_UP and then WHEEL_RIGHT.
    Frame([&] { input.OnMouseButton(3, true); });
    Frame([&] { input.OnMouseButton(3, false); });
    Frame([&] { input.OnMouseButton(2, true); });
    Frame([&] { input.OnMouseButton(2, false); });
    Frame([&] { input.OnWheel(-1, 1); });
    EXPECT_EQ(log, (Log{qel::MSG_MOUSE_ENTER, qel::MSG_RIGHT_DOWN, qel::MSG_RIGHT_UP, qel::MSG_MIDDLE_DOWN,
                        qel::MSG_MIDDLE_UP, qel::MSG_WHEEL_UP, qel::MSG_WHEEL_RIGHT}));
}

// A press and its release inside one frame (a touchpad tap, a tool's instant click) is a whole click on
// the component under the mouse and leaves nothing captured: the next click, elsewhere, is its own.
TEST_F(QelDesktop, AClickWithinOneFrameIsWholeAndTheNextClickGoesElsewhere) {
    struct Case {
        int sdlButton;
        Log a, b;  // what the first and the second component receive
    };
    const Log leftA{qel::MSG_MOUSE_ENTER, qel::MSG_LEFT_DOWN, qel::MSG_CLICK, qel::MSG_LEFT_UP,
                    qel::MSG_MOUSE_LEAVE};
    const Log leftB{qel::MSG_MOUSE_ENTER, qel::MSG_LEFT_DOWN, qel::MSG_CLICK, qel::MSG_LEFT_UP};
    for (const Case& k :
         {Case{1, leftA, leftB},
          Case{3, Log{qel::MSG_MOUSE_ENTER, qel::MSG_RIGHT_DOWN, qel::MSG_RIGHT_UP, qel::MSG_MOUSE_LEAVE},
               Log{qel::MSG_MOUSE_ENTER, qel::MSG_RIGHT_DOWN, qel::MSG_RIGHT_UP}},
          Case{2, Log{qel::MSG_MOUSE_ENTER, qel::MSG_MIDDLE_DOWN, qel::MSG_MIDDLE_UP, qel::MSG_MOUSE_LEAVE},
               Log{qel::MSG_MOUSE_ENTER, qel::MSG_MIDDLE_DOWN, qel::MSG_MIDDLE_UP}}}) {
        SCOPED_TRACE(testing::Message() << "button " << k.sdlButton);
        SetUp();
        Log a, b;
        FORM* form = nullptr;
        MessageLog* first = AddLoggedForm(&a, &form);
        new MessageLog(form, form->pDocker, RECT{150, 20, 100, 40}, &b);
        form->Relayout();
        // The move, the press and the release all fall within one frame.
        Frame([&] {
            input.OnMouseMove(150, 160);
            input.OnMouseButton(k.sdlButton, true);
            input.OnMouseButton(k.sdlButton, false);
        });
        // After the one-frame click nothing is captured, no button is left pressed, and the right
        // and middle states are back at 0.
        EXPECT_EQ(desk->pCapture.Get(), nullptr);
        EXPECT_FALSE(first->HasState(COMPONENT::STATE_PRESSED));
        EXPECT_FALSE(desk->LeftButtonDown());
        EXPECT_EQ(desk->RightState, 0);
        EXPECT_EQ(desk->MiddleState, 0);
        // A normal click on the other component, over three frames.
        MoveTo(300, 160);
        Frame([&] { input.OnMouseButton(k.sdlButton, true); });
        Frame([&] { input.OnMouseButton(k.sdlButton, false); });
        EXPECT_EQ(a, k.a);
        EXPECT_EQ(b, k.b);
        EXPECT_EQ(desk->pCapture.Get(), nullptr);
        TearDown();
    }
}

// Several left-button edges in one frame reach the machine one by one, in the order the state before
// and after the frame tells; a double click still counts within its time.
TEST_F(QelDesktop, LeftEdgesOfOneFrameAreTakenInTheirOrder) {
    using Frames = std::vector<std::vector<bool>>;  // per frame, the button going down (true) or up
    struct Case {
        const char* name;
        Frames frames;
        Log log;
        int32_t state;
    };
    const int kDown = qel::MSG_LEFT_DOWN, kUp = qel::MSG_LEFT_UP, kClick = qel::MSG_CLICK,
              kDouble = qel::MSG_DOUBLE_CLICK;
    // Each case gives the button edges frame by frame, the log they must produce and the final
    // LeftState. Only the case that ends down ends in LEFT_SECOND_PRESS.
    const Case cases[] = {
        {"two instant clicks", Frames{{true, false}, {true, false}},
         Log{kDown, kClick, kUp, kClick, kDouble, kDown, kUp}, DESKTOP::LEFT_IDLE},
        {"held, then up and down again", Frames{{true}, {false, true}, {false}},
         Log{kDown, kClick, kUp, kClick, kDouble, kDown, kUp}, DESKTOP::LEFT_IDLE},
        {"down, up and down in one frame", Frames{{true, false, true}},
         Log{kDown, kClick, kUp, kClick, kDouble, kDown}, DESKTOP::LEFT_SECOND_PRESS},
        {"held, then up, down and up", Frames{{true}, {false, true, false}},
         Log{kDown, kClick, kUp, kClick, kDouble, kDown, kUp}, DESKTOP::LEFT_IDLE},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SetUp();
        Log log;
        AddLoggedForm(&log);
        MoveTo(150, 160);
        log.clear();
        // The edges of each inner list are fed in order inside a single Frame.
        for (const auto& edges : k.frames)
            Frame([&] {
                for (bool down : edges) input.OnMouseButton(1, down);
            });
        EXPECT_EQ(log, k.log);
        EXPECT_EQ(desk->LeftState, k.state);
        // The mouse is captured exactly when the machine is left in LEFT_SECOND_PRESS.
        EXPECT_EQ(desk->pCapture.Get() != nullptr, k.state == DESKTOP::LEFT_SECOND_PRESS);
        TearDown();
    }
}

TEST_F(QelDesktop, PressActivatesTheFormAndFocusesAFocusableComponent) {
    Log log;
    FORM* back = nullptr;
    MessageLog* c = AddLoggedForm(&log, &back);
    c->Focusable = true;
    FORM* front = AddForm(RECT{50, 50, 200, 150});
    desk->Activate(front, false);
    EXPECT_TRUE(front->IsActive());
    // The press lands on c in the back form, outside the front form. It activates the back form
    // and, since c is focusable, focuses c.
    Press(150, 160);  // on c, outside the front form
    Release(150, 160);
    EXPECT_TRUE(back->IsActive());
    EXPECT_FALSE(front->IsActive());
    EXPECT_EQ(desk->pActiveForm.Get(), back);
    EXPECT_EQ(back->pFocused.Get(), c);
    EXPECT_TRUE(c->bFocus);
    // SortForms puts the active form first among the forms.
    desk->SortForms();
    EXPECT_EQ(desk->Children.front(), back);

    // A form of a higher layer stays in front of the active one.
    front->SetLayer(3);
    // Once the front form is on layer 3, it sorts ahead of the active form on a lower layer.
    desk->SortForms();
    EXPECT_EQ(desk->Children.front(), front);
}

TEST_F(QelDesktop, SortFormsMovesOnlyFormsAroundOtherChildren) {
    FORM* inactive = AddForm(RECT{0, 0, 200, 200});
    auto* popup = new COMPONENT(desk.get(), desk.get());
    FORM* active = AddForm(RECT{0, 0, 200, 200});
    desk->Activate(active, true);
    // Only the two forms change places. The plain component keeps index 1 between the active form,
    // now first, and the inactive one, now last.
    desk->SortForms();
    ASSERT_EQ(desk->Children.size(), 3u);
    EXPECT_EQ(desk->Children[0], active);
    EXPECT_EQ(desk->Children[1], popup);
    EXPECT_EQ(desk->Children[2], inactive);
}

TEST_F(QelDesktop, TabCyclesTheTabStopsBothWays) {
    FORM* form = AddForm(RECT{100, 100, 300, 200});
    std::vector<qel::BUTTON*> b;
    for (int i = 0; i < 3; ++i) {
        b.push_back(new qel::BUTTON(form, form->pDocker));
        b.back()->Rect = b.back()->DesignRect = RECT{10 + 60 * i, 10, 50, 20};
    }
    form->Relayout();
    desk->Activate(form, false);
    // The first Tab focuses b[0], and a Tab from b[2] wraps round to b[0].
    Tap(vk::kTab);
    EXPECT_EQ(form->pFocused.Get(), b[0]);
    Tap(vk::kTab);
    Tap(vk::kTab);
    EXPECT_EQ(form->pFocused.Get(), b[2]);
    Tap(vk::kTab);
    EXPECT_EQ(form->pFocused.Get(), b[0]);
    EXPECT_TRUE(b[0]->bFocus);
    EXPECT_FALSE(b[2]->bFocus);
    // Holding Shift, with the key down and not released, reverses the order for the taps that
    // follow: from b[0] to b[2], then to b[1].
    Key(vk::kShift, true);
    Tap(vk::kTab);
    EXPECT_EQ(form->pFocused.Get(), b[2]);
    Tap(vk::kTab);
    EXPECT_EQ(form->pFocused.Get(), b[1]);
}

// Records the shortcut codes a form is offered.
struct ShortcutForm : FORM {
    using FORM::FORM;
    bool OnShortcut(uint32_t code) override {
        // Each offered code is recorded before FORM::OnShortcut handles it.
        codes.push_back(code);
        return FORM::OnShortcut(code);
    }
    std::vector<uint32_t> codes;
};

TEST_F(QelDesktop, ShortcutCodesCarryTheModifiersButModifiersAloneOfferNone) {
    auto* form = AddForm<ShortcutForm>(RECT{100, 100, 300, 200});
    desk->Activate(form, false);
    // Pressing a modifier alone offers no code, and after Shift and Alt (LMenu) go down the list
    // still holds only the two codes checked below.
    Key(vk::kLControl, true);
    EXPECT_TRUE(form->codes.empty());
    Key('S', true);
    Key('S', false);
    Key(vk::kLControl, false);
    Key(vk::kLShift, true);
    Key(vk::kLMenu, true);
    Key(vk::kF1, true);
    // 0x53 is 'S' combined with the Ctrl bit; F1 carries both the Shift and the Alt bits.
    EXPECT_EQ(form->codes,
              (std::vector<uint32_t>{qel::kShortcutCtrl | 0x53u,
                                     qel::kShortcutShift | qel::kShortcutAlt | uint32_t(vk::kF1)}));
}

TEST_F(QelDesktop, KeysWaitForTheInputMethodAndGoToTheFocusedComponent) {
    Log log;
    FORM* form = nullptr;
    MessageLog* c = AddLoggedForm(&log, &form);
    c->Focusable = true;
    desk->Activate(form, false);
    form->SetFocus(c);
    log.clear();
    // Text input is requested one frame before the composition starts.
    Frame([&] { input.RequestTextInput(plat::InputRect{}); });
    Frame([&] {
        input.OnComposition(U"ka", 0, 2);
        input.OnVirtualKey('A', true);
    });
    // A key that goes down during a composition sets ImeGuard to 3. Each of the next three frames
    // counts it down by one, and nothing reaches the component meanwhile.
    EXPECT_EQ(desk->ImeGuard, 3);
    for (int i = 0; i < 3; ++i) Frame([&] { input.OnVirtualKey('A', false); });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(desk->ImeGuard, 0);
    // Once the guard is back at 0, 'B' reaches the focused component as KEY_DOWN followed by
    // KEY_HELD.
    Key('B', true);
    EXPECT_EQ(log, (Log{qel::MSG_KEY_DOWN, qel::MSG_KEY_HELD}));
}

// A key pressed and let go within one frame (a tool's instant key) still reaches the focused component
// as a key going down and up, and is offered as a shortcut.
TEST_F(QelDesktop, AKeyTappedWithinOneFrameIsSeen) {
    Log log;
    auto* form = AddForm<ShortcutForm>(RECT{100, 100, 300, 200});
    auto* c = new MessageLog(form, form->pDocker, RECT{20, 20, 100, 40}, &log);
    c->Focusable = true;
    form->Relayout();
    desk->Activate(form, false);
    form->SetFocus(c);
    log.clear();
    Frame([&] {
        input.OnVirtualKey('B', true);
        input.OnVirtualKey('B', false);
    });
    EXPECT_EQ(log, (Log{qel::MSG_KEY_DOWN, qel::MSG_KEY_UP}));
    // 0x42 is 'B' with no modifier bits set.
    EXPECT_EQ(form->codes, std::vector<uint32_t>{0x42u});
}

// A button whose click closes or deletes its own form.
TEST_F(QelDesktop, AListenerMayCloseOrDeleteItsOwnForm) {
    for (bool deleteDirectly : {false, true}) {
        SetUp();
        Log log;
        FORM* form = nullptr;
        MessageLog* c = AddLoggedForm(&log, &form);
        // The weak reference lets the test check the form after it has been deleted, without
        // touching freed memory.
        const COMPONENT::WEAKREF formRef(form);
        c->onMessage = [&](int type) {
            if (type != qel::MSG_CLICK) return;
            if (deleteDirectly) {
                delete form;
            } else {
                form->Close();
                form->Close();  // twice in one frame: deleted once
            }
        };
        Click(150, 160);
        // After the next frame the form is gone whichever path was taken: nothing is active and
        // ClosingForms is empty.
        MoveTo(151, 160);
        EXPECT_FALSE(formRef.Alive());
        EXPECT_EQ(desk->pActiveForm.Get(), nullptr);
        EXPECT_TRUE(desk->ClosingForms.empty());
        // With the form gone, the point now hits the desktop itself.
        Click(150, 160);  // the desktop itself now
        EXPECT_EQ(desk->pHover.Get(), desk.get());
        TearDown();
    }
}

TEST_F(QelDesktop, ClosingTheActiveFormActivatesTheNextOne) {
    FORM* a = AddForm(RECT{0, 0, 200, 200});
    FORM* b = AddForm(RECT{0, 0, 200, 200});
    desk->Activate(b, false);
    b->Close();
    // Close takes effect at the next frame, which activates the remaining form a.
    Frame();
    EXPECT_EQ(desk->pActiveForm.Get(), a);
    EXPECT_TRUE(a->IsActive());
}

TEST_F(QelDesktop, HitTestHonoursVisibilityAndTheHitOutset) {
    FORM* form = AddForm(RECT{100, 100, 300, 200});
    // With the 4-pixel outset, x 97, which is 3 pixels left of the form's edge at 100, still hits
    // the form, while x 95 misses it.
    EXPECT_EQ(desk->HitTest(desk.get(), qel::POINT{97, 150}), form);  // 4-pixel outset
    EXPECT_EQ(desk->HitTest(desk.get(), qel::POINT{95, 150}), desk.get());
    form->SetVisible(false, 0);
    EXPECT_EQ(desk->HitTest(desk.get(), qel::POINT{150, 150}), desk.get());
    // A hidden form is never hit, and a null root returns null.
    EXPECT_EQ(desk->HitTest(nullptr, qel::POINT{150, 150}), nullptr);
}

TEST_F(QelDesktop, MousePositionIsTheSceneOneDividedByTheGuiScale) {
    // Setting DpiScale alone does not divide the position, so the mouse position stays at (300,
    // 150).
    desk->DpiScale = 1.5;  // the platform already reports scene units
    MoveTo(300, 150);
    EXPECT_EQ(desk->MousePos, (qel::POINT{300, 150}));
    desk->SetScale(1.5);
    MoveTo(301, 150);
    // Once SetScale(1.5) is applied, the position is divided and truncated: 301 / 1.5 = 200.67
    // becomes 200, and 150 / 1.5 gives 100.
    EXPECT_EQ(desk->MousePos, (qel::POINT{200, 100}));
    desk->SetScale(-1);  // ignored
    EXPECT_EQ(desk->UiScale, 1.5);
}

}  // namespace
