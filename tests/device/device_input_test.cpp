// The game-step input poll over injected key and pad states.
#include <gtest/gtest.h>

#include <memory>

#include "device/ini_reader.h"
#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "support/scripted_input_source.h"

namespace {

// Reading an empty INI leaves the default bindings in place, and input is enabled so that keyboard
// keys are read.
class PollInput : public ::testing::Test {
protected:
    void SetUp() override {
        dev = std::make_unique<KT_DEVICE>();
        dev->ReadConfig(INI_READER(""));
        dev->bInputEnabled = 1;
    }
    // buttons is passed on as the number of program buttons to check (BTNNUM), defaulting to 16.
    void Poll(bool mouseUse = false, int32_t buttons = 16) { dev->PollInput(input, mouseUse, buttons); }

    std::unique_ptr<KT_DEVICE> dev;
    SCRIPTED_INPUT_SOURCE input;
};

TEST_F(PollInput, FirstPollWithNothingHeldLeavesEveryMaskZero) {
    Poll();
    EXPECT_EQ(dev->Hold, 0u);
    EXPECT_EQ(dev->Trigger, 0u);
    EXPECT_EQ(dev->Release, 0u);
    EXPECT_EQ(dev->Repeat, 0u);
}

struct KeyCase {
    const char* name;
    std::vector<int32_t> keys;
    uint32_t hold;
};

class PollInputKeys : public PollInput, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(PollInputKeys, KeysSetTheirBits) {
    for (int32_t vk : GetParam().keys) input.Press(vk);
    Poll();
    EXPECT_EQ(dev->Hold, GetParam().hold);
}

// Default bindings: Z sets bit 0, Ctrl sets 0x200, the numpad directions and the arrow keys both
// set bits 12 to 15, and I J K L set bits 20 to 23. Mouse codes do nothing without mouse use, and
// Q is unbound.
INSTANTIATE_TEST_SUITE_P(Table, PollInputKeys,
                         ::testing::Values(KeyCase{"Z", {90}, 0x1}, KeyCase{"Ctrl", {17}, 0x200},
                                           KeyCase{"NumpadDirections", {104, 98, 100, 102}, 0xF000},
                                           KeyCase{"SecondDirections", {73, 74, 75, 76}, 0xF00000},
                                           KeyCase{"ArrowsAlwaysSteer", {38, 40, 37, 39}, 0xF000},
                                           KeyCase{"ZAndUp", {90, 38}, 0x1001},
                                           KeyCase{"MouseIgnoredWithoutMouseUse", {1, 2, 4}, 0},
                                           KeyCase{"UnboundKey", {81}, 0}),
                         [](const ::testing::TestParamInfo<KeyCase>& param) {
                             // Each case's name becomes its test name, so names must stay unique
                             // and be made of letters and digits only.
                             return std::string(param.param.name);
                         });

// Rebinding KeyDir to W S A D does not stop the up arrow from setting kUp.
TEST_F(PollInput, ArrowsSteerEvenWhenDirectionsAreBoundElsewhere) {
    dev->KeyDir = {87, 83, 65, 68};  // W S A D
    input.Press(38);                 // up arrow
    Poll();
    EXPECT_EQ(dev->Hold, kt_mask::kUp);
}

// With input disabled the Z key is ignored, but pad 3's button index 1 still sets program button
// 1. The result goes into both Hold and that pad's own PadHold entry.
TEST_F(PollInput, KeysOnlyWhileInputEnabledButPadsAlways) {
    dev->bInputEnabled = 0;
    input.Press(90);
    input.pads[3].connected = true;
    input.pads[3].buttonCount = 10;
    input.pads[3].buttons[1] = true;  // B: pad code 2, default of program button 1
    Poll();
    EXPECT_EQ(dev->Hold, 0x2u);
    EXPECT_EQ(dev->PadHold[3], 0x2u);
}

// Key bindings outside 0 to 255 never match, so neither the out-of-range binding nor pressing -1
// sets a bit.
TEST_F(PollInput, OutOfRangeKeyCodesAreIgnored) {
    dev->Key[0] = 256 + 90;
    dev->Key[1] = -1;
    input.Press(90);
    input.Press(-1);
    Poll();
    EXPECT_EQ(dev->Hold, 0u);
}

// MouseButton holds pad codes for left, middle and right. Code 1 gives bit 0x1, code 11 gives kUp,
// and the out-of-range 99 gives nothing.
TEST_F(PollInput, MouseButtonsByPadCodeWhenTheProjectUsesTheMouse) {
    dev->MouseButton = {1, 11, 99};  // left = A, middle = up, right = out of range
    input.Press(1);
    input.Press(4);
    input.Press(2);
    Poll(true);
    EXPECT_EQ(dev->Hold, 0x1u | kt_mask::kUp);
}

// The press step also counts as a repeat. After that, Repeat fires once 8 steps of holding have
// passed and then every 4 steps: 0, 8, 12 and so on up to 28.
TEST_F(PollInput, RepeatAfterEightStepsThenEveryFour) {
    input.Press(90);
    std::vector<int> repeatSteps;
    for (int step = 0; step < 30; ++step) {
        Poll();
        if (dev->Repeat & 1u) repeatSteps.push_back(step);
        EXPECT_EQ(dev->Trigger, step == 0 ? 1u : 0u);
    }
    EXPECT_EQ(repeatSteps, (std::vector<int>{0, 8, 12, 16, 20, 24, 28}));
}

// Pressing X at step 10 resets the one shared delay, so Z's next repeat moves from 12 to 18 (10 +
// 8). After that, both buttons repeat together every 4 steps.
TEST_F(PollInput, ANewPressRestartsTheDelayForAllButtons) {
    input.Press(90);
    std::vector<int> zSteps, xSteps;
    for (int step = 0; step < 30; ++step) {
        if (step == 10) input.Press(88);
        Poll();
        if (dev->Repeat & 1u) zSteps.push_back(step);
        if (dev->Repeat & 2u) xSteps.push_back(step);
    }
    EXPECT_EQ(zSteps, (std::vector<int>{0, 8, 18, 22, 26}));
    EXPECT_EQ(xSteps, (std::vector<int>{10, 18, 22, 26}));
}

// Trigger holds the bits newly set against the last poll and Release the bits that went clear.
// After the poll, PrevHold equals that poll's Hold.
TEST_F(PollInput, TriggerAndRelease) {
    input.Press(90);
    Poll();
    input.Press(88);
    Poll();
    EXPECT_EQ(dev->Trigger, 0x2u);
    EXPECT_EQ(dev->Release, 0u);
    input.Let(90);
    Poll();
    EXPECT_EQ(dev->Trigger, 0u);
    EXPECT_EQ(dev->Release, 0x1u);
    EXPECT_EQ(dev->Hold, 0x2u);
    EXPECT_EQ(dev->PrevHold, 0x2u);
}

// A connected pad with the given button and axis counts, with every other field left at its
// default.
KT_PAD_STATE Pad(int buttons, int axes) {
    KT_PAD_STATE p;
    p.connected = true;
    p.buttonCount = buttons;
    p.axisCount = axes;
    return p;
}

// With every PadButton cleared, only the axes set bits. A value of 0.6 registers and 0.5 does not.
// Axis 2 drives the program buttons bound to pad codes 5 and 6, and axes 3 and 4 drive the second
// direction set.
TEST_F(PollInput, FiveAxisPadMapping) {
    dev->PadButton.fill(0);
    dev->PadButton[4] = 5;  // program button 4 on pad button L
    dev->PadButton[5] = 6;  // program button 5 on pad button R
    KT_PAD_STATE& p = input.pads[0] = Pad(10, 5);
    struct Row {
        int axis;
        float value;
        uint32_t mask;
    } rows[] = {
        {0, -0.6f, kt_mask::kLeft},
        {0, 0.6f, kt_mask::kRight},
        {1, -0.6f, kt_mask::kUp},
        {1, 0.6f, kt_mask::kDown},
        {2, 0.6f, 0x10},
        {2, -0.6f, 0x20},
        {3, -0.6f, kt_mask::kUp2},
        {3, 0.6f, kt_mask::kDown2},
        {4, -0.6f, kt_mask::kLeft2},
        {4, 0.6f, kt_mask::kRight2},
        {0, 0.5f, 0},
        {1, -0.5f, 0},
    };
    // Each axis is reset to zero after its row so the rows stay independent.
    for (const Row& r : rows) {
        p.axes[r.axis] = r.value;
        Poll();
        EXPECT_EQ(dev->Hold, r.mask) << "axis " << r.axis << " value " << r.value;
        p.axes[r.axis] = 0;
    }
}

// With four axes, axes 2 and 3 become the second left/right and up/down. No row sets bit 0x10 even
// though PadButton[4] is 5.
TEST_F(PollInput, FourAxisPadMapping) {
    dev->PadButton.fill(0);
    dev->PadButton[4] = 5;
    KT_PAD_STATE& p = input.pads[0] = Pad(10, 4);
    struct Row {
        int axis;
        float value;
        uint32_t mask;
    } rows[] = {
        {0, -0.6f, kt_mask::kLeft},  {1, 0.6f, kt_mask::kDown}, {2, -0.6f, kt_mask::kLeft2},
        {2, 0.6f, kt_mask::kRight2}, {3, -0.6f, kt_mask::kUp2}, {3, 0.6f, kt_mask::kDown2},
    };
    for (const Row& r : rows) {
        p.axes[r.axis] = r.value;
        Poll();
        EXPECT_EQ(dev->Hold, r.mask) << "axis " << r.axis << " value " << r.value;
        p.axes[r.axis] = 0;
    }
    // Fewer than four axes are not read at all.
    input.pads[0] = Pad(10, 3);
    input.pads[0].axes[0] = -1.0f;
    Poll();
    EXPECT_EQ(dev->Hold, 0u);
}

// Program button 12's bit 0x1000 is the same bit as kUp. It is read only when buttonCount exceeds
// 12. Codes 40 and -3 on buttons 0 and 1 add nothing, so only 0x1000 remains.
TEST_F(PollInput, PadButtonsByCodeAndButtonCount) {
    dev->PadButton.fill(0);
    dev->PadButton[12] = 1;  // program button 12 on A shares the up bit
    KT_PAD_STATE& p = input.pads[1] = Pad(13, 0);
    p.buttons[0] = true;
    Poll();
    EXPECT_EQ(dev->Hold, 0x1000u);
    // A pad with 12 buttons never reaches program button 12.
    p.buttonCount = 12;
    Poll();
    EXPECT_EQ(dev->Hold, 0u);
    // A pad code outside 1..18 gives nothing.
    dev->PadButton[0] = 40;
    dev->PadButton[1] = -3;
    p.buttonCount = 16;
    Poll();
    EXPECT_EQ(dev->Hold, 0x1000u);
}

// A hat press counts as the pad's up code 11. This sets kUp and also sets program button 2, which
// is bound to 11. The buttons argument limits the program buttons checked: 2 covers only 0 and 1,
// and 99 is capped at 16.
TEST_F(PollInput, DirectionCodesFollowTheHatWithinButtonCount) {
    dev->PadButton.fill(0);
    dev->PadButton[2] = 11;  // program button 2 on up
    dev->PadButton[3] = 18;  // program button 3 on second right
    KT_PAD_STATE& p = input.pads[0] = Pad(0, 0);
    p.hatUp = true;
    Poll(false, 16);
    EXPECT_EQ(dev->Hold, kt_mask::kUp | 0x4u);
    Poll(false, 2);  // BTNNUM 2 does not cover program button 2
    EXPECT_EQ(dev->Hold, kt_mask::kUp);
    Poll(false, 99);  // BTNNUM is used up to 16
    EXPECT_EQ(dev->Hold, kt_mask::kUp | 0x4u);
}

// Each connected pad fills its own PadHold slot, and Hold is the OR of all of them. Index 15 is a
// valid slot.
TEST_F(PollInput, SeveralPadsAreOred) {
    input.pads[0] = Pad(4, 0);
    input.pads[0].buttons[0] = true;
    input.pads[15] = Pad(4, 0);
    input.pads[15].hatRight = true;
    Poll();
    EXPECT_EQ(dev->PadHold[0], 0x1u);
    EXPECT_EQ(dev->PadHold[15], kt_mask::kRight);
    EXPECT_EQ(dev->Hold, 0x1u | kt_mask::kRight);
}

}  // namespace
