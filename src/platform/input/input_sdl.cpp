/*
 * Turns SDL events into calls on an InputState: Feed maps keyboard, text, composition, mouse,
 * wheel, window and device events onto the state's On*, SetPad and DisconnectPad calls. Gamepads
 * live in up to kMaxGamepads owned Pad slots keyed by SDL instance id. Each axis, button or hat
 * event updates the slot's raw values, and Publish rebuilds a GamepadState from them and hands it
 * to the target. BeginFrame must precede each pump: it starts the target's frame, then brings
 * SDL's text input state and input method rectangle in line with it. A process-wide bridge wraps
 * one feeder around SystemInput(), starts the game controller subsystem once video is up, and
 * ShutdownInput closes every pad and that subsystem.
 */
#include "platform/input/input_sdl.h"

#include <algorithm>
#include <string>

#include "platform/system/clock.h"
#include "platform/system/log.h"
#include "platform/text/text_convert.h"

namespace plat {
namespace {

// Length of a fixed-size event text that may lack its terminator.
size_t BoundedLength(const char* text, size_t capacity) {
    // Stops at capacity, so a full buffer with no terminator yields capacity instead of reading
    // past the array.
    size_t n = 0;
    while (n < capacity && text[n] != 0) ++n;
    return n;
}

// Raw SDL axes run -32768..32767, so -32768 divides to slightly below -1 and the clamp caps it;
// the trigger difference stays in range too (32767 - 0 gives 1, 0 - 32767 gives -1).
float AxisValue(int raw) {
    return std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
}

// Controller buttons in the order the game numbers pad buttons (pad codes 1..10).
constexpr SDL_GameControllerButton kControllerButtons[] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
};
constexpr int kControllerButtonCount = int(std::size(kControllerButtons));
// The five axes Publish fills for a controller, indices 0..4.
constexpr int kControllerAxisCount = 5;

}  // namespace

// Raw state of one open device. OpenDevice sets either the controller handle or the joystick
// handle, and Publish picks the layout by which one is set.
struct SdlInputFeeder::Pad {
    SDL_JoystickID id = -1;
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // owned only when controller is null
    std::string name;
    // Raw values as SDL reports them.
    std::array<int, SDL_CONTROLLER_AXIS_MAX> controllerAxes{};
    std::array<bool, SDL_CONTROLLER_BUTTON_MAX> controllerButtons{};
    int axisCount = 0;
    std::array<int, kMaxPadAxes> axes{};
    int buttonCount = 0;
    std::array<bool, kMaxPadButtons> buttons{};
    Uint8 hat = SDL_HAT_CENTERED;

    ~Pad() {
        // After SDL_Quit the handles were already closed by SDL itself.
        if (!SDL_WasInit(SDL_INIT_JOYSTICK)) return;
        if (controller)
            SDL_GameControllerClose(controller);
        else if (joystick)
            SDL_JoystickClose(joystick);
    }
};

// target must outlive the feeder; every translated event and every pad change lands there.
SdlInputFeeder::SdlInputFeeder(InputState& target) : target_(target) {}

SdlInputFeeder::~SdlInputFeeder() {
    CloseAll();
}

// The target's BeginFrame runs first because it decides whether text input stays on this frame;
// SDL is then switched to match.
void SdlInputFeeder::BeginFrame(int64_t nowMicros) {
    target_.BeginFrame(nowMicros);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    const bool want = target_.TextInputActive();
    // sdlTextKnown_ forces one explicit start or stop on the first frame; after that SDL is only
    // called when the wanted state changes.
    if (!sdlTextKnown_ || want != sdlTextOn_) {
        if (want)
            SDL_StartTextInput();
        else
            SDL_StopTextInput();
        sdlTextOn_ = want;
        sdlTextKnown_ = true;
    }
    // sdlTextArea_ holds the last rectangle sent, so SDL is told again only when the area moves
    // while text input is on.
    if (want && target_.TextInputArea() != sdlTextArea_) {
        sdlTextArea_ = target_.TextInputArea();
        SDL_Rect r{sdlTextArea_.x, sdlTextArea_.y, sdlTextArea_.w, sdlTextArea_.h};
        SDL_SetTextInputRect(&r);
    }
}

