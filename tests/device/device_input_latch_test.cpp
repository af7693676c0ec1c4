// Key presses shorter than a frame through the platform input snapshot into the game-step poll: a key
// that went down and up between two polls counts as held for one poll; longer holds are unchanged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/ini_reader.h"
#include "device/kt_device.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"

namespace {

// One frame of a script: the key events of the frame's pump, then how many game polls the frame runs
// (0 when the accumulator earns no step), or a stopped game that drops the latches instead.
struct FRAME {
    std::vector<bool> events;  // Z down (true) or up (false), in order
    int polls = 1;
    bool stopped = false;
};

constexpr int kVkZ = plat::vk::kA + 25;  // button 0 by default

// What each poll saw of button 0 (Z): held, pressed, released.
std::string PollScript(const std::vector<FRAME>& frames) {
    plat::InputState state;
    plat::SetActiveInput(&state);
    auto device = std::make_unique<KT_DEVICE>();
    device->ReadConfig(INI_READER(""));
    device->bInputEnabled = 1;
    std::string seen;
    int64_t now = 0;
    for (const FRAME& frame : frames) {
        state.BeginFrame(now += 16'667);
        for (bool down : frame.events) state.OnVirtualKey(kVkZ, down);
        if (frame.stopped) device->DropInputLatches();
        for (int i = 0; i < frame.polls && !frame.stopped; ++i) {
            device->PollInput();
            seen += (device->Hold & 1) ? 'H' : '.';
            seen += (device->Trigger & 1) ? 'T' : '.';
            seen += (device->Release & 1) ? 'R' : '.';
            seen += ' ';
        }
        seen += "| ";
    }
    plat::SetActiveInput(nullptr);
    return seen;
}

TEST(InputLatch, TapsBetweenPollsAreSeenOnceAndHoldsAreUnchanged) {
    struct Case {
        const char* name;
        std::vector<FRAME> frames;
        const char* want;
    } cases[] = {
        {"a hold of two frames", {{{true}}, {{}}, {{false}}, {{}}}, "HT. | H.. | ..R | ... | "},
        {"a tap inside one frame is held for one poll", {{{true, false}}, {{}}, {{}}}, "HT. | ..R | ... | "},
        {"with three steps a frame only the first poll sees the tap",
         {{{true, false}, 3}, {{}, 3}},
         "HT. ..R ... | ... ... ... | "},
        {"a tap in a frame without a step reaches the next step",
         {{{true, false}, 0}, {{}, 1}, {{}}},
         "| HT. | ..R | "},
        {"a tap, and a press held on in the same frame",
         {{{true, false, true}}, {{}}, {{false}}},
         "HT. | H.. | ..R | "},
        {"a tap while the game is stopped never reaches it", {{{true, false}, 0, true}, {{}}}, "| ... | "},
        {"a release and a new press between two polls: still held, no new press",
         {{{true}}, {{false, true}}, {{false}}},
         "HT. | H.. | ..R | "},
    };
    for (const Case& c : cases) EXPECT_EQ(PollScript(c.frames), c.want) << c.name;
}

TEST(InputLatch, TheSnapshotLatchesUntilTaken) {
    plat::InputState state;
    state.BeginFrame(0);
    state.OnVirtualKey(plat::vk::kSpace, true);
    state.OnVirtualKey(plat::vk::kSpace, false);
    state.BeginFrame(16'667);
    EXPECT_FALSE(state.IsHeld(plat::vk::kSpace));
    EXPECT_FALSE(state.WentDown(plat::vk::kSpace));  // the edges belong to their frame only
    EXPECT_TRUE(state.HeldForPoll(plat::vk::kSpace));
    state.TakePressLatches();
    EXPECT_FALSE(state.HeldForPoll(plat::vk::kSpace));
    EXPECT_FALSE(state.HeldForPoll(-1));
    EXPECT_FALSE(state.HeldForPoll(256));
}

}  // namespace
