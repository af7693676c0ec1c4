// Gamepads through the SDL bridge, on SDL's virtual joysticks (no hardware needed).
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/input_sdl.h"

namespace {

// Each test brings up SDL's game-controller subsystem and attaches virtual devices. Every event
// goes through one SdlInputFeeder into the InputState it was built on, so the assertions read the
// same state the game reads.
class GamepadBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL_InitSubSystem returns nonzero on failure. The test is then skipped rather than
        // failed, and subsystemUp stays false so TearDown does not quit a subsystem that never
        // started.
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
            GTEST_SKIP() << "no joystick support: " << SDL_GetError();
        subsystemUp = true;
    }
    void TearDown() override {
        // Teardown runs in reverse of setup: the feeder closes what it opened, then every virtual
        // joystick still listed in attached is detached, then the subsystem is stopped.
        feeder.CloseAll();
        for (int index : attached) SDL_JoystickDetachVirtual(index);
        if (subsystemUp) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }

    // Attaches a virtual device and pumps until the bridge has opened it; returns its slot.
    int Attach(SDL_JoystickType type, int axes, int buttons, int hats) {
        // SDL_JoystickAttachVirtual returns a device index, or a negative value on failure. The
        // negative case makes Attach return -1, which each test turns into a skip.
        const int index = SDL_JoystickAttachVirtual(type, axes, buttons, hats);
        if (index < 0) return -1;
        attached.push_back(index);
        // The instance ID is kept in id so that ControllerAxis and ControllerButton stamp their
        // events with the last attached device.
        id = SDL_JoystickGetDeviceInstanceID(index);
        // Pumping delivers the device-added event to the feeder, which opens the device. Only
        // after that can SlotOfInstance map the instance ID to a pad slot.
        Pump();
        return feeder.SlotOfInstance(id);
    }

    void Pump() {
        // SDL_PumpEvents gathers pending device changes into SDL's queue; the poll loop then
        // drains every queued event into the feeder.
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) feeder.Feed(e);
    }

    void Feed(SDL_Event e) { feeder.Feed(e); }

    // These built events are fed straight to the feeder instead of SDL's queue, so a test sets
    // exact axis values and button states.
    SDL_Event ControllerAxis(SDL_GameControllerAxis axis, int value) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = id;
        e.caxis.axis = Uint8(axis);
        e.caxis.value = Sint16(value);
        return e;
    }

    SDL_Event ControllerButton(SDL_GameControllerButton button, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = id;
        e.cbutton.button = Uint8(button);
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        return e;
    }

    plat::InputState state;
    plat::SdlInputFeeder feeder{state};
    std::vector<int> attached;
    SDL_JoystickID id = -1;
    bool subsystemUp = false;
};

TEST_F(GamepadBridge, ControllerAxesFollowTheGameOrder) {
    const int slot = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (slot < 0) GTEST_SKIP() << "virtual game controllers are not available: " << SDL_GetError();
    EXPECT_EQ(slot, 0);
    const plat::GamepadState& pad = state.Pad(slot);
    ASSERT_TRUE(pad.connected);
    // The six SDL axes arrive as five because both triggers share one axis. The fifteen SDL
    // buttons arrive as ten, because the direction-pad buttons go to the hat instead, as the next
    // test checks.
    EXPECT_EQ(pad.axisCount, 5);
    EXPECT_EQ(pad.buttonCount, 10);

    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768));
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_RIGHTY, 20000));
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_RIGHTX, -20000));
    // The extremes map to exactly ±1. Dividing -32768 by 32767 alone would fall just below -1, so
    // the negative end is held at -1.
    EXPECT_EQ(pad.axes[0], 1.0f);
    EXPECT_EQ(pad.axes[1], -1.0f) << "stick up";
    EXPECT_NEAR(pad.axes[3], 20000 / 32767.0, 1e-6) << "right stick y is axis 3";
    EXPECT_NEAR(pad.axes[4], -20000 / 32767.0, 1e-6) << "right stick x is axis 4";

    // Both triggers share axis 2: the left one pulls it up (pad button L), the right one down.
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767));
    EXPECT_EQ(pad.axes[2], 1.0f);
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767));
    // Trace: the left trigger at full gives +1 and the right at full gives -1, so together they
    // cancel to 0. Releasing the left trigger leaves -1.
    EXPECT_EQ(pad.axes[2], 0.0f);
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0));
    EXPECT_EQ(pad.axes[2], -1.0f);

    // A small push stays inside the dead zone.
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 3000));
    // 3000 / 32767 is about 0.09, which reads as 0, so the dead zone reaches at least that far.
    EXPECT_EQ(pad.axes[0], 0.0f);
}

