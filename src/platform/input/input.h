// The input snapshot of one frame: keyboard keys and mouse buttons by Windows virtual-key code,
// the mouse, the wheels, gamepads 0..15, and text input with the input method's composition.
//
// Frame rhythm: the window's update starts a frame (BeginFrame) and then feeds the window events
// of that frame; game and GUI code read the snapshot during the frame that follows. "Went down"
// and "went up" are edges seen during the last pump; "held" is the state after it. A key tapped
// and let go within one pump reports both edges and is not held. The game's input poll runs less
// often than keys can be tapped, so every press is also latched until the poll takes the latches
// (HeldForPoll, TakePressLatches): a tap between two polls reads as held for one poll.
//
// Tests drive an InputState directly with the On*/SetPad calls (a scripted source) or feed it
// SDL events through the platform's SDL bridge; SetActiveInput routes Input() to a state of
// their own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct InputPoint {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const InputPoint&, const InputPoint&) = default;
};

struct InputRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;
    friend bool operator==(const InputRect&, const InputRect&) = default;
};

constexpr int kMaxGamepads = 16;
constexpr int kMaxPadButtons = 32;
constexpr int kMaxPadAxes = 8;
constexpr float kDefaultPadDeadZone = 0.15f;

struct PadHat {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
    friend bool operator==(const PadHat&, const PadHat&) = default;
};

// One gamepad as the game reads it. A pad known as a game controller reports 10 buttons
// (0 A, 1 B, 2 X, 3 Y, 4 L shoulder, 5 R shoulder, 6 Back/Select, 7 Start, 8 left stick,
// 9 right stick), its direction pad as the hat and 5 axes: 0 left stick x, 1 left stick y,
// 2 left trigger minus right trigger (left trigger pulled is +1), 3 right stick y, 4 right stick x.
// Any other pad reports its own buttons, first hat and axes in device order. Axes run -1..1
// (down and right positive), with values inside the dead zone read as 0.
struct GamepadState {
    bool connected = false;
    int buttonCount = 0;  // 0..kMaxPadButtons
    std::array<bool, kMaxPadButtons> buttons{};
    PadHat hat;
    int axisCount = 0;  // 0..kMaxPadAxes
    std::array<float, kMaxPadAxes> axes{};
    std::string name;
};

// What applying typed text to an edited text may do besides inserting characters.
struct TextInputRules {
    bool allowEnter = false;      // Enter inserts a line feed (U+000A)
    bool allowTab = false;        // Tab inserts U+0009
    bool allowBackspace = false;  // Backspace removes the character before the cursor
    bool allowDelete = false;     // Delete removes the character at the cursor
};

// Control characters that TypedText() carries for keys pressed while text input is on.
constexpr char32_t kTypedEnter = U'\r';
constexpr char32_t kTypedTab = U'\t';
constexpr char32_t kTypedBackspace = U'\b';
constexpr char32_t kTypedDelete = U'\x7F';

class InputState {
public:
    InputState();

    // ---- frame rhythm -------------------------------------------------------------------
    // Starts a frame at time nowMicros (the platform clock): clears the edges, the wheel and the
    // typed text, remembers the mouse position for the delta, and turns text input off unless it
    // was requested during the frame before.
    void BeginFrame(int64_t nowMicros);
    // Everything released, no pads, no text, mouse at (0, 0). The scene mapping and dead zone stay.
    void Reset();

    // ---- keys and mouse buttons by virtual-key code (out-of-range codes are never held) ----
    bool IsHeld(int vk) const;         // the key is down now
    bool WentDown(int vk) const;       // it went down during this frame's pump
    bool WentUp(int vk) const;         // it went up during this frame's pump
    int64_t HeldMicros(int vk) const;  // time since it went down, by frame times; 0 when up
    double HeldSeconds(int vk) const { return double(HeldMicros(vk)) / 1e6; }
    // Any code in [firstVk, lastVk] (clamped to 0..255) with that state.
    bool AnyWentDown(int firstVk, int lastVk) const;
    bool AnyWentUp(int firstVk, int lastVk) const;
    bool AnyHeld(int firstVk, int lastVk) const;
    // Held now, or pressed since the last TakePressLatches: what the game's once-per-step poll reads,
    // so that a key pressed and let go between two polls is seen for one poll.
    bool HeldForPoll(int vk) const;
    // Clears every press latch. The game's poll calls it after reading; frames that run no poll
    // because the game is stopped (config screen open, not running) call it too, so that a press
    // made there does not reach the game later.
    void TakePressLatches();

    // ---- mouse --------------------------------------------------------------------------
    // Position in scene coordinates (the client position through the scene mapping), truncated.
    InputPoint MousePos() const;
    double MouseX() const { return sceneX_; }
    double MouseY() const { return sceneY_; }
    // Position change since the previous frame, in scene coordinates.
    InputPoint MouseDelta() const;
    // Position in window client pixels.
    InputPoint MouseClientPos() const;
    bool MouseInClient() const { return mouseInClient_; }
    // Wheel turns of this frame: vertical negative when turned up (away from the user),
    // horizontal positive when turned right.
    double Wheel() const { return wheel_; }
    double WheelH() const { return wheelH_; }