// Returns -1 for an id that is not open; Close and the event cases treat that as nothing to do.
int SdlInputFeeder::SlotOfInstance(SDL_JoystickID id) const {
    for (int i = 0; i < kMaxGamepads; ++i)
        if (pads_[i] && pads_[i]->id == id) return i;
    return -1;
}

void SdlInputFeeder::OpenDevice(int deviceIndex, bool asController) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    // A negative id means the device index is invalid. An instance that already has a slot is not
    // opened a second time.
    if (id < 0 || SlotOfInstance(id) >= 0) return;
    int slot = -1;
    for (int i = 0; i < kMaxGamepads && slot < 0; ++i)
        if (!pads_[i]) slot = i;
    if (slot < 0) {
        LogLine("input: more than 16 gamepads; ignoring the new one");
        return;
    }
    // If opening fails below, the early return drops this Pad with null handles and leaves the
    // slot free.
    auto pad = std::make_unique<Pad>();
    pad->id = id;
    if (asController) {
        pad->controller = SDL_GameControllerOpen(deviceIndex);
        if (!pad->controller) return;
        if (const char* n = SDL_GameControllerName(pad->controller)) pad->name = n;
        // Reads the current values so a stick or button held at plug-in shows at once instead of
        // after its next event.
        for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
            pad->controllerAxes[a] = SDL_GameControllerGetAxis(pad->controller, SDL_GameControllerAxis(a));
        for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
            pad->controllerButtons[b] =
                SDL_GameControllerGetButton(pad->controller, SDL_GameControllerButton(b)) != 0;
    } else {
        pad->joystick = SDL_JoystickOpen(deviceIndex);
        if (!pad->joystick) return;
        if (const char* n = SDL_JoystickName(pad->joystick)) pad->name = n;
        // Counts are clamped to the array sizes, and Feed's bounds checks then ignore events for
        // axes or buttons past them.
        pad->axisCount = std::clamp(SDL_JoystickNumAxes(pad->joystick), 0, kMaxPadAxes);
        pad->buttonCount = std::clamp(SDL_JoystickNumButtons(pad->joystick), 0, kMaxPadButtons);
        for (int a = 0; a < pad->axisCount; ++a) pad->axes[a] = SDL_JoystickGetAxis(pad->joystick, a);
        for (int b = 0; b < pad->buttonCount; ++b)
            pad->buttons[b] = SDL_JoystickGetButton(pad->joystick, b) != 0;
        if (SDL_JoystickNumHats(pad->joystick) > 0) pad->hat = SDL_JoystickGetHat(pad->joystick, 0);
    }
    // Stored before Publish, which reads the slot.
    pads_[slot] = std::move(pad);
    Publish(slot);
}

void SdlInputFeeder::Close(int slot) {
    // Out-of-range or empty slots are ignored, so Close(-1) for an unknown device does nothing.
    // Resetting destroys the Pad, which closes its SDL handle.
    if (slot < 0 || slot >= kMaxGamepads || !pads_[slot]) return;
    pads_[slot].reset();
    target_.DisconnectPad(slot);
}

void SdlInputFeeder::CloseAll() {
    for (int i = 0; i < kMaxGamepads; ++i) Close(i);
}

