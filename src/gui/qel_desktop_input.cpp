// The desktop's per-frame input step: the mouse (hover, capture, popup closing, activation and focus,
// the left-button state machine with clicks, double clicks and drag and drop, the other buttons, the
// wheels) and the keys (input-method guard, Escape on a popup, Tab, key messages, shortcut codes).
//
// Any message may delete its receiver, its form or the popup: every reference kept across a message is
// weak and read again after it.
#include <algorithm>
#include <cmath>

#include "gui/qel_cursor.h"
#include "gui/qel_desktop.h"
#include "gui/qel_message.h"
#include "gui/qel_popup.h"
#include "gui/qel_text.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"

namespace qel {

namespace {

// Distance in whole pixels, computed in single precision and truncated.
int32_t Distance(POINT a, POINT b) {
    const float dx = float(int64_t(b.x) - a.x), dy = float(int64_t(b.y) - a.y);
    const float d = std::sqrt(dx * dx + dy * dy);
    return d < 2147483520.0f ? int32_t(d) : 2147483520;
}

// A scene coordinate in GUI units: divided by the GUI scale, truncated towards zero, saturated.
int32_t ToGui(double v, double scale) {
    const double g = std::trunc(v / scale);
    if (!(g == g)) return 0;
    return int32_t(std::clamp(g, -2147483648.0, 2147483647.0));
}

// Keys that only modify others: never offered as shortcuts on their own (both the either-side codes and
// the side-specific ones the platform reports with them).
bool IsModifierKey(int vk) {
    return vk == plat::vk::kShift || vk == plat::vk::kControl || vk == plat::vk::kMenu ||
           vk == plat::vk::kCommand || (vk >= plat::vk::kLShift && vk <= plat::vk::kLShift + 5);
}

// One button's edges of a frame, in the order they came. A button can go down and up again (or up and
// down) between two frames: a touchpad tap, a tool's instant click. The snapshot only has the edges and
// the state after the frame, so the order follows from the state before it (what the button machine
// believes) and after it; each edge then reaches the machine on its own, and the machine ends where the
// button is. A frame without an edge is one tick.
enum class Edge : uint8_t { Tick, Press, Release };
struct FrameEdges {
    Edge step[3] = {Edge::Tick, Edge::Tick, Edge::Tick};
    int count = 1;
};
FrameEdges EdgesOfFrame(bool wasDown, bool press, bool release, bool heldNow) {
    FrameEdges e;
    if (press && release) {
        // Down before and up after (or up and down): three edges; otherwise two.
        e.count = wasDown != heldNow ? 3 : 2;
        bool up = wasDown;
        for (int i = 0; i < e.count; ++i, up = !up) e.step[i] = up ? Edge::Release : Edge::Press;
    } else if (press) {
        e.step[0] = Edge::Press;
    } else if (release) {
        e.step[0] = Edge::Release;
    }
    return e;
}

}  // namespace

void DESKTOP::Update() {
    if (pCursor) pCursor->Kind = GLYPH_ARROW;
    const WEAKREF self(this);
    RouteMouse();
    if (!self.Alive()) return;
    RouteKeys();
    if (!self.Alive()) return;
    CloseQueuedForms();
}

void DESKTOP::SetHover(COMPONENT* target) {
    if (target == pHover.Get()) return;
    if (COMPONENT* old = pHover) {
        const WEAKREF oldRef(old);
        SendMessage(old, MSG_MOUSE_LEAVE);
        if (oldRef.Alive()) old->States.erase(STATE_HOVER);
    }
    pHover = target;
    if (COMPONENT* now = pHover) {
        now->States.insert(STATE_HOVER);
        SendMessage(now, MSG_MOUSE_ENTER);
    }
}

void DESKTOP::DismissPopupByUser() {
    if (COMPONENT* popup = pPopup) SendMessage(popup, MSG_FOCUS_OUT);
    SendMessage(this, MSG_POPUP_CLOSE);
    DismissPopup();
    pHover = nullptr;
}

void DESKTOP::RouteMouse() {
    const plat::InputState& in = plat::Input();
    const double scale = UiScale > 0.0 && std::isfinite(UiScale) ? UiScale : 1.0;
    MousePos = POINT{ToGui(in.MouseX(), scale), ToGui(in.MouseY(), scale)};
    const plat::InputPoint d = in.MouseDelta();
    MouseDelta = POINT{ToGui(d.x, scale), ToGui(d.y, scale)};

    PressedButtons.clear();
    ReleasedButtons.clear();
    HeldButtons.clear();
    WheelDirections.clear();
    constexpr struct {
        int32_t number;
        int vk;
    } kButtons[] = {{BUTTON_LEFT, plat::vk::kLButton},
                    {BUTTON_MIDDLE, plat::vk::kMButton},
                    {BUTTON_RIGHT, plat::vk::kRButton}};
    for (const auto& b : kButtons) {
        if (in.WentDown(b.vk)) PressedButtons.insert(b.number);
        if (in.WentUp(b.vk)) ReleasedButtons.insert(b.number);
        if (in.IsHeld(b.vk)) HeldButtons.insert(b.number);
    }
    if (in.Wheel() < 0) WheelDirections.insert(0);
    if (in.Wheel() > 0) WheelDirections.insert(1);
    if (in.WheelH() < 0) WheelDirections.insert(2);
    if (in.WheelH() > 0) WheelDirections.insert(3);

    const WEAKREF self(this);
    // The open popup is painted over everything, so it is hit first.
    COMPONENT* hit = nullptr;
    if (COMPONENT* popup = pPopup) hit = HitTest(popup, MousePos);
    if (!hit) hit = HitTest(this, MousePos);
    ModalForms.erase(std::remove_if(ModalForms.begin(), ModalForms.end(),
                                    [](const WEAK<FORM>& f) { return f.Get() == nullptr; }),
                     ModalForms.end());
    if (!ModalForms.empty() && !pPopup) {
        FORM* modal = ModalForms.back();
        if (!IsDescendant(modal, hit)) hit = nullptr;
    }

    COMPONENT* target = pCapture ? pCapture.Get() : (hit ? hit : this);
    SetHover(target);
    if (!self.Alive()) return;

    const bool anyPress = !PressedButtons.empty();
    if (COMPONENT* popup = pPopup; popup && anyPress) {
        // A press anywhere outside the popup closes it, also on one of its ancestors (the desktop).
        if (!IsDescendant(popup, pHover)) {
            DismissPopupByUser();
            return;
        }
    }

    if (anyPress && pHover) {
        COMPONENT* hover = pHover;
        auto* form = dynamic_cast<FORM*>(hover->FindForm(true));
        const WEAKREF hoverRef(hover);
        Activate(form, false);
        if (!self.Alive()) return;
        if (hoverRef.Alive() && form && hover->IsFocusable() && IsDescendant(form, hover) &&
            form->pFocused.Get() != hover)
            form->SetFocus(hover);
        if (!self.Alive()) return;
    }

    auto edgesOf = [&](int32_t button, bool wasDown) {
        return EdgesOfFrame(wasDown, PressedButtons.count(button) != 0, ReleasedButtons.count(button) != 0,
                            HeldButtons.count(button) != 0);
    };
    const FrameEdges left = edgesOf(BUTTON_LEFT, LeftButtonDown());
    for (int i = 0; i < left.count; ++i) {
        RunLeftButton(left.step[i] == Edge::Press, left.step[i] == Edge::Release);
        if (!self.Alive()) return;
    }

    // The right and middle buttons only go down and up, to the hover.
    constexpr struct {
        int32_t number, down, up;
        int32_t DESKTOP::*state;
    } kPlain[] = {{BUTTON_RIGHT, MSG_RIGHT_DOWN, MSG_RIGHT_UP, &DESKTOP::RightState},
                  {BUTTON_MIDDLE, MSG_MIDDLE_DOWN, MSG_MIDDLE_UP, &DESKTOP::MiddleState}};
    for (const auto& b : kPlain) {
        const FrameEdges edges = edgesOf(b.number, this->*b.state != 0);
        for (int i = 0; i < edges.count; ++i) {
            int32_t& state = this->*b.state;
            if (edges.step[i] == Edge::Press && state == 0) {
                state = 1;
                SendMessage(pHover, b.down);
            } else if (edges.step[i] == Edge::Release && state != 0) {
                state = 0;
                SendMessage(pHover, b.up);
            }
            if (!self.Alive()) return;
        }
    }

    constexpr struct {
        int32_t direction, message;
    } kWheel[] = {{0, MSG_WHEEL_UP}, {1, MSG_WHEEL_DOWN}, {2, MSG_WHEEL_LEFT}, {3, MSG_WHEEL_RIGHT}};
    for (const auto& w : kWheel) {
        if (WheelDirections.count(w.direction)) SendMessage(pHover, w.message);
        if (!self.Alive()) return;
    }

    SendMessage(pCapture ? pCapture.Get() : pHover.Get(), MSG_MOUSE_TICK);
}

void DESKTOP::DragTest() {
    COMPONENT* hover = pHover;
    if (!hover || hover->GetDragMode() != 1 || Distance(DragAnchor, MousePos) < kDragDistance) return;
    const WEAKREF hoverRef(hover);
    hover->States.erase(STATE_PRESSED);
    SendMessage(hover, MSG_LEFT_UP);
    pCapture = hoverRef.Get();
    LeftState = LEFT_DRAG_START;
}

bool DESKTOP::LeftButtonDown() const {
    return LeftState == LEFT_PRESSED || LeftState == LEFT_SECOND_PRESS || LeftState == LEFT_DRAG_START ||
           LeftState == LEFT_DRAGGING;
}

void DESKTOP::RunLeftButton(bool press, bool release) {
    const WEAKREF self(this);
    // Gains the pressed state and gets the messages, in order, while it lives.
    auto pressOn = [&](COMPONENT* c, std::initializer_list<int32_t> messages) {
        if (!c) return;
        const WEAKREF ref(c);
        c->States.insert(STATE_PRESSED);
        for (int32_t m : messages) {
            if (!ref.Alive() || !self.Alive()) return;
            SendMessage(c, m);
        }
    };
    auto dropAt = [&] {
        pDropTarget = HitTest(this, MousePos);
        if (COMPONENT* target = pDropTarget) {
            bDropAccepted = false;
            SendMessage(target, MSG_DRAG_OVER);
        }
    };

    switch (LeftState) {
        case LEFT_IDLE:
            if (!press) return;
            ClickAnchor = DragAnchor = MousePos;
            pCapture = pHover.Get();
            LeftState = LEFT_PRESSED;
            ClickTimer.Restart();
            pressOn(pCapture, {MSG_LEFT_DOWN});
            return;
        case LEFT_PRESSED:
            if (release) {
                LeftState = LEFT_RELEASED;
                if (COMPONENT* hover = pHover) {
                    const WEAKREF ref(hover);
                    SendMessage(hover, MSG_CLICK);
                    if (ref.Alive()) hover->States.erase(STATE_PRESSED);
                    if (ref.Alive() && self.Alive()) SendMessage(hover, MSG_LEFT_UP);
                }
                if (self.Alive()) pCapture = nullptr;
            } else {
                DragTest();
            }
            return;
        case LEFT_RELEASED: {
            if (!press) return;
            COMPONENT* hover = pHover;
            if (!hover) {
                pCapture = nullptr;
                return;
            }
            pCapture = hover;
            if (ClickTimer.ElapsedMillis() < kDoubleClickMs &&
                Distance(ClickAnchor, MousePos) < kDoubleClickDistance) {
                LeftState = LEFT_SECOND_PRESS;
                pressOn(hover, {MSG_CLICK, MSG_DOUBLE_CLICK, MSG_LEFT_DOWN});
            } else {
                LeftState = LEFT_PRESSED;
                ClickAnchor = DragAnchor = MousePos;
                ClickTimer.Restart();
                pressOn(hover, {MSG_LEFT_DOWN});
            }
            return;
        }
        case LEFT_SECOND_PRESS:
            if (release) {
                LeftState = LEFT_IDLE;
                if (COMPONENT* hover = pHover) {
                    const WEAKREF ref(hover);
                    hover->States.erase(STATE_PRESSED);
                    SendMessage(hover, MSG_LEFT_UP);
                }
                if (self.Alive()) pCapture = nullptr;
            } else {
                DragTest();
            }
            return;
        case LEFT_DRAG_START:
            pDragSource = pCapture.Get();
            LeftState = LEFT_DRAGGING;
            SendMessage(pDragSource, MSG_DRAG_START);
            if (!self.Alive()) return;
            [[fallthrough]];
        case LEFT_DRAGGING:
            if (release) {
                LeftState = LEFT_IDLE;
                dropAt();
                if (!self.Alive()) return;
                if (COMPONENT* target = pDropTarget; target && bDropAccepted) SendMessage(target, MSG_DROP);
                if (!self.Alive()) return;
                SendMessage(pCapture, MSG_DRAG_END);
                if (!self.Alive()) return;
                pCapture = nullptr;
                pDragSource = nullptr;
                pDropTarget = nullptr;
            } else {
                dropAt();
            }
            return;
        default:
            LeftState = LEFT_IDLE;
            return;
    }
}

void DESKTOP::RouteKeys() {
    const plat::InputState& in = plat::Input();
    const WEAKREF self(this);
    Modifiers.clear();
    if (!in.Composition().empty()) {
        ImeGuard = 3;
        return;
    }
    if (ImeGuard > 0) {
        --ImeGuard;
        return;
    }
    if (bEscapeConsumed > 0 && !in.IsHeld(plat::vk::kEscape)) bEscapeConsumed = 0;
    if (in.IsHeld(plat::vk::kShift)) Modifiers.insert(MOD_SHIFT);
    if (in.IsHeld(plat::vk::kControl)) Modifiers.insert(MOD_CONTROL);
    if (in.IsHeld(plat::vk::kMenu)) Modifiers.insert(MOD_ALT);
    if (in.IsHeld(plat::vk::kCommand)) Modifiers.insert(MOD_COMMAND);

    FORM* r = pActiveForm ? pActiveForm.Get() : pMainForm.Get();
    if (!r) return;
    const WEAKREF rRef(r);

    if (pPopup) {
        if (in.WentDown(plat::vk::kEscape)) {
            DismissPopupByUser();
            bEscapeConsumed = 1;
            return;
        }
    } else if (in.WentDown(plat::vk::kTab)) {
        std::vector<COMPONENT*> list;
        r->CollectTabOrder(list);
        if (!list.empty()) {
            COMPONENT* f = r->pFocused;
            const auto it = std::find(list.begin(), list.end(), f);
            COMPONENT* next = nullptr;
            if (!Modifiers.count(MOD_SHIFT))
                next = (it == list.end() || it + 1 == list.end()) ? list.front() : *(it + 1);
            else
                next = (it == list.end() || it == list.begin()) ? list.back() : *(it - 1);
            r->SetFocus(next);
            if (!self.Alive() || !rRef.Alive()) return;
        }
    }

    const int first = KeyGroup.First, last = KeyGroup.Last;
    auto receiver = [&]() -> COMPONENT* {
        if (!rRef.Alive()) return nullptr;
        return r->pFocused ? r->pFocused.Get() : r;
    };
    if (in.AnyWentDown(first, last)) SendMessage(receiver(), MSG_KEY_DOWN);
    if (!self.Alive()) return;
    if (in.AnyWentUp(first, last)) SendMessage(receiver(), MSG_KEY_UP);
    if (!self.Alive()) return;
    if (in.AnyHeld(first, last)) SendMessage(receiver(), MSG_KEY_HELD);
    if (!self.Alive() || !rRef.Alive()) return;

    uint32_t code = 0;
    if (Modifiers.count(MOD_SHIFT)) code |= kShortcutShift;
    if (Modifiers.count(MOD_CONTROL)) code |= kShortcutCtrl;
    if (Modifiers.count(MOD_ALT)) code |= kShortcutAlt;
    if (Modifiers.count(MOD_COMMAND)) code |= kShortcutWin;
    bInShortcut = true;
    for (int vk = std::max(first, 0); vk <= std::min(last, 255); ++vk) {
        if (!in.WentDown(vk) || IsModifierKey(vk)) continue;
        r->OnShortcut((code & 0xFFFF0000u) | uint32_t(vk));
        if (!self.Alive()) return;
        if (!rRef.Alive()) break;
    }
    bInShortcut = false;
}

}  // namespace qel
