/*
 * Gathers keyboard, mouse, gamepad and text-input events into state that game code polls each
 * frame. Scancodes, injected virtual keys and mouse buttons all feed Drive, which counts the
 * sources holding each code, so a code stays held until its last source lets go. BeginFrame clears
 * the edges, wheel and typed text, so what game code reads is what arrived since the last
 * BeginFrame. Pointer positions are kept in client coordinates and mapped to scene coordinates
 * through SetSceneMapping's scale and offset. Input() returns the state passed to SetActiveInput,
 * or the process-wide SystemInput() when none is set.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>

#include "platform/input/vk_codes.h"

namespace plat {
namespace {

// The either-side code a side-specific modifier also holds down, 0 when none.
int ParentModifier(int code) {
    // Only OnVirtualKey uses this; scancode events get all their codes from VksForScancode.
    switch (code) {
        case vk::kLShift:
        case vk::kRShift:
            return vk::kShift;
        case vk::kLControl:
        case vk::kRControl:
            return vk::kControl;
        case vk::kLMenu:
        case vk::kRMenu:
            return vk::kMenu;
        default:
            return 0;
    }
}

bool InRange(int code) {
    return code >= 0 && code < kVkCount;
}

bool IsControlChar(char32_t c) {
    // C0 controls, DEL and the C1 range 0x80..0x9F; ApplyTypedText checks its own typed codes
    // before this and drops whatever else matches.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Zero, negative, infinite or NaN scales become 1, so UpdateScene never divides by zero.
double SafeScale(double s) {
    return (std::isfinite(s) && s > 0) ? s : 1.0;
}
double SafeOffset(double o) {
    return std::isfinite(o) ? o : 0.0;
}

// Clamping before the cast keeps it in range: 3e9 gives 2147483647, -2.7 gives -2, NaN gives 0.
int32_t Trunc(double v) {
    if (!std::isfinite(v)) return 0;
    v = std::clamp(v, -2147483648.0, 2147483647.0);
    return int32_t(v);
}

// Pad returns this for an index out of range: a default, disconnected pad.
const GamepadState kNoPad{};

}  // namespace

InputState::InputState() = default;

void InputState::BeginFrame(int64_t nowMicros) {
    now_ = nowMicros;
    for (KeySlot& k : keys_) {
        k.wentDown = false;
        k.wentUp = false;
    }
    wheel_ = 0;
    wheelH_ = 0;
    typed_.clear();
    // Kept so that MouseDelta measures only this frame's movement.
    prevSceneX_ = sceneX_;
    prevSceneY_ = sceneY_;
    // Text input stays on only if RequestTextInput was called since the last BeginFrame; otherwise
    // the composition and candidates are dropped too.
    textActive_ = textRequested_;
    textRequested_ = false;
    if (!textActive_) {
        composition_.clear();
        targetStart_ = targetLength_ = 0;
        candidates_.clear();
        selectedCandidate_ = -1;
    }
}

void InputState::Reset() {
    keys_ = {};
    scancodeDown_ = {};
    injectedDown_ = {};
    mouseDown_ = {};
    clientX_ = clientY_ = 0;
    // The mapping is kept; prev is set equal to the new scene point so the next MouseDelta is
    // zero.
    UpdateScene();
    prevSceneX_ = sceneX_;
    prevSceneY_ = sceneY_;
    mouseInClient_ = false;
    wheel_ = wheelH_ = 0;
    pads_ = {};
    textActive_ = textRequested_ = false;
    textArea_ = {};
    typed_.clear();
    composition_.clear();
    targetStart_ = targetLength_ = 0;
    candidates_.clear();
    selectedCandidate_ = -1;
}

bool InputState::IsHeld(int code) const {
    return InRange(code) && keys_[code].sources > 0;
}
bool InputState::WentDown(int code) const {
    return InRange(code) && keys_[code].wentDown;
}
bool InputState::WentUp(int code) const {
    return InRange(code) && keys_[code].wentUp;
}

// Also true for a key pressed and released again since the last TakePressLatches, so a press
// shorter than the polling interval is still seen.
bool InputState::HeldForPoll(int code) const {
    return InRange(code) && (keys_[code].sources > 0 || keys_[code].latched);
}

void InputState::TakePressLatches() {
    for (KeySlot& k : keys_) k.latched = false;
}

int64_t InputState::HeldMicros(int code) const {
    if (!IsHeld(code)) return 0;
    // The max yields 0 rather than a negative time when now_ lies before downAt.
    return std::max<int64_t>(0, now_ - keys_[code].downAt);
}

// The range is clipped to 0..kVkCount-1; a reversed range or one wholly outside gives false.
bool InputState::AnyWentDown(int firstVk, int lastVk) const {
    for (int c = std::max(firstVk, 0); c <= std::min(lastVk, kVkCount - 1); ++c)
        if (keys_[c].wentDown) return true;
    return false;
}

bool InputState::AnyWentUp(int firstVk, int lastVk) const {
    for (int c = std::max(firstVk, 0); c <= std::min(lastVk, kVkCount - 1); ++c)
        if (keys_[c].wentUp) return true;
    return false;
}

bool InputState::AnyHeld(int firstVk, int lastVk) const {
    for (int c = std::max(firstVk, 0); c <= std::min(lastVk, kVkCount - 1); ++c)
        if (keys_[c].sources > 0) return true;
    return false;
}

InputPoint InputState::MousePos() const {
    return {Trunc(sceneX_), Trunc(sceneY_)};
}

// Each coordinate is truncated before subtracting, so the delta equals the difference of the two
// MousePos values; int64 keeps the subtraction from overflowing.
InputPoint InputState::MouseDelta() const {
    return {int32_t(int64_t(Trunc(sceneX_)) - Trunc(prevSceneX_)),
            int32_t(int64_t(Trunc(sceneY_)) - Trunc(prevSceneY_))};
}

InputPoint InputState::MouseClientPos() const {
    return {Trunc(clientX_), Trunc(clientY_)};
}

void InputState::SetSceneMapping(double scaleX, double scaleY, double offsetX, double offsetY) {
    scaleX_ = SafeScale(scaleX);
    scaleY_ = SafeScale(scaleY);
    offsetX_ = SafeOffset(offsetX);
    offsetY_ = SafeOffset(offsetY);
    UpdateScene();
}

// Example: client x 500, offset 100, scale 2 gives scene x 200.
void InputState::UpdateScene() {
    sceneX_ = (clientX_ - offsetX_) / scaleX_;
    sceneY_ = (clientY_ - offsetY_) / scaleY_;
}

const GamepadState& InputState::Pad(int index) const {
    if (index < 0 || index >= kMaxGamepads) return kNoPad;
    return pads_[index];
}

int InputState::ConnectedPadCount() const {
    return int(std::count_if(pads_.begin(), pads_.end(), [](const GamepadState& p) { return p.connected; }));
}

void InputState::SetPadDeadZone(float deadZone) {
    // Values are clamped to 0..0.99, so a full deflection of 1 always passes ShapeAxis.
    deadZone_ = std::isfinite(deadZone) ? std::clamp(deadZone, 0.0f, 0.99f) : kDefaultPadDeadZone;
}

// With a dead zone of 0.2: 0.15 gives 0, -1.7 gives -1, and 0.5 stays 0.5, with no rescaling.
float InputState::ShapeAxis(float value) const {
    if (!std::isfinite(value)) return 0.0f;
    value = std::clamp(value, -1.0f, 1.0f);
    return std::fabs(value) < deadZone_ ? 0.0f : value;
}

// Setting textActive_ here keeps text typed later in this same frame; textRequested_ carries it
// into the next frame only, so it must be requested every frame to stay on.
void InputState::RequestTextInput(const InputRect& area) {
    textRequested_ = true;
    textActive_ = true;
    textArea_ = area;
}

// Example: text "ab", cursor 1, typed "x" then backspace: "axb" with cursor 2, then "ab" with
// cursor 1 again.
size_t InputState::ApplyTypedText(std::u32string& text, size_t cursor, const TextInputRules& rules) const {
    cursor = std::min(cursor, text.size());
    for (char32_t c : typed_) {
        if (c == kTypedEnter || c == U'\n') {
            if (rules.allowEnter) text.insert(cursor++, 1, U'\n');
        } else if (c == kTypedTab) {
            if (rules.allowTab) text.insert(cursor++, 1, U'\t');
        } else if (c == kTypedBackspace) {
            if (rules.allowBackspace && cursor > 0) text.erase(--cursor, 1);
        } else if (c == kTypedDelete) {
            if (rules.allowDelete && cursor < text.size()) text.erase(cursor, 1);
        } else if (!IsControlChar(c)) {
            text.insert(cursor++, 1, c);
        }
    }
    return cursor;
}

// The edge flags, latch and downAt are set only by the first source and wentUp only by the last; a
// release with no sources left is ignored, so the count never goes negative.
void InputState::Drive(int code, int delta) {
    KeySlot& k = keys_[code];
    if (delta > 0) {
        if (k.sources == 0) {
            k.wentDown = true;
            k.latched = true;
            k.downAt = now_;
        }
        ++k.sources;
    } else if (k.sources > 0) {
        if (--k.sources == 0) k.wentUp = true;
    }
}

// A repeated state is dropped, so auto-repeat downs add no sources.
void InputState::OnScancode(int scancode, bool down) {
    if (scancode < 0 || scancode >= int(scancodeDown_.size())) return;
    if (scancodeDown_[scancode] == down) return;
    scancodeDown_[scancode] = down;
    for (int code : VksForScancode(scancode)) Drive(code, down ? 1 : -1);
}

void InputState::OnVirtualKey(int code, bool down) {
    // Both left and right Shift drive Shift, so Shift stays held until both are released.
    if (!InRange(code) || code == 0) return;
    if (injectedDown_[code] == down) return;
    injectedDown_[code] = down;
    Drive(code, down ? 1 : -1);
    if (int parent = ParentModifier(code)) Drive(parent, down ? 1 : -1);
}

void InputState::OnMouseButton(int sdlButton, bool down) {
    if (sdlButton < 0 || sdlButton >= int(mouseDown_.size())) return;
    if (mouseDown_[sdlButton] == down) return;
    mouseDown_[sdlButton] = down;
    // A button that VkForMouseButton maps to 0 is tracked but drives no code.
    if (int code = VkForMouseButton(sdlButton)) Drive(code, down ? 1 : -1);
}

void InputState::OnMouseMove(double clientX, double clientY) {
    if (!std::isfinite(clientX) || !std::isfinite(clientY)) return;
    clientX_ = clientX;
    clientY_ = clientY;
    UpdateScene();
}

// Accumulates across the frame until BeginFrame resets it; non-finite deltas are skipped.
void InputState::OnWheel(double vertical, double horizontal) {
    if (std::isfinite(vertical)) wheel_ += vertical;
    if (std::isfinite(horizontal)) wheelH_ += horizontal;
}

void InputState::OnTextTyped(std::u32string_view text) {
    if (!textActive_) return;
    typed_.append(text);
    // A committed text ends the composition.
    composition_.clear();
    targetStart_ = targetLength_ = 0;
}

// Example: composition of 5 characters, targetStart 7, targetLength 3 gives start 5 and length 0.
void InputState::OnComposition(std::u32string_view text, int targetStart, int targetLength) {
    if (!textActive_) {
        composition_.clear();
        targetStart_ = targetLength_ = 0;
        return;
    }
    composition_.clear();
    for (char32_t c : text)
        if (c != U'\n' && c != U'\r') composition_.push_back(c);
    // Capped at 2^30 so the size fits an int for the clamps.
    const int n = int(std::min<size_t>(composition_.size(), 1u << 30));
    targetStart_ = std::clamp(targetStart, 0, n);
    targetLength_ = std::clamp(targetLength, 0, n - targetStart_);
    if (composition_.empty()) {
        candidates_.clear();
        selectedCandidate_ = -1;
    }
}

void InputState::OnCandidates(std::vector<std::u32string> candidates, int selected) {
    candidates_ = std::move(candidates);
    // An out-of-range selection becomes -1, meaning none selected.
    selectedCandidate_ = (selected >= 0 && selected < int(candidates_.size())) ? selected : -1;
}

// Counts are clamped to the array sizes and entries past them are zeroed; axes are shaped with the
// dead zone current now, so a later SetPadDeadZone changes only later updates.
void InputState::SetPad(int index, const GamepadState& pad) {
    if (index < 0 || index >= kMaxGamepads) return;
    GamepadState& p = pads_[index];
    p.connected = pad.connected;
    p.name = pad.name;
    p.buttonCount = std::clamp(pad.buttonCount, 0, kMaxPadButtons);
    for (int b = 0; b < kMaxPadButtons; ++b) p.buttons[b] = b < p.buttonCount && pad.buttons[b];
    p.hat = pad.hat;
    p.axisCount = std::clamp(pad.axisCount, 0, kMaxPadAxes);
    for (int a = 0; a < kMaxPadAxes; ++a) p.axes[a] = a < p.axisCount ? ShapeAxis(pad.axes[a]) : 0.0f;
}

void InputState::DisconnectPad(int index) {
    if (index < 0 || index >= kMaxGamepads) return;
    pads_[index] = GamepadState{};
}

// Goes through the same handlers as real releases, so source counts fall and wentUp is set for
// each code whose last source goes.
void InputState::ReleaseAll() {
    for (int s = 0; s < int(scancodeDown_.size()); ++s)
        if (scancodeDown_[s]) OnScancode(s, false);
    for (int c = 0; c < kVkCount; ++c)
        if (injectedDown_[c]) OnVirtualKey(c, false);
    for (int b = 0; b < int(mouseDown_.size()); ++b)
        if (mouseDown_[b]) OnMouseButton(b, false);
}

namespace {
InputState* gActiveInput = nullptr;
}

InputState& SystemInput() {
    static InputState state;
    return state;
}

InputState& Input() {
    return gActiveInput ? *gActiveInput : SystemInput();
}

// Passing null returns Input() to the system state; the pointer is only stored, not owned.
void SetActiveInput(InputState* state) {
    gActiveInput = state;
}

}  // namespace plat