// Precondition: the slot is occupied. A fresh state is built each time and passed through SetPad,
// so the dead zone and clamping apply to every update.
void SdlInputFeeder::Publish(int slot) {
    const Pad& p = *pads_[slot];
    GamepadState s;
    s.connected = true;
    s.name = p.name;
    if (p.controller) {
        s.buttonCount = kControllerButtonCount;
        for (int b = 0; b < kControllerButtonCount; ++b)
            s.buttons[b] = p.controllerButtons[kControllerButtons[b]];
        s.hat.up = p.controllerButtons[SDL_CONTROLLER_BUTTON_DPAD_UP];
        s.hat.down = p.controllerButtons[SDL_CONTROLLER_BUTTON_DPAD_DOWN];
        s.hat.left = p.controllerButtons[SDL_CONTROLLER_BUTTON_DPAD_LEFT];
        s.hat.right = p.controllerButtons[SDL_CONTROLLER_BUTTON_DPAD_RIGHT];
        // Trigger example: left fully pulled (32767) with right released gives +1, and both fully
        // pulled give 0.
        s.axisCount = kControllerAxisCount;
        s.axes[0] = AxisValue(p.controllerAxes[SDL_CONTROLLER_AXIS_LEFTX]);
        s.axes[1] = AxisValue(p.controllerAxes[SDL_CONTROLLER_AXIS_LEFTY]);
        // Both triggers on one axis, the left one pulling towards +1.
        s.axes[2] = AxisValue(p.controllerAxes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] -
                              p.controllerAxes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT]);
        s.axes[3] = AxisValue(p.controllerAxes[SDL_CONTROLLER_AXIS_RIGHTY]);
        s.axes[4] = AxisValue(p.controllerAxes[SDL_CONTROLLER_AXIS_RIGHTX]);
    } else {
        s.buttonCount = p.buttonCount;
        // Entries past buttonCount are never set, so they stay false.
        s.buttons = p.buttons;
        // Hat values are bit flags, so a diagonal such as SDL_HAT_RIGHTUP sets both up and right.
        s.hat.up = (p.hat & SDL_HAT_UP) != 0;
        s.hat.down = (p.hat & SDL_HAT_DOWN) != 0;
        s.hat.left = (p.hat & SDL_HAT_LEFT) != 0;
        s.hat.right = (p.hat & SDL_HAT_RIGHT) != 0;
        s.axisCount = p.axisCount;
        for (int a = 0; a < p.axisCount; ++a) s.axes[a] = AxisValue(p.axes[a]);
    }
    target_.SetPad(slot, s);
}

void SdlInputFeeder::Feed(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const bool down = e.type == SDL_KEYDOWN;
            target_.OnScancode(int(e.key.keysym.scancode), down);
            // These editing keys arrive as key events rather than text events, so they are added
            // to the typed text as control characters, but only while text input is on; the key
            // itself is still recorded above.
            if (down && target_.TextInputActive()) {
                switch (e.key.keysym.scancode) {
                    case SDL_SCANCODE_RETURN:
                    case SDL_SCANCODE_RETURN2:
                    case SDL_SCANCODE_KP_ENTER:
                        target_.OnTextTyped(std::u32string(1, kTypedEnter));
                        break;
                    case SDL_SCANCODE_TAB:
                        target_.OnTextTyped(std::u32string(1, kTypedTab));
                        break;
                    case SDL_SCANCODE_BACKSPACE:
                        target_.OnTextTyped(std::u32string(1, kTypedBackspace));
                        break;
                    case SDL_SCANCODE_DELETE:
                        target_.OnTextTyped(std::u32string(1, kTypedDelete));
                        break;
                    default:
                        break;
                }
            }
            break;
        }
        case SDL_TEXTINPUT:
            // The event text is a fixed array that may lack a terminator, hence the bounded
            // length.
            target_.OnTextTyped(
                Utf8ToUtf32(std::string_view(e.text.text, BoundedLength(e.text.text, sizeof e.text.text))));
            break;
        case SDL_TEXTEDITING: {
            std::u32string text =
                Utf8ToUtf32(std::string_view(e.edit.text, BoundedLength(e.edit.text, sizeof e.edit.text)));
            target_.OnComposition(text, e.edit.start, e.edit.length);
            break;
        }
        case SDL_TEXTEDITING_EXT:
            // A composition longer than the short event holds; the pump frees the text afterwards.
            if (e.editExt.text != nullptr)
                target_.OnComposition(Utf8ToUtf32(e.editExt.text), e.editExt.start, e.editExt.length);
            break;
        case SDL_MOUSEMOTION:
            target_.OnMouseMove(e.motion.x, e.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // The button event carries its own position, applied before the press so the press is
            // seen where it happened.
            target_.OnMouseMove(e.button.x, e.button.y);
            target_.OnMouseButton(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            break;
        case SDL_MOUSEWHEEL: {
            // SDL counts turns away from the user as positive; the game reads them as negative.
            double dy = e.wheel.preciseY;
            double dx = e.wheel.preciseX;
            // A flipped wheel reports inverted values; negating restores the physical direction.
            // Unflipped preciseY = +1 (away from the user) becomes OnWheel(-1, ...).
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                dy = -dy;
                dx = -dx;
            }
            target_.OnWheel(-dy, dx);
            break;
        }
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_ENTER) target_.OnMouseEnterLeave(true);
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) target_.OnMouseEnterLeave(false);
            // After focus is lost, key-up events go to another window, so everything is released
            // here.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) target_.ReleaseAll();
            break;
        case SDL_CONTROLLERDEVICEADDED:
            OpenDevice(e.cdevice.which, true);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Removal events carry the instance id, which SlotOfInstance maps back to the slot.
            Close(SlotOfInstance(e.cdevice.which));
            break;
        case SDL_CONTROLLERAXISMOTION: {
            const int slot = SlotOfInstance(e.caxis.which);
            // Pads opened as plain joysticks ignore controller events.
            if (slot < 0 || !pads_[slot]->controller) break;
            if (e.caxis.axis < SDL_CONTROLLER_AXIS_MAX)
                pads_[slot]->controllerAxes[e.caxis.axis] = e.caxis.value;
            Publish(slot);
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int slot = SlotOfInstance(e.cbutton.which);
            if (slot < 0 || !pads_[slot]->controller) break;
            if (e.cbutton.button < SDL_CONTROLLER_BUTTON_MAX)
                pads_[slot]->controllerButtons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
            Publish(slot);
            break;
        }
        case SDL_JOYDEVICEADDED: {
            // Game controllers arrive again as controller events and are opened there.
            const bool controllers = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
            // Without the controller subsystem every device is opened as a plain joystick.
            // Otherwise only devices SDL does not recognise as controllers are.
            if (!controllers || !SDL_IsGameController(e.jdevice.which)) OpenDevice(e.jdevice.which, false);
            break;
        }
        case SDL_JOYDEVICEREMOVED:
            Close(SlotOfInstance(e.jdevice.which));
            break;
        case SDL_JOYAXISMOTION: {
            const int slot = SlotOfInstance(e.jaxis.which);
            // A controller's underlying joystick also reports joystick events; they are skipped so
            // the pad is not updated from two layouts.
            if (slot < 0 || pads_[slot]->controller) break;
            if (e.jaxis.axis < pads_[slot]->axisCount) pads_[slot]->axes[e.jaxis.axis] = e.jaxis.value;
            Publish(slot);
            break;
        }
        case SDL_JOYBUTTONDOWN:
        case SDL_JOYBUTTONUP: {
            const int slot = SlotOfInstance(e.jbutton.which);
            if (slot < 0 || pads_[slot]->controller) break;
            if (e.jbutton.button < pads_[slot]->buttonCount)
                pads_[slot]->buttons[e.jbutton.button] = e.type == SDL_JOYBUTTONDOWN;
            Publish(slot);
            break;
        }
        case SDL_JOYHATMOTION: {
            const int slot = SlotOfInstance(e.jhat.which);
            // Only the first hat is tracked, matching what OpenDevice reads.
            if (slot < 0 || pads_[slot]->controller || e.jhat.hat != 0) break;
            pads_[slot]->hat = e.jhat.value;
            Publish(slot);
            break;
        }
        default:
            break;
    }
}

