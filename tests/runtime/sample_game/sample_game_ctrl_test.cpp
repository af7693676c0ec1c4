// The sample game's screens driven from boot through their CTRL commands: the title logo waits on its
// Button cell, the select menu answers button 0 and its Next cell then ends the screen, and
// the opening and ending texts destroy themselves after their wait.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "device/kt_device.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/hn_runtime.h"
#include "runtime/sample_game_fixture.h"
#include "runtime/world/debug_error.h"
#include "runtime/world/hn_world.h"

namespace {

struct CtrlGame : tess::test::SampleGameFixture {
    HN_WORLD* w = nullptr;

    CtrlGame() {
        if (project) w = StartRuntime(*project, *device);
        DebugError = DEBUG_ERROR{};
    }
    // The live character made from the template titled `title`, or null.
    HN_OBJECT* Find(const char* title) const {
        for (int32_t i = 0; i < w->Objects.Count; ++i) {
            HN_OBJECT* o = w->Objects[i];
            if (o != nullptr && o->pTemplate != nullptr && o->pTemplate->TITLE == title) return o;
        }
        return nullptr;
    }
    // A press of button 0 as the platform reports it: trigger and hold for one step.
    void PressButton0() {
        device->Trigger = device->Hold = 0x1;
        w->Tick();
        device->Trigger = device->Hold = 0;
    }
    // Ticks while `text` lives in `mode` (at most `limit` steps). Returns the frame count of the step in
    // which it put itself on the kill list, or -1.
    int32_t FrameTextDestroyed(const char* text, int32_t mode, int limit) {
        int32_t destroyedAt = -1;
        for (int i = 0; i < limit && w->Mode == mode; ++i) {
            w->Tick();
            HN_OBJECT* t = Find(text);
            if (t != nullptr && t->KillMark && destroyedAt < 0) destroyedAt = w->FrameCount;
            if (destroyedAt >= 0 && t == nullptr) return destroyedAt;
        }
        return -1;
    }
};

TEST(SampleGameCtrl, TheTitleLogoWaitsOnItsButtonCell) {
    CtrlGame g;
    ASSERT_NE(g.w, nullptr);
    HN_WORLD& w = *g.w;
    for (int i = 0; i < 60; ++i) w.Tick();
    ASSERT_EQ(w.Mode, MODE_TITLE);
    HN_OBJECT* logo = g.Find("Title Logo");
    ASSERT_NE(logo, nullptr);
    // Without a press the logo's task stays on the Button cell (below the cell that sets its blending)
    // and the Next beside it never runs.
    EXPECT_EQ(logo->Script.Tasks[0].Active, 1);
    EXPECT_EQ(logo->Script.Tasks[0].X, 0);
    EXPECT_EQ(logo->Script.Tasks[0].Y, 1);
    EXPECT_EQ(logo->Script.Tasks[0].Phase, PHASE_RUN);
    EXPECT_LT(w.FrameCount, 100);
    EXPECT_EQ(w.NextStage, -1);

    g.PressButton0();
    EXPECT_EQ(w.Mode, MODE_SELECT);
    EXPECT_EQ(DebugError.Kind, 0);
}

TEST(SampleGameCtrl, TheSelectMenuStartsItsMoverAndItsNextCellEndsTheScreen) {
    CtrlGame g;
    ASSERT_NE(g.w, nullptr);
    HN_WORLD& w = *g.w;
    // The select stage runs long enough for its menu to answer: the menu's own Next cell ends it.
    KT_STAGE* select = g.project->STAGEPLAYER.As<KT_STAGE>();
    ASSERT_NE(select, nullptr);
    EXPECT_GE(select->TOTALTIME, 600);
    for (int i = 0; i < 10; ++i) w.Tick();
    g.PressButton0();
    ASSERT_EQ(w.Mode, MODE_SELECT);
    HN_OBJECT* menu = nullptr;
    for (int i = 0; i < 5 && w.Mode == MODE_SELECT; ++i) {
        w.Tick();
        menu = g.Find("Select Menu");
        if (menu != nullptr && menu->Script.Menu.Active) break;
    }
    ASSERT_NE(menu, nullptr);
    // Menu (WAIT 1) started the mover, which waits for button 0 once its items are ready; the Next cell
    // below it has not run yet.
    for (int i = 0; i < 10 && menu->Script.Menu.State == 0; ++i) w.Tick();
    EXPECT_EQ(menu->Script.Menu.Active, 1);
    EXPECT_EQ(menu->Script.Menu.State, 1);
    EXPECT_EQ(menu->Script.Menu.SystemMode, 1);
    for (int i = 0; i < 30; ++i) w.Tick();
    EXPECT_EQ(w.Mode, MODE_SELECT);
    EXPECT_EQ(menu->Script.Menu.State, 1);

    // Button 0 decides: the menu ends, its character's signal 0 holds the choice, the player type
    // follows it, and Next (transit now) ends the screen.
    g.PressButton0();
    EXPECT_EQ(menu->Script.Menu.State, 2);
    // The menu ends once its items have heard the decision and left their menu tasks.
    for (int i = 0; i < 30 && menu->Signals[0].Received == 0; ++i) w.Tick();
    EXPECT_EQ(menu->Signals[0].Received, 1);
    EXPECT_EQ(menu->Signals[0].Value, 0);
    EXPECT_EQ(w.PlayerType, 0);
    for (int i = 0; i < 5 && w.Mode == MODE_SELECT; ++i) w.Tick();
    EXPECT_EQ(w.Mode, MODE_OPENING);
    EXPECT_EQ(w.RecordedPlayerType, 0);
    EXPECT_EQ(DebugError.Kind, 0);
}

TEST(SampleGameCtrl, OpeningAndEndingTextsDestroyThemselvesAfterTheirWait) {
    CtrlGame g;
    ASSERT_NE(g.w, nullptr);
    HN_WORLD& w = *g.w;
    for (int i = 0; i < 10; ++i) w.Tick();
    g.PressButton0();
    for (int i = 0; i < 60 && w.Mode != MODE_OPENING; ++i) {
        if (i % 8 == 0) g.PressButton0();  // the select menu's decision
        w.Tick();
    }
    ASSERT_EQ(w.Mode, MODE_OPENING);
    // Placed at frame 10, the text waits 200 frames on its Nop and then destroys itself, well before
    // the opening's 240 frames end.
    const int32_t opening = g.FrameTextDestroyed("Opening Text", MODE_OPENING, 400);
    EXPECT_GE(opening, 210);
    EXPECT_LE(opening, 214);
    EXPECT_EQ(w.Mode, MODE_OPENING);
    for (int i = 0; i < 100 && w.Mode == MODE_OPENING; ++i) w.Tick();
    EXPECT_EQ(w.Mode, MODE_GAME);

    // A script jump to the ending shows the ending text, which ends the same way.
    w.JumpTo = 5;
    w.JumpPending = 1;
    w.Tick();
    ASSERT_EQ(w.Mode, MODE_ENDING);
    const int32_t ending = g.FrameTextDestroyed("Ending Text", MODE_ENDING, 400);
    EXPECT_GE(ending, 210);
    EXPECT_LE(ending, 214);
    EXPECT_EQ(DebugError.Kind, 0);
}

}  // namespace
