// The script runner: task walk, phases, results, waits, labels, the runaway limit and untrusted cells.
// The commands of the real table are mostly later work, so the tests run their sheets through a copy of
// the table with a few probe handlers put into unused VAR entries.
#include "runtime/script/hn_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/kt_node.h"
#include "project/kt_script.h"
#include "runtime/runtime_test_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/script/hn_script_table.h"
#include "runtime/world/debug_error.h"
#include "runtime/world/hn_world.h"

namespace {

std::vector<std::string> gLog;

// Logs "t<task> <E|R|L><id>" and returns PARAM001 on run (SCRIPT_NEXT on enter and leave).
HN_SCRIPT_RESULT LogProbe(HN_SCRIPT& r, HN_TASK& t, const KT_SCRIPT_LOGIC& c) {
    const char phase = t.Phase == PHASE_ENTER ? 'E' : t.Phase == PHASE_RUN ? 'R' : 'L';
    gLog.push_back("t" + std::to_string(r.TaskIndex(t)) + " " + phase + std::to_string(c.PARAM[0]));
    return t.Phase == PHASE_RUN ? static_cast<HN_SCRIPT_RESULT>(c.PARAM[1]) : SCRIPT_NEXT;
}
// Run: the task's position becomes (PARAM001, PARAM002).
HN_SCRIPT_RESULT Jump(HN_SCRIPT&, HN_TASK& t, const KT_SCRIPT_LOGIC& c) {
    if (t.Phase != PHASE_RUN) return SCRIPT_NEXT;
    t.X = c.PARAM[1];
    t.Y = c.PARAM[2];
    return SCRIPT_JUMPED;
}
// Enter: the character goes on the world's kill list; every call stops the script step.
HN_SCRIPT_RESULT KillSelf(HN_SCRIPT& r, HN_TASK& t, const KT_SCRIPT_LOGIC&) {
    if (t.Phase == PHASE_ENTER) r.pWorld->Kill(r.pObject);
    return SCRIPT_STOP;
}
// Enter: starts task PARAM001 (keeping its position when PARAM002 is set).
HN_SCRIPT_RESULT StartOther(HN_SCRIPT& r, HN_TASK& t, const KT_SCRIPT_LOGIC& c) {
    if (t.Phase == PHASE_ENTER) r.StartTask(c.PARAM[1], c.PARAM[2] != 0);
    return SCRIPT_NEXT;
}
// Enter: switches task PARAM001 off.
HN_SCRIPT_RESULT StopOther(HN_SCRIPT& r, HN_TASK& t, const KT_SCRIPT_LOGIC& c) {
    if (t.Phase == PHASE_ENTER) r.Task(c.PARAM[1])->Active = 0;
    return SCRIPT_NEXT;
}
// Run: the task switches itself off and leaves the cell.
HN_SCRIPT_RESULT StopSelf(HN_SCRIPT&, HN_TASK& t, const KT_SCRIPT_LOGIC&) {
    if (t.Phase == PHASE_RUN) t.Active = 0;
    return t.Phase == PHASE_RUN ? SCRIPT_DONE : SCRIPT_NEXT;
}

constexpr uint8_t kHostGroup = 10;
constexpr uint8_t kProbeCmd = 0, kJump = 1, kKill = 2, kStart = 3, kStopSelf = 4, kStopOther = 5;

struct ScriptFixture : tess::test::RuntimeFixture {
    KT_SCRIPT* script = nullptr;
    KT_OBJECT* templ = nullptr;
    HN_SCRIPT_TABLE table = ScriptCommandTable;

    ScriptFixture() {
        script = static_cast<KT_SCRIPT*>(project->NewRecord(KT_KIND_SCRIPT));
        for (KT_SCRIPT_SHEET& s : script->Sheet) {
            s.Cells.clear();
            s.LOGICNUM = 0;
            s.GATEX = -1;
        }
        templ = Template();
        table[kHostGroup][kProbeCmd] = LogProbe;
        table[kHostGroup][kJump] = Jump;
        table[kHostGroup][kKill] = KillSelf;
        table[kHostGroup][kStart] = StartOther;
        table[kHostGroup][kStopSelf] = StopSelf;
        table[kHostGroup][kStopOther] = StopOther;
        gLog.clear();
        DebugError = DEBUG_ERROR{};
    }

