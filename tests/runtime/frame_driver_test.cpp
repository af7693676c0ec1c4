/*
 * Tests the frame driver: the accumulator that turns a fractional FrameAdd into whole steps, the
 * steps-per-frame product and its cap, and the runtime's start, step, present and end cycle under
 * a GL context. It also checks that render targets stay bounded for an oversized play field.
 * Finally it checks that a press reaches the game only in frames where the game runs, and carries
 * over to the next step that frame earns.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/image/image.h"
#include "platform/input/input.h"
#include "platform/render/color.h"
#include "platform/render/render_texture.h"
#include "runtime/hn_runtime.h"
#include "runtime/runtime_test_util.h"
#include "support/gl_fixture.h"

using tess::test::RuntimeFixture;

namespace {
// Returns the 1-based frame numbers on which AccumulateFrame reported a step, starting from an
// empty accumulator; `owner` frees the device on return.
std::vector<int> FramesWithSteps(double add, int frames) {
    KT_DEVICE& device = *std::make_unique<KT_DEVICE>().release();
    std::unique_ptr<KT_DEVICE> owner(&device);
    device.FrameAcc = 0;
    device.FrameAdd = add;
    std::vector<int> out;
    for (int i = 1; i <= frames; ++i)
        if (AccumulateFrame(device)) out.push_back(i);
    return out;
}
}  // namespace

TEST(FrameDriver, AccumulatorTable) {
    // A third a frame adds up to one whole step on every third frame.
    EXPECT_EQ(FramesWithSteps(1.0 / 3.0, 10), (std::vector<int>{3, 6, 9}));
    // 0.375 x 8 totals exactly 3, so three steps; only the count is checked, not which frames they
    // fall on.
    EXPECT_EQ(FramesWithSteps(0.375, 8).size(), 3u);
    EXPECT_EQ(FramesWithSteps(0.5, 6), (std::vector<int>{2, 4, 6}));
    EXPECT_EQ(FramesWithSteps(1.0, 4), (std::vector<int>{1, 2, 3, 4}));
    // An eighth a frame earns a step on frames 8 and 16.
    EXPECT_EQ(FramesWithSteps(0.125, 16), (std::vector<int>{8, 16}));
    // Damaged values run no unbounded work: NaN and negatives earn nothing, huge values one step a frame.
    EXPECT_TRUE(FramesWithSteps(std::numeric_limits<double>::quiet_NaN(), 5).empty());
    EXPECT_TRUE(FramesWithSteps(-1.0, 5).empty());
    EXPECT_EQ(FramesWithSteps(1e300, 3), (std::vector<int>{1, 2, 3}));
}

TEST(FrameDriver, StepsPerFrameMultipliesSkipSpeedAndReplaySpeed) {
    auto device = std::make_unique<KT_DEVICE>();
    device->FrameStep = 2;  // SKIP 1
    device->GameSpeed = 2;
    device->ReplaySpeed = 3;
    // Counts replay speed: 2 x 2 x 3 = 12.
    EXPECT_EQ(StepsPerFrame(*device, true), 12);
    // Without the replay flag, ReplaySpeed is left out: 2 x 2 = 4.
    EXPECT_EQ(StepsPerFrame(*device, false), 4);
    device->FrameStep = 0;
    device->GameSpeed = -7;
    // Zero and negative factors count as 1.
    EXPECT_EQ(StepsPerFrame(*device, false), 1);
    device->FrameStep = 1 << 30;
    device->GameSpeed = 1 << 30;
    device->ReplaySpeed = 1 << 30;
    // The product of three 2^30 values would overflow, so it is clamped to kMaxStepsPerFrame.
    EXPECT_EQ(StepsPerFrame(*device, true), kMaxStepsPerFrame);
}

class RuntimeGl : public tess::test::GlFixture {};

TEST_F(RuntimeGl, StartRuntimeGameStepAndPresent) {
    RuntimeFixture f;
    f.project->PORTRAIT = true;
    HN_WORLD* w = StartRuntime(*f.project, *f.device);
    ASSERT_EQ(w, World);
    EXPECT_EQ(GameRunning, 1);
    EXPECT_EQ(f.device->FrameAdd, 1.0);
    EXPECT_EQ(f.device->FrameAcc, 0.0);
    EXPECT_EQ(w->FrontFade.w, f.project->SCREENH);  // exchanged in portrait
    EXPECT_EQ(w->FrontFade.h, f.project->SCREENW);
    EXPECT_EQ(w->Mode, MODE_BOOT);

    w->StartStage(f.stage, 0);
    w->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
    w->SubState = 1;
    ASSERT_TRUE(f.device->pRenderTarget);
    ASSERT_TRUE(f.device->pRenderTargetPrev);
    EXPECT_EQ(f.device->pRenderTarget->Width(), 384);
    // Counts {0, 0, 1, 1, 1, 2} below: the third and sixth frames each complete one step.
    f.device->FrameAdd = 1.0 / 3.0;
    std::vector<int32_t> counts;
    for (int frame = 1; frame <= 6; ++frame) {
        GameStep(w, *f.device, true);
        counts.push_back(w->FrameCount);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 0, 1, 1, 1, 2}));
    // The config screen open: no steps.
    for (int frame = 0; frame < 6; ++frame) GameStep(w, *f.device, false);
    EXPECT_EQ(w->FrameCount, 2);

    const plat::RenderTexture* current = f.device->pRenderTarget.get();
    const plat::RenderTexture* previous = f.device->pRenderTargetPrev.get();
    // Presenting swaps the current and previous field targets.
    PresentGame(*f.device, 0, 0, 640, 480);
    EXPECT_EQ(f.device->pRenderTarget.get(), previous);
    EXPECT_EQ(f.device->pRenderTargetPrev.get(), current);

    w->EndStage();
    // Ending the stage releases both targets.
    EXPECT_FALSE(f.device->pRenderTarget);
    EXPECT_FALSE(f.device->pRenderTargetPrev);
    // Clears the runtime globals so later tests start with no world.
    GameRunning = 0;
    DestroyWorld();
    EXPECT_EQ(World, nullptr);
}

TEST_F(RuntimeGl, OversizedLayoutGivesBoundedRenderTargets) {
    RuntimeFixture f;
    f.project->PLAYW = 100000;
    f.project->PLAYH = 0;
    f.world->StartStage(f.stage, 0);
    ASSERT_TRUE(f.device->pRenderTarget);
    // A width of 100000 is clamped to 8192, and a height of 0 is raised to 1.
    EXPECT_EQ(f.device->pRenderTarget->Width(), 8192);
    EXPECT_EQ(f.device->pRenderTarget->Height(), 1);
    f.world->EndStage();
}

// A frame nobody sees runs the same steps and draws nothing; a press made while the game is stopped
// never reaches it, a press in a frame that earns no step reaches the next one.
TEST_F(RuntimeGl, StepsWithoutDrawingAndPressesOnlyWhileTheGameRuns) {
    RuntimeFixture f;
    HN_WORLD* w = StartRuntime(*f.project, *f.device);
    ASSERT_NE(w, nullptr);
    w->StartStage(f.stage, 0);
    w->Mode = MODE_GAME;
    w->SubState = 1;
    ASSERT_TRUE(f.device->pRenderTarget);
    f.device->bInputEnabled = 1;
    plat::InputState input;
    plat::SetActiveInput(&input);
    // Key 0 is bound to 'Z', so its press and release show up in bit 0 of Hold and Release.
    const int32_t shot = 'Z';
    f.device->Key[0] = shot;
    int64_t now = 0;
    // Presses and releases within one input frame, 16.667 ms after the last.
    auto tap = [&] {
        input.BeginFrame(now += 16'667);
        input.OnVirtualKey(shot, true);
        input.OnVirtualKey(shot, false);
    };
    auto quiet = [&] { input.BeginFrame(now += 16'667); };

    const uint32_t red = plat::PackRGBA(255, 0, 0, 255);
    f.device->pRenderTarget->Clear(plat::ColorF(1, 0, 0, 1));
    const plat::RenderTexture* field = f.device->pRenderTarget.get();
    // The target is neither swapped nor redrawn, so the red clear survives the step.
    RunGameSteps(w, *f.device, true);
    EXPECT_EQ(w->FrameCount, 1);
    EXPECT_EQ(f.device->pRenderTarget.get(), field);
    EXPECT_EQ(field->ReadPixels().GetPixel(1, 1), red);

    tap();
    RunGameSteps(w, *f.device, false);  // the config screen is open
    quiet();
    RunGameSteps(w, *f.device, true);
    // The tap made while the config screen was open is dropped, not held for later.
    EXPECT_EQ(f.device->Hold & 1u, 0u);

    f.device->FrameAdd = 0.5;
    f.device->FrameAcc = 0;
    tap();
    // FrameAdd 0.5 leaves this frame at half a step; the tap waits for the next frame, which
    // completes the step and delivers it.
    RunGameSteps(w, *f.device, true);  // earns half a step
    const int32_t steps = w->FrameCount;
    quiet();
    RunGameSteps(w, *f.device, true);
    EXPECT_EQ(w->FrameCount, steps + 1);
    EXPECT_EQ(f.device->Hold & 1u, 1u);
    quiet();
    RunGameSteps(w, *f.device, true);
    quiet();
    RunGameSteps(w, *f.device, true);
    // Two more frames earn one more step, which carries the release.
    EXPECT_EQ(w->FrameCount, steps + 2) << f.device->FrameAcc;
    EXPECT_EQ(f.device->Release & 1u, 1u);

    plat::SetActiveInput(nullptr);
    w->EndStage();
    GameRunning = 0;
    DestroyWorld();
}