    // How client pixels become scene coordinates: scene = (client - offset) / scale. Set by the
    // window when its size or the scene changes; identity by default. A scale that is not a
    // positive finite number is taken as 1.
    void SetSceneMapping(double scaleX, double scaleY, double offsetX, double offsetY);

    // ---- gamepads -----------------------------------------------------------------------
    // Pad by index 0..15; any other index reads as a disconnected pad.
    const GamepadState& Pad(int index) const;
    int ConnectedPadCount() const;
    float PadDeadZone() const { return deadZone_; }
    // Axis values with a magnitude below the dead zone read as 0 (clamped to 0..0.99).
    void SetPadDeadZone(float deadZone);

    // ---- text input ---------------------------------------------------------------------
    // Asks for text input (and places the input method's window at area, in client pixels) for
    // this frame and the next. An edit field calls this every frame while it has the focus;
    // once a frame passes without a request, text input is switched off.
    void RequestTextInput(const InputRect& area);
    bool TextInputActive() const { return textActive_; }
    const InputRect& TextInputArea() const { return textArea_; }
    // Characters typed this frame, in order; Enter, Tab, Backspace and Delete pressed while text
    // input is on appear as kTypedEnter, kTypedTab, kTypedBackspace and kTypedDelete.
    const std::u32string& TypedText() const { return typed_; }
    // Applies this frame's typed characters to text at cursor (clamped to its length) and returns
    // the new cursor. Control characters (below U+0020 and U+007F..U+009F) are dropped unless the
    // rules allow them; an allowed Enter is stored as U+000A.
    size_t ApplyTypedText(std::u32string& text, size_t cursor, const TextInputRules& rules) const;
    // The input method's composition in progress (empty when none), its target clause (start and
    // length in characters) and its candidate list with the highlighted index (-1 none).
    const std::u32string& Composition() const { return composition_; }
    int CompositionTargetStart() const { return targetStart_; }
    int CompositionTargetLength() const { return targetLength_; }
    const std::vector<std::u32string>& Candidates() const { return candidates_; }
    int SelectedCandidate() const { return selectedCandidate_; }

    // ---- feeding: the SDL bridge and scripted tests use these ----------------------------
    // A physical key (SDL scancode) went down or up; auto-repeats of a held key change nothing.
    void OnScancode(int scancode, bool down);
    // A virtual key set directly (scripted input). A side-specific modifier also drives its
    // either-side code (0xA0 drives 0x10); 0x10..0x12 themselves drive only their own code.
    void OnVirtualKey(int vk, bool down);
    // A mouse button by SDL number (1 left, 2 middle, 3 right, 4 and 5 side buttons).
    void OnMouseButton(int sdlButton, bool down);
    void OnMouseMove(double clientX, double clientY);
    void OnMouseEnterLeave(bool inside) { mouseInClient_ = inside; }
    // Wheel turns in the conventions of Wheel() and WheelH(); non-finite values are ignored.
    void OnWheel(double vertical, double horizontal);
    // Typed characters; ignored while text input is off.
    void OnTextTyped(std::u32string_view text);
    // The composition changed; ignored (and cleared) while text input is off.
    void OnComposition(std::u32string_view text, int targetStart, int targetLength);
    void OnCandidates(std::vector<std::u32string> candidates, int selected);
    // Replaces pad index (0..15; others are ignored). Counts, axes and buttons are clamped to the
    // array sizes and the axes to -1..1 with the dead zone applied (NaN reads as 0).
    void SetPad(int index, const GamepadState& pad);
    void DisconnectPad(int index);
    // All held keys and mouse buttons go up (window lost the focus).
    void ReleaseAll();

private:
    void Drive(int vk, int delta);
    float ShapeAxis(float value) const;
    void UpdateScene();

    struct KeySlot {
        uint16_t sources = 0;  // physical keys or injections holding it
        bool wentDown = false;
        bool wentUp = false;
        bool latched = false;  // went down since the last TakePressLatches
        int64_t downAt = 0;
    };
    std::array<KeySlot, 256> keys_{};
    std::array<bool, 512> scancodeDown_{};
    std::array<bool, 256> injectedDown_{};
    std::array<bool, 8> mouseDown_{};

    int64_t now_ = 0;
    double clientX_ = 0, clientY_ = 0;
    double sceneX_ = 0, sceneY_ = 0;
    double prevSceneX_ = 0, prevSceneY_ = 0;
    double scaleX_ = 1, scaleY_ = 1, offsetX_ = 0, offsetY_ = 0;
    bool mouseInClient_ = false;
    double wheel_ = 0, wheelH_ = 0;

    std::array<GamepadState, kMaxGamepads> pads_{};
    float deadZone_ = kDefaultPadDeadZone;

    bool textActive_ = false;
    bool textRequested_ = false;
    InputRect textArea_{};
    std::u32string typed_;
    std::u32string composition_;
    int targetStart_ = 0;
    int targetLength_ = 0;
    std::vector<std::u32string> candidates_;
    int selectedCandidate_ = -1;
};

// The snapshot that game and GUI code read: the process's own, or the one a test set.
InputState& Input();
// The process's own snapshot, which the window's event pump fills.
InputState& SystemInput();
// Routes Input() to state (nullptr: back to SystemInput()). The caller keeps state alive while
// it is active. Not thread-safe: call from the program thread.
void SetActiveInput(InputState* state);

}  // namespace plat