TEST_F(GamepadBridge, ControllerButtonsAndDirectionPad) {
    const int slot = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    if (slot < 0) GTEST_SKIP() << "virtual game controllers are not available: " << SDL_GetError();
    const plat::GamepadState& pad = state.Pad(slot);
    const struct {
        SDL_GameControllerButton button;
        int index;
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, 0},
        {SDL_CONTROLLER_BUTTON_B, 1},
        {SDL_CONTROLLER_BUTTON_X, 2},
        {SDL_CONTROLLER_BUTTON_Y, 3},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 4},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 5},
        {SDL_CONTROLLER_BUTTON_BACK, 6},
        {SDL_CONTROLLER_BUTTON_START, 7},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 8},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        Feed(ControllerButton(c.button, true));
        EXPECT_TRUE(pad.buttons[c.index]);
        Feed(ControllerButton(c.button, false));
        EXPECT_FALSE(pad.buttons[c.index]);
    }
    Feed(ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_UP, true));
    Feed(ControllerButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true));
    // Two held direction buttons merge into one hat value with both flags set.
    EXPECT_EQ(pad.hat, (plat::PadHat{.up = true, .right = true}));
    for (int b = 0; b < plat::kMaxPadButtons; ++b) EXPECT_FALSE(pad.buttons[b]) << "the pad is not a button";
}

TEST_F(GamepadBridge, RawJoystickKeepsDeviceOrderAndUnplugDisconnects) {
    // A device of unknown type stays a raw joystick: it keeps SDL's own counts of 4 axes and 12
    // buttons and SDL's own order.
    const int slot = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4, 12, 1);
    if (slot < 0) GTEST_SKIP() << "virtual joysticks are not available: " << SDL_GetError();
    const plat::GamepadState& pad = state.Pad(slot);
    ASSERT_TRUE(pad.connected);
    EXPECT_EQ(pad.axisCount, 4);
    EXPECT_EQ(pad.buttonCount, 12);

    SDL_Event e{};
    e.type = SDL_JOYAXISMOTION;
    e.jaxis.which = id;
    e.jaxis.axis = 3;
    e.jaxis.value = -30000;
    Feed(e);
    EXPECT_NEAR(pad.axes[3], -30000 / 32767.0, 1e-6);
    // Axis 7 is past the device's 4 axes; the event is dropped and the slot keeps 0.
    e.jaxis.axis = 7;  // the device has no such axis
    Feed(e);
    EXPECT_EQ(pad.axes[7], 0.0f);

    e = {};
    e.type = SDL_JOYHATMOTION;
    e.jhat.which = id;
    e.jhat.value = SDL_HAT_LEFTDOWN;
    Feed(e);
    EXPECT_EQ(pad.hat, (plat::PadHat{.down = true, .left = true}));

    e = {};
    e.type = SDL_JOYBUTTONDOWN;
    e.jbutton.which = id;
    e.jbutton.button = 11;
    Feed(e);
    EXPECT_TRUE(pad.buttons[11]);
    // Button 30 is past the device's 12 buttons; the press is dropped.
    e.jbutton.button = 30;  // beyond its buttons
    Feed(e);
    EXPECT_FALSE(pad.buttons[30]);

    // The device is removed from attached as well, so that TearDown does not detach it a second
    // time.
    SDL_JoystickDetachVirtual(attached.back());
    attached.pop_back();
    // Pumping delivers the removal event, which the feeder turns into a disconnect of that slot.
    Pump();
    EXPECT_FALSE(state.Pad(slot).connected);
}

TEST_F(GamepadBridge, EventsOfUnknownDevicesAreIgnored) {
    // No device is attached in this test, so id is set by hand to an instance that was never
    // opened. The added event names device index 99, which does not exist. None of the three
    // events may connect a pad.
    id = 12345;
    Feed(ControllerAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767));
    Feed(ControllerButton(SDL_CONTROLLER_BUTTON_A, true));
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    added.cdevice.which = 99;  // no such device index
    Feed(added);
    EXPECT_EQ(state.ConnectedPadCount(), 0);
}

}  // namespace
