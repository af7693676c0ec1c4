// The input snapshot fed with SDL events through the platform's SDL bridge, frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "platform/input/input.h"
#include "platform/input/input_sdl.h"
#include "platform/input/vk_codes.h"

namespace {

// One frame at 60 Hz in microseconds: 1 000 000 / 60 ≈ 16 666.7, rounded to 16 667. The hold-time
// expectations are whole multiples of this.
constexpr int64_t kFrame = 16'667;

// repeat sets SDL's key.repeat flag; the tests use it to check that auto-repeat does not count as
// a new press.
SDL_Event KeyEvent(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    return e;
}

SDL_Event ButtonEvent(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MotionEvent(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Both the precise and the integer fields are filled, so the feeder sees the same amount whichever
// pair it reads. int() truncates, so the tests pass only whole turns.
SDL_Event WheelEvent(float x, float y, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseX = x;
    e.wheel.preciseY = y;
    e.wheel.x = int(x);
    e.wheel.y = int(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event TextEvent(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // SDL_strlcpy cuts the text to the event's fixed buffer and always ends it with a terminator.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

SDL_Event EditEvent(const char* utf8, int start, int length) {
    SDL_Event e{};
    e.type = SDL_TEXTEDITING;
    SDL_strlcpy(e.edit.text, utf8, sizeof e.edit.text);
    e.edit.start = start;
    e.edit.length = length;
    return e;
}

SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = id;
    return e;
}

class InputSnapshot : public ::testing::Test {
protected:
    // The clock advances before BeginFrame, so each frame is kFrame later than the last.
    // BeginFrame clears the previous frame's edges and wheel before this frame's events are fed.
    void Frame(std::initializer_list<SDL_Event> events) {
        now += kFrame;
        feeder.BeginFrame(now);
        for (const SDL_Event& e : events) feeder.Feed(e);
    }

    plat::InputState state;
    plat::SdlInputFeeder feeder{state};
    int64_t now = 0;
};

TEST_F(InputSnapshot, PressHoldReleaseOverConsecutiveFrames) {
    const int z = 'Z';
    // Hold time counts from the frame of the press: 0 in that frame, kFrame one frame later, and 2
    // * kFrame two frames later.
    Frame({KeyEvent(SDL_SCANCODE_Z, true)});
    EXPECT_TRUE(state.WentDown(z));
    EXPECT_TRUE(state.IsHeld(z));
    EXPECT_FALSE(state.WentUp(z));
    EXPECT_EQ(state.HeldMicros(z), 0);

    // A repeated key-down keeps the key held and its hold time running, but sets no down edge.
    Frame({KeyEvent(SDL_SCANCODE_Z, true, /*repeat=*/true)});  // the system's auto-repeat
    EXPECT_FALSE(state.WentDown(z));
    EXPECT_TRUE(state.IsHeld(z));
    EXPECT_EQ(state.HeldMicros(z), kFrame);

    Frame({});
    EXPECT_EQ(state.HeldMicros(z), 2 * kFrame);
    EXPECT_NEAR(state.HeldSeconds(z), 2 * kFrame / 1e6, 1e-12);

    Frame({KeyEvent(SDL_SCANCODE_Z, false)});
    EXPECT_TRUE(state.WentUp(z));
    EXPECT_FALSE(state.IsHeld(z));
    EXPECT_FALSE(state.WentDown(z));
    // A released key reads a hold time of 0 in the frame of its release.
    EXPECT_EQ(state.HeldMicros(z), 0);

    Frame({});
    EXPECT_FALSE(state.WentUp(z));
    EXPECT_FALSE(state.AnyHeld(0, 255));
}

TEST_F(InputSnapshot, TapWithinOneFrameReportsBothEdgesButIsNotHeld) {
    // A press and a release in the same frame set both edges, but the key ends the frame not held.
    Frame({KeyEvent(SDL_SCANCODE_SPACE, true), KeyEvent(SDL_SCANCODE_SPACE, false)});
    EXPECT_TRUE(state.WentDown(plat::vk::kSpace));
    EXPECT_TRUE(state.WentUp(plat::vk::kSpace));
    EXPECT_FALSE(state.IsHeld(plat::vk::kSpace));
    EXPECT_TRUE(state.AnyWentDown(8, 253));
}

TEST_F(InputSnapshot, ShiftIsEitherSideAndSidesStaySeparate) {
    // A side-specific shift key also drives the either-side code kShift, while the other side's
    // code stays unheld.
    Frame({KeyEvent(SDL_SCANCODE_LSHIFT, true)});
    EXPECT_TRUE(state.WentDown(plat::vk::kShift));
    EXPECT_TRUE(state.IsHeld(plat::vk::kLShift));
    EXPECT_FALSE(state.IsHeld(plat::vk::kRShift));

    Frame({KeyEvent(SDL_SCANCODE_RSHIFT, true)});
    // kShift stays held while either side is held. The second side's press gives no new edge, and
    // releasing one side gives no up edge.
    EXPECT_FALSE(state.WentDown(plat::vk::kShift)) << "already held by the left key";
    EXPECT_TRUE(state.WentDown(plat::vk::kRShift));

    Frame({KeyEvent(SDL_SCANCODE_LSHIFT, false)});
    EXPECT_TRUE(state.IsHeld(plat::vk::kShift));
    EXPECT_FALSE(state.WentUp(plat::vk::kShift));
    // Trace: the left key went down in frame 1 and this is frame 3, so the hold time is 2 *
    // kFrame.
    EXPECT_EQ(state.HeldMicros(plat::vk::kShift), 2 * kFrame) << "held since the first press";

    Frame({KeyEvent(SDL_SCANCODE_RSHIFT, false)});
    EXPECT_TRUE(state.WentUp(plat::vk::kShift));
    EXPECT_FALSE(state.IsHeld(plat::vk::kShift));
}

TEST_F(InputSnapshot, MouseButtonsAreVirtualKeysOneTwoAndFour) {
    // Button events carry a position, and it updates MousePos without any motion event.
    Frame({ButtonEvent(SDL_BUTTON_LEFT, true, 10, 20), ButtonEvent(SDL_BUTTON_RIGHT, true, 10, 20),
           ButtonEvent(SDL_BUTTON_MIDDLE, true, 10, 20)});
    EXPECT_TRUE(state.WentDown(plat::vk::kLButton));
    EXPECT_TRUE(state.WentDown(plat::vk::kRButton));
    EXPECT_TRUE(state.WentDown(plat::vk::kMButton));
    EXPECT_EQ(state.MousePos(), (plat::InputPoint{10, 20}));

    // Releasing one button leaves the other two held.
    Frame({ButtonEvent(SDL_BUTTON_RIGHT, false, 12, 20)});
    EXPECT_TRUE(state.IsHeld(plat::vk::kLButton));
    EXPECT_TRUE(state.WentUp(plat::vk::kRButton));
    EXPECT_TRUE(state.IsHeld(plat::vk::kMButton));
}

TEST_F(InputSnapshot, PositionDeltaAndSceneMapping) {
    Frame({MotionEvent(100, 50)});
    Frame({MotionEvent(110, 45)});
    EXPECT_EQ(state.MousePos(), (plat::InputPoint{110, 45}));
    // The delta is the difference from the previous frame's position: (110 − 100, 45 − 50) = (10,
    // −5). A frame without motion gives (0, 0).
    EXPECT_EQ(state.MouseDelta(), (plat::InputPoint{10, -5}));
    Frame({});
    EXPECT_EQ(state.MouseDelta(), (plat::InputPoint{0, 0}));

    // A window twice the scene size with a 20-pixel bar on the left.
    state.SetSceneMapping(2.0, 2.0, 20.0, 0.0);
    // Trace: (221 − 20) / 2 = 100.5 and 101 / 2 = 50.5 give (100, 50), so the fractions are
    // dropped rather than rounded up. The client position keeps the raw window pixels.
    Frame({MotionEvent(221, 101)});
    EXPECT_EQ(state.MousePos(), (plat::InputPoint{100, 50}));
    EXPECT_EQ(state.MouseClientPos(), (plat::InputPoint{221, 101}));
    // Nonsense scales fall back to 1.
    state.SetSceneMapping(0.0, std::nan(""), 0.0, 0.0);
    // MousePos changes at once, without a new frame. Scales of 0 and NaN both act as 1, and with
    // zero offsets the scene position equals the client position.
    EXPECT_EQ(state.MousePos(), (plat::InputPoint{221, 101}));
}

TEST_F(InputSnapshot, WheelTurnedUpIsNegative) {
    // A positive SDL y, a turn up, reads as negative: the opposite sign to SDL's.
    Frame({WheelEvent(0, 1)});
    EXPECT_EQ(state.Wheel(), -1.0);
    Frame({WheelEvent(0, -1), WheelEvent(0, -1)});
    // Two -1 events in one frame are negated and summed to +2.
    EXPECT_EQ(state.Wheel(), 2.0) << "turns of one frame add up";
    Frame({WheelEvent(1, 0)});
    EXPECT_EQ(state.WheelH(), 1.0);
    EXPECT_EQ(state.Wheel(), 0.0);
    // With SDL_MOUSEWHEEL_FLIPPED the sign is inverted once more, so an SDL value of +1 reads as
    // +1.
    Frame({WheelEvent(0, 1, /*flipped=*/true)});
    EXPECT_EQ(state.Wheel(), 1.0) << "a flipped wheel reports the physical direction";
    Frame({});
    EXPECT_EQ(state.Wheel(), 0.0);
    EXPECT_EQ(state.WheelH(), 0.0);
}

TEST_F(InputSnapshot, TextInputOnlyWhileRequested) {
    // Text is collected only while text input is active. The first frame comes before any request,
    // so the text is dropped.
    Frame({TextEvent("x")});
    EXPECT_TRUE(state.TypedText().empty()) << "no edit field has the focus";

    // A request made before a frame turns text input on for that frame; the frame at 403 has no
    // request before it and turns input off.
    state.RequestTextInput({5, 6, 100, 20});
    // While text input is active, the Return and Backspace presses are added to TypedText as '\r'
    // and '\b', in order with the typed text.
    Frame({TextEvent("a"), TextEvent("\xE3\x81\x82"), KeyEvent(SDL_SCANCODE_RETURN, true),
           KeyEvent(SDL_SCANCODE_BACKSPACE, true)});
    EXPECT_TRUE(state.TextInputActive());
    EXPECT_EQ(state.TextInputArea(), (plat::InputRect{5, 6, 100, 20}));
    EXPECT_EQ(state.TypedText(), U"a\u3042\r\b");

    std::u32string text = U"xy";
    // With default options the '\r' and '\b' are dropped. "a" and the kana go in at index 1 of
    // "xy", and the cursor ends after them at 1 + 2 = 3.
    size_t cursor = state.ApplyTypedText(text, 1, {});
    EXPECT_EQ(text, U"xa\u3042y");
    EXPECT_EQ(cursor, 3u);

    text = U"xy";
    // A cursor beyond the end, 99, is clamped to the length 2. The surviving characters are
    // inserted there, and the cursor ends at 2 + 2 = 4.
    cursor = state.ApplyTypedText(text, 99, {.allowEnter = true, .allowBackspace = true});
    EXPECT_EQ(text, U"xya\u3042") << "Enter became a line feed that Backspace removed again";
    EXPECT_EQ(cursor, 4u);

    // The field keeps the focus: it asks again during the frame.
    state.RequestTextInput({5, 6, 100, 20});
    // An editing event replaces the composition text and sets its target range.
    Frame({EditEvent("\xE3\x81\x8B\xE3\x81\x8D", 1, 1)});
    EXPECT_EQ(state.Composition(), U"\u304B\u304D");
    EXPECT_EQ(state.CompositionTargetStart(), 1);
    EXPECT_EQ(state.CompositionTargetLength(), 1);

    // No request in the frame before: text input is off and the composition is gone.
    Frame({TextEvent("b")});
    EXPECT_FALSE(state.TextInputActive());
    EXPECT_TRUE(state.Composition().empty());
    EXPECT_TRUE(state.TypedText().empty());
}

TEST_F(InputSnapshot, CompositionBoundsAreClampedAndControlCharactersDropped) {
    state.RequestTextInput({});
    // Trace: "ab" has 2 characters, so start 7 is clamped to 2, and length 9 is clamped to the 0
    // characters left after that start.
    Frame({EditEvent("ab", 7, 9)});
    EXPECT_EQ(state.CompositionTargetStart(), 2);
    EXPECT_EQ(state.CompositionTargetLength(), 0);
    // OnTextTyped injects text without SDL. Under default options \x01, \x85, \x7F and the tab are
    // all dropped, leaving "qr", and the returned cursor is 0 + 2 = 2.
    state.OnTextTyped(U"\x01q\x85\x7Fr\t");
    std::u32string text;
    EXPECT_EQ(state.ApplyTypedText(text, 0, {}), 2u);
    EXPECT_EQ(text, U"qr");
}

TEST_F(InputSnapshot, LongCompositionsArriveWhole) {
    // Twenty kana are 60 bytes of UTF-8, more than the short event's 32.
    std::string kana;
    for (int i = 0; i < 20; ++i) kana += "\xE3\x81\x82";  // U+3042
    SDL_Event e{};
    e.type = SDL_TEXTEDITING_EXT;
    // editExt.text only points into kana, so the string must live until the frame has fed the
    // event.
    e.editExt.text = kana.data();
    e.editExt.start = 18;
    e.editExt.length = 5;
    state.RequestTextInput({});
    Frame({e});
    EXPECT_EQ(state.Composition(), std::u32string(20, U'\u3042'));
    EXPECT_EQ(state.CompositionTargetStart(), 18);
    // The clamping works in characters, not in UTF-8 bytes: start 18 plus length 5 exceeds 20
    // characters, so the length becomes 20 − 18 = 2.
    EXPECT_EQ(state.CompositionTargetLength(), 2);
}

TEST_F(InputSnapshot, LosingTheFocusReleasesEverything) {
    Frame({KeyEvent(SDL_SCANCODE_A, true), ButtonEvent(SDL_BUTTON_LEFT, true, 0, 0)});
    // Losing the focus releases every held key and mouse button in that frame, setting their up
    // edges.
    Frame({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
    EXPECT_TRUE(state.WentUp('A'));
    EXPECT_TRUE(state.WentUp(plat::vk::kLButton));
    EXPECT_FALSE(state.AnyHeld(0, 255));
    // The release that arrives later changes nothing.
    Frame({KeyEvent(SDL_SCANCODE_A, false)});
    // The late key-up finds the key already released and sets no second edge.
    EXPECT_FALSE(state.WentUp('A'));
}

TEST_F(InputSnapshot, OutOfRangeInputIsIgnored) {
    // A scancode beyond SDL_NUM_SCANCODES and mouse button 200 map to no key, so nothing becomes
    // held.
    Frame({KeyEvent(SDL_Scancode(SDL_NUM_SCANCODES + 10), true), ButtonEvent(200, true, 0, 0)});
    EXPECT_FALSE(state.AnyHeld(0, 255));
    // Reads with out-of-range key codes or pad slots return a released key or a disconnected pad
    // instead of failing.
    EXPECT_FALSE(state.IsHeld(-1));
    EXPECT_FALSE(state.IsHeld(256));
    EXPECT_FALSE(state.Pad(-1).connected);
    EXPECT_FALSE(state.Pad(16).connected);
    // Writes with out-of-range numbers are dropped: key 1000 and pad slot 40 change nothing.
    state.OnVirtualKey(1000, true);
    plat::GamepadState pad;
    pad.connected = true;
    state.SetPad(40, pad);
    EXPECT_EQ(state.ConnectedPadCount(), 0);
}

TEST(InputScripted, VirtualKeysDriveTheirEitherSideCode) {
    plat::InputState s;
    // InputState is driven here without a feeder: OnVirtualKey injects presses directly by
    // virtual-key code.
    s.BeginFrame(0);
    s.OnVirtualKey(plat::vk::kLControl, true);
    EXPECT_TRUE(s.IsHeld(plat::vk::kControl));
    // Each source of kControl is counted on its own. The left key and the direct injection both
    // hold it, so releasing the left key alone leaves it held.
    s.OnVirtualKey(plat::vk::kControl, true);
    s.OnVirtualKey(plat::vk::kLControl, false);
    EXPECT_TRUE(s.IsHeld(plat::vk::kControl)) << "still held by its own injection";
    s.OnVirtualKey(plat::vk::kControl, false);
    EXPECT_FALSE(s.IsHeld(plat::vk::kControl));
}

TEST(InputScripted, PadStateIsClampedWithTheDeadZone) {
    plat::InputState s;
    plat::GamepadState pad;
    pad.connected = true;
    pad.buttonCount = 99;
    pad.buttons[3] = true;
    pad.axisCount = 6;
    // Trace for the six counted axes: 0.1 is inside the dead zone and reads 0, 3.0 is clamped to
    // 1, and NaN reads 0. -0.7 and -0.2 pass unchanged, so the dead zone lies below 0.2. Entries 6
    // and 7 are past axisCount 6 and read 0.
    pad.axes = {0.1f, -0.7f, 3.0f, std::nanf(""), -0.2f, 0.0f, 0.9f, 0.9f};
    s.SetPad(2, pad);
    const plat::GamepadState& p = s.Pad(2);
    EXPECT_TRUE(p.connected);
    // A buttonCount of 99 is clamped to kMaxPadButtons.
    EXPECT_EQ(p.buttonCount, plat::kMaxPadButtons);
    EXPECT_TRUE(p.buttons[3]);
    EXPECT_EQ(p.axes[0], 0.0f) << "inside the dead zone";
    EXPECT_FLOAT_EQ(p.axes[1], -0.7f);
    EXPECT_EQ(p.axes[2], 1.0f);
    EXPECT_EQ(p.axes[3], 0.0f) << "NaN reads as centred";
    EXPECT_FLOAT_EQ(p.axes[4], -0.2f);
    EXPECT_EQ(p.axes[6], 0.0f) << "beyond the axis count";
    EXPECT_EQ(s.ConnectedPadCount(), 1);
    s.DisconnectPad(2);
    EXPECT_FALSE(s.Pad(2).connected);
}

TEST(InputScripted, ActiveInputCanBeRedirected) {
    plat::InputState mine;
    mine.OnVirtualKey('Q', true);
    // SetActiveInput sends plat::Input() to the given state. Passing nullptr restores SystemInput,
    // and the test does that before ending so later code reads the system state again.
    plat::SetActiveInput(&mine);
    EXPECT_TRUE(plat::Input().IsHeld('Q'));
    plat::SetActiveInput(nullptr);
    EXPECT_EQ(&plat::Input(), &plat::SystemInput());
}

}  // namespace