namespace {

// The feeder targets SystemInput(), not Input(), so window events keep filling the process
// snapshot while a test routes Input() elsewhere.
struct SystemBridge {
    SdlInputFeeder feeder{SystemInput()};
    bool padSubsystemTried = false;
    bool padSubsystemOpened = false;
};

SystemBridge& Bridge() {
    // Built on first use by any of the three functions below.
    static SystemBridge bridge;
    return bridge;
}

}  // namespace

void BeginInputFrame() {
    SystemBridge& b = Bridge();
    // Pads are opened once a window exists; SDL then reports the pads already plugged in as
    // added devices during the next pump.
    if (!b.padSubsystemTried && SDL_WasInit(SDL_INIT_VIDEO)) {
        b.padSubsystemTried = true;
        // Tried once per tried flag; a failure is logged and pads are never opened until
        // ShutdownInput clears the flag.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
            b.padSubsystemOpened = true;
        else
            LogLine(std::string("input: no gamepad support: ") + SDL_GetError());
    }
    b.feeder.BeginFrame(GetMicrosec());
}

void FeedInputEvent(const SDL_Event& event) {
    Bridge().feeder.Feed(event);
}

// Pads are closed while the subsystem is still up, so each Pad destructor closes its handle. The
// flags are then cleared so the next BeginInputFrame with video tries again.
void ShutdownInput() {
    SystemBridge& b = Bridge();
    b.feeder.CloseAll();
    // Only quits the subsystem this bridge itself started.
    if (b.padSubsystemOpened && SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    b.padSubsystemOpened = false;
    b.padSubsystemTried = false;
}

}  // namespace plat