    // Sheet n: sizeX x sizeY empty cells with its gate at (gateX, gateY).
    void Sheet(int32_t n, int32_t sizeX, int32_t sizeY, int32_t gateX = 0, int32_t gateY = 0) {
        KT_SCRIPT_SHEET& s = script->Sheet[static_cast<size_t>(n)];
        s.SIZEX = sizeX;
        s.SIZEY = sizeY;
        s.GATEX = gateX;
        s.GATEY = gateY;
        s.Cells.assign(static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY), KT_SCRIPT_LOGIC{});
        for (KT_SCRIPT_LOGIC& c : s.Cells) c.Task = static_cast<uint8_t>(n);
        s.LOGICNUM = static_cast<int32_t>(s.Cells.size());
    }
    KT_SCRIPT_LOGIC& Cell(int32_t n, int32_t x, int32_t y, uint8_t group, uint8_t index,
                          uint8_t dir = DIR_DOWN) {
        KT_SCRIPT_LOGIC& c = *script->Sheet[static_cast<size_t>(n)].CellAt(x, y);
        c.GROUP = group;
        c.INDEX = index;
        c.OUTDIR = dir;
        return c;
    }
    // A probe cell with log id `id` whose run returns `result`.
    KT_SCRIPT_LOGIC& ProbeCell(int32_t n, int32_t x, int32_t y, int32_t id, int32_t result,
                               uint8_t dir = DIR_DOWN) {
        KT_SCRIPT_LOGIC& c = Cell(n, x, y, kHostGroup, kProbeCmd, dir);
        c.PARAM[0] = id;
        c.PARAM[1] = result;
        return c;
    }
    // A character running the script through the test table.
    HN_OBJECT* SpawnRunner() {
        script->RebuildGates();
        HN_OBJECT* o = world->SpawnObject(templ, script);
        if (o == nullptr) return nullptr;
        o->Local.x = o->World.x = 100;
        o->Local.y = o->World.y = 100;
        o->Script.pTable = &table;
        return o;
    }
    std::vector<std::string> Step(HN_OBJECT* o, bool* result = nullptr) {
        gLog.clear();
        const bool r = o->Script.Run();
        if (result != nullptr) *result = r;
        return gLog;
    }
};

using Log = std::vector<std::string>;

TEST(ScriptRunner, WalksCellsByDirectionAndStopsOnNone) {
    ScriptFixture f;
    f.Sheet(0, 3, 3);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_NEXT, DIR_RIGHT);
    f.ProbeCell(0, 1, 0, 2, SCRIPT_NEXT, DIR_DOWN);
    f.ProbeCell(0, 1, 1, 3, SCRIPT_NEXT, DIR_NONE);
    HN_OBJECT* o = f.SpawnRunner();
    ASSERT_NE(o, nullptr);
    bool ended = true;
    EXPECT_EQ(f.Step(o, &ended),
              (Log{"t0 E1", "t0 R1", "t0 L1", "t0 E2", "t0 R2", "t0 L2", "t0 E3", "t0 R3", "t0 L3"}));
    EXPECT_FALSE(ended);
    // Direction none after a done-and-continue: the same cell is entered, run and left again every step.
    EXPECT_EQ(f.Step(o), (Log{"t0 E3", "t0 R3", "t0 L3"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 E3", "t0 R3", "t0 L3"}));
}

TEST(ScriptRunner, UnknownDirectionKeepsTheTaskOnItsCell) {
    ScriptFixture f;
    f.Sheet(0, 1, 2);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_NEXT, 7);
    f.ProbeCell(0, 0, 1, 2, SCRIPT_NEXT);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1"}));
    EXPECT_EQ(DebugError.Count, 0);
}

TEST(ScriptRunner, EmptyCellsPassDownwardWhateverTheirDirection) {
    for (uint8_t dir : {uint8_t{DIR_DOWN}, uint8_t{DIR_RIGHT}, uint8_t{DIR_NONE}, uint8_t{9}}) {
        ScriptFixture f;
        f.Sheet(0, 2, 2);
        f.Cell(0, 0, 0, 0, 0, dir);
        f.ProbeCell(0, 0, 1, 1, SCRIPT_STAY);
        f.ProbeCell(0, 1, 0, 2, SCRIPT_STAY);
        HN_OBJECT* o = f.SpawnRunner();
        EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1"})) << int(dir);
    }
}

TEST(ScriptRunner, DoneOnTheLastRowReturnsToTheGateNextStep) {
    ScriptFixture f;
    f.Sheet(0, 2, 2, 1, 0);
    f.ProbeCell(0, 1, 0, 1, SCRIPT_NEXT);
    f.ProbeCell(0, 1, 1, 2, SCRIPT_DONE);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1", "t0 E2", "t0 R2", "t0 L2"}));
    EXPECT_EQ(o->Script.Tasks[0].X, 1);
    EXPECT_EQ(o->Script.Tasks[0].Y, 0);
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1", "t0 E2", "t0 R2", "t0 L2"}));
}

TEST(ScriptRunner, StayRunsTheCellEveryStepWithoutEnteringAgain) {
    ScriptFixture f;
    f.Sheet(0, 1, 1);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 R1"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 R1"}));
}

