// Internal to the platform layer: the bridge between SDL's event pump and the input snapshot.
// Only files under src/platform/ (and the platform's own tests) include this header.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <memory>

#include "platform/input/input.h"

namespace plat {

// Starts a new input frame of SystemInput(): the previous frame's edges, wheel, mouse delta and
// typed text are cleared, held durations advance, text input is switched on or off in SDL as
// requested, and the gamepad subsystem is opened on first use. Call once per frame, before
// pumping events.
void BeginInputFrame();

// Feeds one SDL event into SystemInput() (keys, mouse, wheel, text, IME, pads, controller
// hot-plug, focus loss). Events the input layer does not care about are ignored.
void FeedInputEvent(const SDL_Event& event);

// Closes every gamepad the bridge opened. Call before SDL_Quit (after it, handles are SDL's own
// business and are only forgotten).
void ShutdownInput();

// Translates SDL events into one InputState and owns the SDL gamepad handles. The free
// functions above use one of these on SystemInput(); tests make their own.
class SdlInputFeeder {
public:
    explicit SdlInputFeeder(InputState& target);
    ~SdlInputFeeder();
    SdlInputFeeder(const SdlInputFeeder&) = delete;
    SdlInputFeeder& operator=(const SdlInputFeeder&) = delete;

    // BeginFrame on the target at nowMicros, then applies the text-input request to SDL.
    void BeginFrame(int64_t nowMicros);
    void Feed(const SDL_Event& event);
    // Closes every open pad and marks its slot disconnected.
    void CloseAll();
    // The pad slot of an SDL joystick instance id, -1 when none.
    int SlotOfInstance(SDL_JoystickID id) const;

private:
    struct Pad;
    void OpenDevice(int deviceIndex, bool asController);
    void Close(int slot);
    void Publish(int slot);

    InputState& target_;
    std::array<std::unique_ptr<Pad>, kMaxGamepads> pads_;
    bool sdlTextOn_ = false;
    bool sdlTextKnown_ = false;
    InputRect sdlTextArea_{};
};

}  // namespace plat