TEST(ScriptRunner, BranchGoesRightAndWrapsToTheGateAtTheLastColumn) {
    ScriptFixture f;
    f.Sheet(0, 3, 3, 1, 1);
    f.ProbeCell(0, 1, 1, 1, SCRIPT_BRANCH, DIR_DOWN);  // direction ignored by a branch
    f.ProbeCell(0, 2, 1, 2, SCRIPT_BRANCH, DIR_DOWN);  // last column: back to the gate
    HN_OBJECT* o = f.SpawnRunner();
    const Log log = f.Step(o);
    // Branching continues in the same step, so the circle 1 -> 2 -> gate runs into the runaway limit.
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ((Log{log.begin(), log.begin() + 6}),
              (Log{"t0 E1", "t0 R1", "t0 L1", "t0 E2", "t0 R2", "t0 L2"}));
    EXPECT_EQ(log[6], "t0 E1");
    EXPECT_EQ(DebugError.Kind, DEBUG_ERROR::KIND_RUNAWAY_TASK);
}

TEST(ScriptRunner, JumpedContinuesAtThePositionTheHandlerSet) {
    ScriptFixture f;
    f.Sheet(0, 3, 3);
    KT_SCRIPT_LOGIC& jump = f.Cell(0, 0, 0, kHostGroup, kJump);
    jump.PARAM[1] = 2;
    jump.PARAM[2] = 2;
    f.ProbeCell(0, 0, 1, 1, SCRIPT_STAY);
    f.ProbeCell(0, 2, 2, 2, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E2", "t0 R2"}));
}

TEST(ScriptRunner, StopEndsTheStepAndLeavesAtTheNextActivation) {
    ScriptFixture f;
    f.Sheet(0, 1, 1);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_STOP);
    f.Sheet(1, 1, 1);
    f.ProbeCell(1, 0, 0, 2, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    o->Script.StartTask(1, false);
    bool ended = false;
    // Task 1 and the movers are skipped in the step that stopped.
    EXPECT_EQ(f.Step(o, &ended), (Log{"t0 E1", "t0 R1"}));
    EXPECT_TRUE(ended);
    EXPECT_EQ(o->Script.Tasks[0].Active, 1);
    EXPECT_EQ(o->Script.Tasks[0].Phase, PHASE_LEAVE);
    // Next activation: the leave call first; the cell is entered again in the step after.
    EXPECT_EQ(f.Step(o, &ended), (Log{"t0 L1", "t1 E2", "t1 R2"}));
    EXPECT_FALSE(ended);
    EXPECT_EQ(f.Step(o, &ended), (Log{"t0 E1", "t0 R1"}));
    EXPECT_TRUE(ended);
}

TEST(ScriptRunner, OtherResultsRunTheSameCellAgainUntilTheRunawayLimit) {
    ScriptFixture f;
    f.Sheet(0, 1, 2);
    f.ProbeCell(0, 0, 0, 1, 7);
    HN_OBJECT* o = f.SpawnRunner();
    bool ended = true;
    const Log log = f.Step(o, &ended);
    EXPECT_FALSE(ended);
    ASSERT_EQ(log.size(), 1u + (HN_SCRIPT::BUDGET - 1));  // one enter, then 99 run calls
    EXPECT_EQ(log.front(), "t0 E1");
    EXPECT_EQ(log.back(), "t0 R1");
    EXPECT_EQ(DebugError.Kind, DEBUG_ERROR::KIND_RUNAWAY_TASK);
}

TEST(ScriptRunner, TasksRunInNumberOrderAndALaterTaskStartedThisStepRunsNow) {
    ScriptFixture f;
    f.Sheet(0, 1, 2);
    KT_SCRIPT_LOGIC& start = f.Cell(0, 0, 0, kHostGroup, kStart);
    start.PARAM[1] = 7;
    f.ProbeCell(0, 0, 1, 0, SCRIPT_STAY);
    f.Sheet(7, 1, 1);
    f.ProbeCell(7, 0, 0, 7, SCRIPT_STAY);
    f.Sheet(3, 1, 1);
    f.ProbeCell(3, 0, 0, 3, SCRIPT_STAY);
    // Task 2 starts task 3 (lower -> higher: same step) and task 5 starts task 1 (higher -> lower: next).
    f.Sheet(2, 1, 2);
    f.Cell(2, 0, 0, kHostGroup, kStart).PARAM[1] = 3;
    f.ProbeCell(2, 0, 1, 2, SCRIPT_STAY);
    f.Sheet(5, 1, 2);
    f.Cell(5, 0, 0, kHostGroup, kStart).PARAM[1] = 1;
    f.ProbeCell(5, 0, 1, 5, SCRIPT_STAY);
    f.Sheet(1, 1, 1);
    f.ProbeCell(1, 0, 0, 1, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(o->Script.Tasks[0].Active, 1);
    for (int32_t n = 1; n < HN_SCRIPT::TASKS; ++n)
        EXPECT_EQ(o->Script.Tasks[static_cast<size_t>(n)].Active, 0);
    o->Script.StartTask(5, false);
    o->Script.StartTask(2, false);
    EXPECT_EQ(f.Step(o), (Log{"t0 E0", "t0 R0", "t2 E2", "t2 R2", "t3 E3", "t3 R3", "t5 E5", "t5 R5", "t7 E7",
                              "t7 R7"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 R0", "t1 E1", "t1 R1", "t2 R2", "t3 R3", "t5 R5", "t7 R7"}));
}

TEST(ScriptRunner, ATaskStoppedByAnEarlierOneSkipsThisStepAndRunsAgainOnceRestarted) {
    ScriptFixture f;
    // Task 0 stops task 9 in the first step, then waits; task 9 and task 12 log every step.
    f.Sheet(0, 1, 2);
    f.Cell(0, 0, 0, kHostGroup, kStopOther).PARAM[1] = 9;
    f.ProbeCell(0, 0, 1, 0, SCRIPT_STAY);
    f.Sheet(9, 1, 1);
    f.ProbeCell(9, 0, 0, 9, SCRIPT_STAY);
    f.Sheet(12, 1, 1);
    f.ProbeCell(12, 0, 0, 12, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    o->Script.StartTask(9, false);
    o->Script.StartTask(12, false);
    EXPECT_EQ(f.Step(o), (Log{"t0 E0", "t0 R0", "t12 E12", "t12 R12"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 R0", "t12 R12"}));
    o->Script.StartTask(9, true);
    EXPECT_EQ(f.Step(o), (Log{"t0 R0", "t9 E9", "t9 R9", "t12 R12"}));
    o->Script.Tasks[12].Active = 0;  // switched off from outside the runner
    EXPECT_EQ(f.Step(o), (Log{"t0 R0", "t9 R9"}));
}

TEST(ScriptRunner, StartTaskKeepsOrResetsThePosition) {
    ScriptFixture f;
    f.Sheet(0, 1, 3);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_NEXT);
    f.Cell(0, 0, 1, kHostGroup, kStopSelf);
    f.ProbeCell(0, 0, 2, 3, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1"}));
    EXPECT_EQ(o->Script.Tasks[0].Active, 0);
    EXPECT_EQ(f.Step(o), Log{});
    // Kept position: the task resumes on the cell after the one that stopped it.
    o->Script.StartTask(0, true);
    EXPECT_EQ(f.Step(o), (Log{"t0 E3", "t0 R3"}));
    // Restart at the gate, entering it again (wait counter and phase reset).
    o->Script.Tasks[0].Wait = 55;
    o->Script.StartTask(0, false);
    EXPECT_EQ(o->Script.Tasks[0].Wait, 0);
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1"}));
    // Numbers outside 0-15 and sheets without a gate start nothing.
    o->Script.StartTask(-1, false);
    o->Script.StartTask(16, false);
    o->Script.StartTask(4, false);
    EXPECT_EQ(o->Script.Tasks[4].Active, 0);
}

TEST(ScriptRunner, RunawayTaskWritesTheErrorAndEndsTheStepButKeepsItsState) {
    ScriptFixture f;
    f.Sheet(0, 1, 3);
    for (int32_t y = 0; y < 3; ++y) f.ProbeCell(0, 0, y, y, SCRIPT_NEXT);
    f.Sheet(6, 1, 1);
    f.ProbeCell(6, 0, 0, 6, SCRIPT_STAY);
    f.script->GUID = 4321;
    HN_OBJECT* o = f.SpawnRunner();
    o->Script.StartTask(6, false);
    bool ended = true;
    Log log = f.Step(o, &ended);
    EXPECT_FALSE(ended);
    // 99 activations of task 0 (each enter, run, leave); task 6 does not run in this step.
    EXPECT_EQ(log.size(), 3u * (HN_SCRIPT::BUDGET - 1));
    for (const std::string& line : log) EXPECT_EQ(line.substr(0, 2), "t0");
    EXPECT_EQ(DebugError.Kind, DEBUG_ERROR::KIND_RUNAWAY_TASK);
    EXPECT_EQ(DebugError.RecordId, 4321);
    EXPECT_EQ(DebugError.Detail, 0);
    EXPECT_EQ(DebugError.World, f.world.get());
    // 99 cells from row 0 of a 3-row circle end on row 0 again (the 100th would have been row 0).
    EXPECT_EQ(o->Script.Tasks[0].Y, 0);
    EXPECT_EQ(DebugError.Count, 1);
    log = f.Step(o);
    EXPECT_EQ(DebugError.Count, 2);
    EXPECT_EQ(log.front(), "t0 E0");
}

TEST(ScriptRunner, FrameAndWaitRulesOfNop) {
    struct Case {
        uint8_t wait;
        int32_t frame;
        int32_t doneInStep;  // 1 = the step of entry, 0 = never within 6 steps
    };
    const Case cases[] = {
        {WAIT_NONE, 5, 1},    {WAIT_FRAMES, 0, 1},    {WAIT_FRAMES, 1, 2}, {WAIT_FRAMES, 3, 4},
        {WAIT_FRAMES, -4, 1}, {WAIT_COMPLETED, 0, 0}, {17, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptFixture f;
        f.Sheet(0, 1, 2);
        KT_SCRIPT_LOGIC& nop = f.Cell(0, 0, 0, 3, 0);  // the real CTRL Nop
        nop.WAIT = c.wait;
        nop.FRAME = c.frame;
        f.ProbeCell(0, 0, 1, 1, SCRIPT_STAY);
        HN_OBJECT* o = f.SpawnRunner();
        int32_t done = 0;
        for (int32_t step = 1; step <= 6 && done == 0; ++step)
            if (!f.Step(o).empty()) done = step;
        EXPECT_EQ(done, c.doneInStep) << "wait " << int(c.wait) << " frame " << c.frame;
    }
}

TEST(ScriptRunner, WaitRulesForInstantAndMoverCommands) {
    struct Case {
        uint8_t wait;
        int32_t instant, moverActive, moverIdle;
    };
    // Wait counter 0: the frame wait is done at its first run call.
    const Case cases[] = {
        {WAIT_NONE, SCRIPT_NEXT, SCRIPT_NEXT, SCRIPT_NEXT},
        {WAIT_COMPLETED, SCRIPT_NEXT, SCRIPT_STAY, SCRIPT_NEXT},
        {WAIT_FRAMES, SCRIPT_NEXT, SCRIPT_NEXT, SCRIPT_NEXT},
        {3, SCRIPT_STAY, SCRIPT_STAY, SCRIPT_STAY},
    };
    for (const Case& c : cases) {
        KT_SCRIPT_LOGIC cell;
        cell.WAIT = c.wait;
        HN_TASK task;
        EXPECT_EQ(ScriptWaitInstant(task, cell), c.instant) << int(c.wait);
        task.Wait = 0;
        EXPECT_EQ(ScriptWaitMover(task, cell, true), c.moverActive) << int(c.wait);
        task.Wait = 0;
        EXPECT_EQ(ScriptWaitMover(task, cell, false), c.moverIdle) << int(c.wait);
    }
    HN_TASK task;
    task.Wait = 1;
    EXPECT_EQ(ScriptFrameWait(task), SCRIPT_STAY);
    EXPECT_EQ(ScriptFrameWait(task), SCRIPT_NEXT);
    task.Wait = INT32_MIN;  // never wraps around to a long wait
    EXPECT_EQ(ScriptFrameWait(task), SCRIPT_NEXT);
    EXPECT_EQ(task.Wait, INT32_MIN);
}

TEST(ScriptLabels, InJumpsToTheFirstMatchingOutInRowOrder) {
    ScriptFixture f;
    f.Sheet(0, 4, 3, 1, 1);
    f.Cell(0, 1, 1, 2, 0).PARAM[0] = 5;  // LABEL In 5 (gate)
    f.Cell(0, 2, 1, 2, 1).PARAM[0] = 5;  // LABEL Out 5, nearer but later in row order
    f.ProbeCell(0, 2, 2, 8, SCRIPT_STAY);
    f.Cell(0, 0, 0, 2, 1).PARAM[0] = 4;  // another label
    f.Cell(0, 3, 0, 2, 1).PARAM[0] = 5;  // the first Out 5 in row order
    f.ProbeCell(0, 3, 1, 9, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    bool ended = true;
    EXPECT_EQ(f.Step(o, &ended), (Log{"t0 E9", "t0 R9"}));
    EXPECT_FALSE(ended);
    EXPECT_EQ(DebugError.Count, 0);
}

TEST(ScriptLabels, MissingOutWritesTheErrorAndStopsTheStep) {
    ScriptFixture f;
    f.Sheet(3, 2, 2);
    f.Cell(3, 0, 0, 2, 0).PARAM[0] = 77;
    f.Cell(3, 1, 1, 2, 1).PARAM[0] = 78;
    f.script->GUID = 99;
    HN_OBJECT* o = f.SpawnRunner();
    o->Script.StartTask(3, false);
    bool ended = false;
    f.Step(o, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(DebugError.Kind, DEBUG_ERROR::KIND_LABEL_NOT_FOUND);
    EXPECT_EQ(DebugError.RecordId, 99);
    EXPECT_EQ(DebugError.Detail, 3 * 65536 | 77);
    // Leave at the next activation, then the same cell is entered and fails again.
    f.Step(o, &ended);
    EXPECT_FALSE(ended);
    f.Step(o, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(DebugError.Count, 2);
}

TEST(ScriptTable, OutOfRangeAndEmptyEntriesRunCmdNone) {
    HN_SCRIPT_TABLE table = ScriptCommandTable;
    table[4][3] = nullptr;
    const std::pair<int32_t, int32_t> outside[] = {{-1, 0}, {12, 0}, {255, 3}, {3, 22},  {3, -1},
                                                   {0, 0},  {1, 0},  {2, 1},   {11, 21}, {4, 3}};
    for (auto [g, i] : outside) EXPECT_EQ(ScriptCommandFor(table, g, i), &CmdNone) << g << "/" << i;
    EXPECT_EQ(ScriptCommandFor(ScriptCommandTable, 2, 0), &CmdLabelIn);
    EXPECT_EQ(ScriptCommandFor(ScriptCommandTable, 3, 0), &CmdCtrlNop);
    EXPECT_EQ(ScriptCommandFor(ScriptCommandTable, 11, 4), &CmdPhysicsTorque);

    // A sheet of cells outside the table passes the task down like empty cells, and CmdNone continues.
    ScriptFixture f;
    f.Sheet(0, 1, 4);
    f.Cell(0, 0, 0, 200, 3);
    f.Cell(0, 0, 1, 3, 40);
    f.Cell(0, 0, 2, 11, 21);
    f.ProbeCell(0, 0, 3, 1, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1"}));
}

TEST(ScriptPositions, AJumpOffTheSheetStopsOnlyThatTask) {
    const std::pair<int32_t, int32_t> targets[] = {{50, 0}, {0, 50}, {-1, 0}, {0, -3}, {3, 0}};
    for (auto [x, y] : targets) {
        ScriptFixture f;
        f.Sheet(0, 3, 2);
        KT_SCRIPT_LOGIC& jump = f.Cell(0, 0, 0, kHostGroup, kJump);
        jump.PARAM[1] = x;
        jump.PARAM[2] = y;
        f.Sheet(1, 1, 1);
        f.ProbeCell(1, 0, 0, 1, SCRIPT_STAY);
        HN_OBJECT* o = f.SpawnRunner();
        o->Script.StartTask(1, false);
        bool ended = true;
        EXPECT_EQ(f.Step(o, &ended), (Log{"t1 E1", "t1 R1"})) << x << "," << y;
        EXPECT_FALSE(ended);
        EXPECT_EQ(o->Script.Tasks[0].Active, 0);
        // It can be started again; with no current cell it starts at its gate.
        o->Script.StartTask(0, true);
        EXPECT_EQ(o->Script.Tasks[0].Active, 1);
        EXPECT_EQ(o->Script.Tasks[0].X, 0);
        EXPECT_EQ(o->Script.Tasks[0].Y, 0);
    }
}

TEST(ScriptPositions, ShortCellListStopsTheTaskAtTheMissingCell) {
    ScriptFixture f;
    f.Sheet(0, 2, 3);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_NEXT);
    f.ProbeCell(0, 0, 1, 2, SCRIPT_NEXT);
    KT_SCRIPT_SHEET& s = f.script->Sheet[0];
    s.Cells.resize(3);  // damaged: SIZEX x SIZEY is 6
    s.LOGICNUM = 3;
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), (Log{"t0 E1", "t0 R1", "t0 L1", "t0 E2", "t0 R2", "t0 L2"}));
    EXPECT_EQ(o->Script.Tasks[0].Active, 0);
    EXPECT_EQ(f.Step(o), Log{});
}

TEST(ScriptPositions, ASheetStoringOnlyItsUsedCellsRunsThemAll) {
    // One column of 64 cells of which the file holds three, as LOGIC:n children.
    KT_NODE n;
    n.Init();
    n.WriteInt("VER", 3);
    KT_NODE& sheet = *n.CreateIndexedChild("SHEET", 0);
    sheet.WriteInt("LOGICNUM", 64);
    sheet.WriteInt("SIZEX", 1);
    sheet.WriteInt("SIZEY", 64);
    sheet.WriteInt("GATEX", 0);
    for (int32_t y : {0, 17, 63}) {
        KT_NODE& c = *sheet.CreateIndexedChild("LOGIC", y);
        c.WriteInt("GROUP", kHostGroup);
        c.WriteInt("INDEX", kProbeCmd);
        c.WriteInt("OUTDIR", y == 63 ? DIR_NONE : DIR_DOWN);
        c.WriteInt("PARAM000", y);
        c.WriteInt("PARAM001", SCRIPT_NEXT);
    }
    ScriptFixture f;
    f.script->Read(n);
    n.Free();
    HN_OBJECT* o = f.SpawnRunner();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(f.Step(o),
              (Log{"t0 E0", "t0 R0", "t0 L0", "t0 E17", "t0 R17", "t0 L17", "t0 E63", "t0 R63", "t0 L63"}));
}

TEST(ScriptPositions, SheetsWiderThan127AreCutAndFarGatesRefused) {
    ScriptFixture f;
    f.Sheet(0, 200, 1, 125, 0);
    for (int32_t x = 0; x < 200; ++x) f.ProbeCell(0, x, 0, x, SCRIPT_DONE, DIR_RIGHT);
    f.Sheet(1, 1, 300, 0, 130);
    f.ProbeCell(1, 0, 130, 1, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    o->Script.StartTask(1, false);
    EXPECT_EQ(o->Script.Tasks[0].EndX, 127);
    EXPECT_EQ(o->Script.Tasks[0].StartX, 125);
    EXPECT_EQ(o->Script.Tasks[1].Active, 0);  // gate row 130 cannot be held
    EXPECT_EQ(f.Step(o), (Log{"t0 E125", "t0 R125", "t0 L125"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 E126", "t0 R126", "t0 L126"}));
    EXPECT_EQ(f.Step(o), (Log{"t0 E125", "t0 R125", "t0 L125"}));  // column 127 lies beyond: back to the gate
}

TEST(ScriptCharacter, SpawnStartsTaskZeroOfTheGivenOrTemplateScript) {
    ScriptFixture f;
    f.Sheet(0, 1, 1);
    f.Sheet(2, 1, 1);
    f.script->RebuildGates();
    HN_OBJECT* o = f.world->SpawnObject(f.templ, f.script);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Script.pScript, f.script);
    EXPECT_EQ(o->Script.pObject, o);
    EXPECT_EQ(o->Script.pWorld, f.world.get());
    EXPECT_EQ(o->Script.Tasks[0].Active, 1);
    EXPECT_EQ(o->Script.Tasks[2].Active, 0);

    KT_REF ref(f.script->GUID);
    ref.pRecord = f.script;
    KT_OBJECT* withScript = f.Template();
    withScript->Scripts.push_back(ref);
    HN_OBJECT* p = f.world->SpawnObject(withScript, nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Script.pScript, f.script);
    EXPECT_EQ(p->Script.Tasks[0].Active, 1);

    HN_OBJECT* none = f.world->SpawnObject(f.Template(), nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->Script.HasScript());
    EXPECT_FALSE(none->Script.Run());
}

TEST(ScriptCharacter, DestroyedByItsScriptEndsTheUpdate) {
    ScriptFixture f;
    f.Sheet(0, 1, 2);
    f.ProbeCell(0, 0, 0, 1, SCRIPT_NEXT);
    f.Cell(0, 0, 1, kHostGroup, kKill);
    HN_OBJECT* o = f.SpawnRunner();
    ASSERT_NE(f.world->ScriptHost, nullptr);  // the world runs scripts through its own interpreter
    o->Local.vx = 2;
    const float x = o->Local.x;
    EXPECT_FALSE(o->Update());
    EXPECT_TRUE(o->KillMark);
    EXPECT_EQ(o->Local.x, x);  // no movement after the script stopped the step
    ASSERT_EQ(f.world->KillList.Count, 1);
    EXPECT_EQ(f.world->KillList[0], o);
}

TEST(ScriptCharacter, HostStartsTasksAndReleaseStopsThem) {
    ScriptFixture f;
    f.Sheet(0, 1, 1);
    f.Sheet(HN_SCRIPT::TASK_HIT, 1, 1);
    f.ProbeCell(HN_SCRIPT::TASK_HIT, 0, 0, 10, SCRIPT_STAY);
    HN_OBJECT* o = f.SpawnRunner();
    f.world->ScriptHost->StartTask(*o, HN_SCRIPT::TASK_HIT, false);
    EXPECT_EQ(o->Script.Tasks[HN_SCRIPT::TASK_HIT].Active, 1);
    f.world->ScriptHost->StartTask(*o, 99, false);  // ignored
    o->Script.EffectTransition[1] = std::make_unique<HN_EFFECT_TRANSITION>();
    o->Script.Release();
    EXPECT_EQ(o->Script.EffectTransition[1], nullptr);
    for (const HN_TASK& t : o->Script.Tasks) EXPECT_EQ(t.Active, 0);
    EXPECT_EQ(f.Step(o), Log{});
}

}  // namespace
