// CTRL commands run through the real command table: loops, branches, flags, tasks, signals, menus,
// priority, random numbers, life, buttons, the next stage, jumps and the game speed. Probe cells (in
// unused VAR entries of a copy of the table) log which cells ran.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/kt_script.h"
#include "runtime/runtime_test_util.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/script/hn_script_table.h"
#include "runtime/world/debug_error.h"
#include "runtime/world/hn_world.h"

namespace {

// Log of the probe cells reached, in run order. Probe is a free function in the command table, so
// it reaches the log through this global. Step clears it before each Run, so a result holds only
// the cells reached in that one step.
std::vector<int32_t> gRan;

// Logs PARAM000 on run and returns PARAM001.
HN_SCRIPT_RESULT Probe(HN_SCRIPT&, HN_TASK& t, const KT_SCRIPT_LOGIC& c) {
    // Only the run phase is logged. In any other phase the probe returns SCRIPT_NEXT and records
    // nothing, so one visit to a probe adds exactly one entry.
    if (t.Phase != PHASE_RUN) return SCRIPT_NEXT;
    gRan.push_back(c.PARAM[0]);
    // The cell's result comes from PARAM001, so the test picks how the task goes on. In the flag
    // test, SCRIPT_DONE ends the step and the next Step carries on at the row below.
    return static_cast<HN_SCRIPT_RESULT>(c.PARAM[1]);
}

// Each enum value below becomes a cell's INDEX within group kCtrl. The order must match the CTRL
// row of the command table, because a test picks a command only by this number.
constexpr uint8_t kCtrl = 3, kProbeGroup = 10, kProbe = 0;
enum : uint8_t {
    kNop = 0,
    kDestroy,
    kLoopIn,
    kLoopOut,
    kConditions,
    kFlag,
    kTaskRun,
    kTaskStop,
    kSendSig,
    kRecvSig,
    kClearSig,
    kMenu,
    kPriority,
    kRandom,
    kLife,
    kItem,
    kButton,
    kNext,
    kVarious,
    kGameSpd,
};

// Holds one empty script, one character template and a private table. Runners from SpawnRunner
// point at the private table, so the probe entry written in the constructor is what their probe
// cells dispatch to.
struct CtrlFixture : tess::test::RuntimeFixture {
    KT_SCRIPT* script = nullptr;
    KT_OBJECT* templ = nullptr;
    HN_SCRIPT_TABLE table = ScriptCommandTable;

    // The script and template exist before the probe entry is installed. gRan and DebugError are
    // reset because both outlive earlier fixtures made in the same test loop.
    CtrlFixture() : RuntimeFixture(24, 4) {
        script = NewScript();
        templ = Template();
        table[kProbeGroup][kProbe] = Probe;
        gRan.clear();
        // Tests that check DebugError.Kind rely on this reset, since an error left by an earlier
        // case would otherwise still be set.
        DebugError = DEBUG_ERROR{};
    }
    // Every sheet starts with no cells and GATEX -1. Only the sheets later passed to Sheet get a
    // gate at 0,0 and a grid of cells.
    KT_SCRIPT* NewScript() {
        auto* s = static_cast<KT_SCRIPT*>(project->NewRecord(KT_KIND_SCRIPT));
        for (KT_SCRIPT_SHEET& sheet : s->Sheet) {
            sheet.Cells.clear();
            sheet.LOGICNUM = 0;
            sheet.GATEX = -1;
        }
        return s;
    }
    // Builds a grid of sizeX by sizeY empty cells, each tagged with task n. LOGICNUM is set to the
    // cell count, so Sheet(0, 1, 4) gives a single column of four cells with LOGICNUM 4. Later
    // Cell calls overwrite single cells in place.
    static void Sheet(KT_SCRIPT* s, int32_t n, int32_t sizeX, int32_t sizeY) {
        KT_SCRIPT_SHEET& sheet = s->Sheet[static_cast<size_t>(n)];
        sheet.SIZEX = sizeX;
        sheet.SIZEY = sizeY;
        sheet.GATEX = sheet.GATEY = 0;
        sheet.Cells.assign(static_cast<size_t>(sizeX) * static_cast<size_t>(sizeY), KT_SCRIPT_LOGIC{});
        for (KT_SCRIPT_LOGIC& c : sheet.Cells) c.Task = static_cast<uint8_t>(n);
        sheet.LOGICNUM = static_cast<int32_t>(sheet.Cells.size());
    }
    void Sheet(int32_t n, int32_t sizeX, int32_t sizeY) { Sheet(script, n, sizeX, sizeY); }
    // Params are pairs of PARAM index and value. Slots not listed keep the zero that Sheet gave
    // them. The default OUTDIR is DIR_DOWN, so unset cells chain down their column.
    static KT_SCRIPT_LOGIC& Cell(KT_SCRIPT* s, int32_t n, int32_t x, int32_t y, uint8_t group, uint8_t index,
                                 std::initializer_list<std::pair<int, int32_t>> params = {},
                                 uint8_t wait = WAIT_NONE, int32_t frame = 0, uint8_t dir = DIR_DOWN) {
        KT_SCRIPT_LOGIC& c = *s->Sheet[static_cast<size_t>(n)].CellAt(x, y);
        c.GROUP = group;
        c.INDEX = index;
        c.OUTDIR = dir;
        c.WAIT = wait;
        c.FRAME = frame;
        for (auto [p, v] : params) c.PARAM[static_cast<size_t>(p)] = v;
        return c;
    }
    KT_SCRIPT_LOGIC& Ctrl(int32_t x, int32_t y, uint8_t index,
                          std::initializer_list<std::pair<int, int32_t>> params = {},
                          uint8_t wait = WAIT_NONE, int32_t frame = 0, uint8_t dir = DIR_DOWN) {
        return Cell(script, 0, x, y, kCtrl, index, params, wait, frame, dir);
    }
    // The default result is SCRIPT_STAY. n chooses the sheet, which is also the task number that
    // Sheet stamped on the cell.
    void ProbeAt(int32_t x, int32_t y, int32_t id, int32_t result = SCRIPT_STAY, int32_t n = 0) {
        Cell(script, n, x, y, kProbeGroup, kProbe, {{0, id}, {1, result}});
    }
    // Links the GUID parameter `param` of `cell` to record `guid`.
    void LinkRef(KT_SCRIPT_LOGIC& cell, int32_t param, int32_t guid) {
        // GuidParams fills params with the PARAM indices that hold GUIDs and returns their count.
        // Ref slot i belongs to the i-th of those, so a param not in the list gets only the raw
        // value and no linked ref.
        cell.PARAM[static_cast<size_t>(param)] = guid;
        int32_t params[KT_SCRIPT_LOGIC::MAX_REFS];
        const int32_t count = cell.GuidParams(params);
        for (int32_t i = 0; i < count; ++i)
            if (params[i] == param) {
                cell.Ref[static_cast<size_t>(i)] = KT_REF(guid);
                cell.Ref[static_cast<size_t>(i)].Link(*project);
            }
    }
    // RebuildGates runs after the test has written its cells and before the spawn. If SpawnObject
    // fails, nullptr comes back before pTable is set.
    HN_OBJECT* SpawnRunner(KT_SCRIPT* s = nullptr) {
        if (s == nullptr) s = script;
        s->RebuildGates();
        HN_OBJECT* o = world->SpawnObject(templ, s);
        if (o == nullptr) return nullptr;
        o->Script.pTable = &table;
        return o;
    }
    // Each call is exactly one Run of the object's script. Run's bool goes to stopped; the Destroy
    // test expects true once the character is queued for removal.
    std::vector<int32_t> Step(HN_OBJECT* o, bool* stopped = nullptr) {
        gRan.clear();
        const bool r = o->Script.Run();
        if (stopped != nullptr) *stopped = r;
        return gRan;
    }
};

using Ran = std::vector<int32_t>;

// ---- Destroy ----

TEST(CmdCtrl, DestroyQueuesTheCharacterOnceAndEndsTheScriptStep) {
    CtrlFixture f;
    f.Sheet(0, 1, 2);
    f.Ctrl(0, 0, kDestroy);
    f.ProbeAt(0, 1, 1);
    HN_OBJECT* o = f.SpawnRunner();
    ASSERT_NE(o, nullptr);
    bool stopped = false;
    // An empty log means the probe below the Destroy cell never ran in that step.
    EXPECT_EQ(f.Step(o, &stopped), Ran{});
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(o->KillMark);
    ASSERT_EQ(f.world->KillList.Count, 1);
    EXPECT_EQ(f.world->KillList[0], o);
    // Run again before the world freed it: no second entry on the kill list, the step still stops.
    f.Step(o, &stopped);
    EXPECT_EQ(f.world->KillList.Count, 1);
}

// ---- Loops ----

TEST(CmdCtrl, LoopRunsItsBodyCountTimesAndAtLeastOnce) {
    // count is PARAM001 of LoopIn, and runs is how often the body probe should log. Zero and
    // negative counts still run the body once.
    struct Case {
        int32_t count;
        size_t runs;
    };
    // The body probe returns SCRIPT_NEXT, so the whole loop finishes inside one Step. PARAM000
    // value 5 pairs the LoopIn with its LoopOut.
    for (const Case c : {Case{3, 3}, Case{1, 1}, Case{0, 1}, Case{-7, 1}, Case{40, 40}}) {
        CtrlFixture f;
        f.Sheet(0, 1, 4);
        f.Ctrl(0, 0, kLoopIn, {{0, 5}, {1, c.count}});
        f.ProbeAt(0, 1, 1, SCRIPT_NEXT);
        f.Ctrl(0, 2, kLoopOut, {{0, 5}});
        f.ProbeAt(0, 3, 2);
        HN_OBJECT* o = f.SpawnRunner();
        const Ran ran = f.Step(o);
        ASSERT_FALSE(ran.empty());
        EXPECT_EQ(ran.back(), 2) << c.count;
        // The extra entry is probe 2 below LoopOut. For example, count 3 logs {1,1,1,2}, which is
        // size 4.
        EXPECT_EQ(ran.size(), c.runs + 1) << c.count;
    }
}

// LoopIn points right, so after each pass LoopOut sends control back to column 1. When the count
// of 2 is used up, control leaves LoopOut downward to probe 2, which gives {1,1,2}.
TEST(CmdCtrl, LoopToTheRightReturnsToTheNextColumn) {
    CtrlFixture f;
    f.Sheet(0, 3, 2);
    f.Ctrl(0, 0, kLoopIn, {{0, 0}, {1, 2}}, WAIT_NONE, 0, DIR_RIGHT);
    f.Cell(f.script, 0, 1, 0, kProbeGroup, kProbe, {{0, 1}, {1, SCRIPT_NEXT}}).OUTDIR = DIR_RIGHT;
    f.Ctrl(2, 0, kLoopOut, {{0, 0}});
    f.ProbeAt(2, 1, 2);
    EXPECT_EQ(f.Step(f.SpawnRunner()), (Ran{1, 1, 2}));
}

TEST(CmdCtrl, LoopNumbersOutsideTheTaskDoNothingAndLoopOutStays) {
    // Loop numbers 16, 100 and -1 fall outside the task's Loop slots. LoopIn stores no count, and
    // LoopOut then holds the task, so the second step logs nothing.
    for (int32_t n : {16, 100, -1}) {
        CtrlFixture f;
        f.Sheet(0, 1, 4);
        f.Ctrl(0, 0, kLoopIn, {{0, n}, {1, 3}});
        f.ProbeAt(0, 1, 1, SCRIPT_NEXT);
        f.Ctrl(0, 2, kLoopOut, {{0, n}});
        f.ProbeAt(0, 3, 2);
        HN_OBJECT* o = f.SpawnRunner();
        EXPECT_EQ(f.Step(o), Ran{1}) << n;
        EXPECT_EQ(f.Step(o), Ran{}) << n;
        for (const HN_LOOP& l : o->Script.Tasks[0].Loop) EXPECT_EQ(l.Count, 0);
    }
}

// The probe ends each step with SCRIPT_DONE. After the first step, each Step passes LoopOut and
// LoopIn and wraps to the gate to reach the probe again. The task stays active, and the off-sheet
// return row reports no debug error.
TEST(CmdCtrl, LoopInOnTheLastRowReturnsToTheGateInsteadOfLeavingTheSheet) {
    CtrlFixture f;
    f.Sheet(0, 1, 3);
    f.ProbeAt(0, 0, 1, SCRIPT_DONE);
    f.Ctrl(0, 1, kLoopOut, {{0, 0}});
    f.Ctrl(0, 2, kLoopIn, {{0, 0}, {1, 3}});  // its return position (row 3) is off the sheet
    HN_OBJECT* o = f.SpawnRunner();
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.Step(o), Ran{1}) << i;
        EXPECT_EQ(o->Script.Tasks[0].Active, 1);
    }
    EXPECT_EQ(DebugError.Kind, 0);
}

// ---- Conditions ----

TEST(CmdCtrl, ConditionsComparesParameterAOrBWithTheValue) {
    // cmp selects the comparison and side selects the operand: 0 is ParamA, 1 is ParamB. A true
    // result goes right to probe 1; otherwise control goes down to probe 2.
    struct Case {
        int32_t cmp, side, a, b, value;
        bool branch;
    };
    // The cases pin down each comparison. cmp 2 with A 6 against 5 branches but A 5 does not, so 2
    // is strictly greater. cmp 3 branches for B -4 against -3 but not -3 against -3. cmp 4 and -1
    // never branch.
    const Case cases[] = {
        {0, 0, 5, 9, 5, true},    {0, 0, 5, 9, 9, false},  {0, 1, 5, 9, 9, true},  {1, 0, 5, 9, 5, false},
        {1, 1, 5, 9, 5, true},    {2, 0, 6, 0, 5, true},   {2, 0, 5, 0, 5, false}, {3, 1, 0, -4, -3, true},
        {3, 1, 0, -3, -3, false}, {0, 2, 5, 9, 0, true},   {3, 2, 5, 9, 1, true},  {2, 2, 5, 9, 0, false},
        {4, 0, 5, 5, 5, false},   {-1, 0, 5, 5, 5, false},
    };
    for (const Case& c : cases) {
        CtrlFixture f;
        f.Sheet(0, 2, 2);
        f.Ctrl(0, 0, kConditions, {{0, c.cmp}, {1, c.side}, {2, c.value}});
        f.ProbeAt(1, 0, 1);
        f.ProbeAt(0, 1, 2);
        HN_OBJECT* o = f.SpawnRunner();
        o->ParamA = c.a;
        o->ParamB = c.b;
        EXPECT_EQ(f.Step(o), Ran{c.branch ? 1 : 2}) << c.cmp << " " << c.side << " " << c.value;
    }
}

// ---- Flag ----

TEST(CmdCtrl, FlagSetsAndClearsMainFlagBitsAndTheGaugeObject) {
    CtrlFixture f;
    f.Sheet(0, 1, 5);
    // PARAM000 is a bit number and PARAM001 is the new state. Any nonzero value sets the bit, as
    // the 7 in the next cell shows.
    f.Ctrl(0, 0, kFlag, {{0, 14}, {1, 1}});
    f.Ctrl(0, 1, kFlag, {{0, 33}, {1, 7}});  // bit 33 is bit 1
    // The probe ends the first step after both flag cells. The second step starts at row 3 and
    // clears only bit 14.
    f.ProbeAt(0, 2, 1, SCRIPT_DONE);
    f.Ctrl(0, 3, kFlag, {{0, 14}, {1, 0}});
    f.ProbeAt(0, 4, 2);
    HN_OBJECT* o = f.SpawnRunner();
    o->MainFlag = 0;
    f.Step(o);
    // Setting bit 14 gives MF_LIFE_GAUGE and also makes this character the world's GaugeObject.
    EXPECT_EQ(o->MainFlag, MF_LIFE_GAUGE | MF_CAN_DEFEND);
    EXPECT_EQ(f.world->GaugeObject, o);
    f.Step(o);
    EXPECT_EQ(o->MainFlag, MF_CAN_DEFEND);
    EXPECT_EQ(f.world->GaugeObject, nullptr);
}

// Clearing bit 14 resets GaugeObject only when it points at the runner. Here it points at another
// character, so it stays.
TEST(CmdCtrl, ClearingTheGaugeBitKeepsAnotherCharactersGauge) {
    CtrlFixture f;
    f.Sheet(0, 1, 2);
    f.Ctrl(0, 0, kFlag, {{0, 14}, {1, 0}});
    f.ProbeAt(0, 1, 1);
    HN_OBJECT* other = f.Spawn(f.templ, 0, 0);
    f.world->GaugeObject = other;
    f.Step(f.SpawnRunner());
    EXPECT_EQ(f.world->GaugeObject, other);
}

// ---- Tasks ----

TEST(CmdCtrl, TaskStopOfItsOwnTaskLeavesTheCellAndResumesThereWhenStartedKeepingPosition) {
    // Stopping its own task ends the step with nothing logged. It leaves Y on the next row and
    // sets Active to 0, so a second Step does nothing. StartTask with true resumes at row 1, and
    // the probe logs.
    CtrlFixture f;
    f.Sheet(0, 1, 2);
    f.Ctrl(0, 0, kTaskStop, {{0, 0}});
    f.ProbeAt(0, 1, 1);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), Ran{});
    EXPECT_EQ(o->Script.Tasks[0].Active, 0);
    EXPECT_EQ(o->Script.Tasks[0].Y, 1);
    EXPECT_EQ(f.Step(o), Ran{});
    o->Script.StartTask(0, true);
    EXPECT_EQ(f.Step(o), Ran{1});
}

TEST(CmdCtrl, TaskRunStartsAnotherTaskAtItsGateOrWhereItStood) {
    // restart is PARAM001 of the second TaskRun. Task 3 has two probes, each ending its step, so
    // where it resumes shows whether it went back to the gate.
    for (int32_t restart : {0, 1}) {
        CtrlFixture f;
        f.Sheet(0, 1, 5);
        f.ProbeAt(0, 0, 100, SCRIPT_DONE);
        f.Ctrl(0, 1, kTaskRun, {{0, 3}, {1, 0}});
        f.ProbeAt(0, 2, 101, SCRIPT_DONE);
        f.Ctrl(0, 3, kTaskRun, {{0, 3}, {1, restart}});
        f.ProbeAt(0, 4, 102);
        f.Sheet(3, 1, 2);
        f.ProbeAt(0, 0, 30, SCRIPT_DONE, 3);
        f.ProbeAt(0, 1, 31, SCRIPT_DONE, 3);
        HN_OBJECT* o = f.SpawnRunner();
        EXPECT_EQ(f.Step(o), Ran{100});
        // Task 0 logs before task 3 in the same Run, so a task started by TaskRun runs within the
        // same step.
        EXPECT_EQ(f.Step(o), (Ran{101, 30}));  // a task that never ran starts at its gate
        // A nonzero restart sends task 3 back to its gate (30). Zero resumes at row 1 where it
        // stopped (31).
        EXPECT_EQ(f.Step(o), (Ran{102, restart != 0 ? 30 : 31}));
    }
}

TEST(CmdCtrl, TaskNumbersOutsideTheRunnerAreIgnored) {
    // Task numbers 16, -1 and 1000000 are skipped. Both cells pass on within one step, and task 0
    // stays active.
    for (int32_t n : {16, -1, 1000000}) {
        CtrlFixture f;
        f.Sheet(0, 1, 3);
        f.Ctrl(0, 0, kTaskRun, {{0, n}});
        f.Ctrl(0, 1, kTaskStop, {{0, n}});
        f.ProbeAt(0, 2, 1);
        HN_OBJECT* o = f.SpawnRunner();
        EXPECT_EQ(f.Step(o), Ran{1}) << n;
        EXPECT_EQ(o->Script.Tasks[0].Active, 1);
    }
}

// ---- Signals ----

TEST(CmdCtrl, SendSigCombinesTheValueByMode) {
    // Each case sends value sent to the runner's own signal 4 while it holds start. PARAM004 is
    // the mode, and the modes follow from the expected values.
    struct Case {
        int32_t mode, start, sent, expected;
    };
    // 0 sets and 1 adds, where INT32_MAX plus 1 wraps to INT32_MIN. 2 subtracts and 3 multiplies,
    // where 65536 times 65536 wraps to 0. 4 divides: 7/3 gives 2, a divisor of 0 keeps 7, and
    // INT32_MIN/-1 keeps INT32_MIN. Modes 5 and -1 leave the value, yet every case still marks the
    // signal received.
    const Case cases[] = {
        {0, 7, 3, 3},
        {1, 7, 3, 10},
        {2, 7, 3, 4},
        {3, 7, 3, 21},
        {4, 7, 3, 2},
        {4, 7, 0, 7},
        {5, 7, 3, 7},
        {-1, 7, 3, 7},
        {1, INT32_MAX, 1, INT32_MIN},
        {4, INT32_MIN, -1, INT32_MIN},
        {3, 65536, 65536, 0},
    };
    for (const Case& c : cases) {
        CtrlFixture f;
        f.Sheet(0, 1, 2);
        f.Ctrl(0, 0, kSendSig, {{0, 0}, {2, 4}, {3, c.sent}, {4, c.mode}});
        f.ProbeAt(0, 1, 1);
        HN_OBJECT* o = f.SpawnRunner();
        o->Signals[4].Value = c.start;
        f.Step(o);
        EXPECT_EQ(o->Signals[4].Received, 1) << c.mode;
        EXPECT_EQ(o->Signals[4].Value, c.expected) << c.mode << " " << c.start << " " << c.sent;
    }
}

// PARAM000 picks the target: 0 for self, 1 for parent, 2 for children. With children, PARAM001 is
// a child slot, and 16 means all slots. PARAM005 with PARAM006 set sends a local variable instead
// of PARAM003.
TEST(CmdCtrl, SendSigReachesParentChildrenAndNobodyForBadNumbers) {
    CtrlFixture f;
    f.Sheet(0, 1, 7);
    f.Ctrl(0, 0, kSendSig, {{0, 2}, {1, 16}, {2, 1}, {3, 11}});          // every child
    f.Ctrl(0, 1, kSendSig, {{0, 2}, {1, 1}, {2, 2}, {3, 12}});           // child slot 1
    f.Ctrl(0, 2, kSendSig, {{0, 1}, {2, 3}, {3, 13}});                   // parent
    f.Ctrl(0, 3, kSendSig, {{0, 0}, {2, 16}, {3, 14}});                  // signal 16: nothing
    f.Ctrl(0, 4, kSendSig, {{0, 0}, {2, 5}, {5, 64}, {6, 1}});           // variable 64: nothing
    f.Ctrl(0, 5, kSendSig, {{0, 0}, {2, 6}, {3, 99}, {5, 63}, {6, 1}});  // variable 63
    f.ProbeAt(0, 6, 1);
    HN_OBJECT* parent = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* a = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* b = f.Spawn(f.templ, 0, 0);
    HN_OBJECT* o = f.SpawnRunner();
    o->ParentSerial = parent->Serial;
    o->ChildSlots[0] = a->Serial;
    o->ChildSlots[1] = b->Serial;
    // No object has this serial. The test only checks that the send to every child still reaches a
    // and b.
    o->ChildSlots[2] = 999999;  // gone
    o->Locals[63] = -8;
    f.Step(o);
    EXPECT_EQ(a->Signals[1].Value, 11);
    EXPECT_EQ(b->Signals[1].Value, 11);
    EXPECT_EQ(a->Signals[2].Received, 0);
    EXPECT_EQ(b->Signals[2].Value, 12);
    EXPECT_EQ(parent->Signals[3].Value, 13);
    EXPECT_EQ(o->Signals[5].Received, 0);
    // Variable 63 is sent, so Locals[63] of -8 arrives. Variable 64 and signal 16 are out of range
    // and reach no signal at all, as the loop below confirms.
    EXPECT_EQ(o->Signals[6].Value, -8);
    for (int32_t i = 0; i < HN_OBJECT::SIGNALS; ++i)
        if (i != 6) {
            EXPECT_EQ(o->Signals[static_cast<size_t>(i)].Received, 0) << i;
        }
}

TEST(CmdCtrl, RecvSigWaitsForASignalAndCompares) {
    CtrlFixture f;
    f.Sheet(0, 2, 2);
    // PARAM002 is the signal to compare, 3, and PARAM003 is the value, 10. While no received flag
    // is set, the cell holds and logs nothing.
    f.Ctrl(0, 0, kRecvSig, {{0, 1}, {1, 2}, {2, 3}, {3, 10}});
    f.ProbeAt(1, 0, 1);
    f.ProbeAt(0, 1, 2);
    HN_OBJECT* o = f.SpawnRunner();
    EXPECT_EQ(f.Step(o), Ran{});
    EXPECT_EQ(f.Step(o), Ran{});
    // The flag set here is on signal 9, not the compared signal 3, yet the wait still ends. Then
    // 11 against 10 branches right.
    o->Signals[9].Received = 1;  // any received flag ends the wait
    o->Signals[3].Value = 11;
    EXPECT_EQ(f.Step(o), Ran{1});
    EXPECT_EQ(o->Signals[9].Received, 1);  // flags stay
}

TEST(CmdCtrl, RecvSigComparesWithAVariableAndNeverBranchesOnBadNumbers) {
    struct Case {
        int32_t signal, variable, useVar;
        bool branch;
    };
    // Signal 3 holds 5, and Locals[7] is also 5, so only the first case is equal. Signals 16 and
    // -1 and variable 64 are out of range, so those cases take the down branch.
    for (const Case c : {Case{3, 7, 1, true}, Case{16, 7, 1, false}, Case{-1, 7, 0, false},
                         Case{3, 64, 1, false}, Case{3, 64, 0, false}}) {
        CtrlFixture f;
        f.Sheet(0, 2, 2);
        // PARAM000 0 means no wait, so the cell decides on the first step even though nothing was
        // received. With PARAM005 set, it compares against Locals[PARAM004] instead of PARAM003.
        f.Ctrl(0, 0, kRecvSig, {{0, 0}, {1, 0}, {2, c.signal}, {3, 1}, {4, c.variable}, {5, c.useVar}});
        f.ProbeAt(1, 0, 1);
        f.ProbeAt(0, 1, 2);
        HN_OBJECT* o = f.SpawnRunner();
        o->Signals[3].Value = 5;
        o->Locals[7] = 5;
        EXPECT_EQ(f.Step(o), Ran{c.branch ? 1 : 2}) << c.signal << " " << c.variable;
    }
}

TEST(CmdCtrl, ClearSigClearsOneOrAllKeepingValuesOnRequest) {
    struct Case {
        // all is PARAM000, number is PARAM001 and keep is PARAM002. keep decides whether a cleared
        // signal keeps its value. Out-of-range numbers clear nothing.
        int32_t all, number, keep;
        bool clears3, clears5, keeps;
    };
    for (const Case c : {Case{1, 0, 0, true, true, false}, Case{1, 0, 1, true, true, true},
                         Case{0, 3, 0, true, false, false}, Case{0, 16, 0, false, false, true},
                         Case{0, -2, 0, false, false, true}}) {
        CtrlFixture f;
        f.Sheet(0, 1, 2);
        f.Ctrl(0, 0, kClearSig, {{0, c.all}, {1, c.number}, {2, c.keep}});
        f.ProbeAt(0, 1, 1);
        HN_OBJECT* o = f.SpawnRunner();
        o->Signals[3] = HN_SIGNAL{1, 30};
        o->Signals[5] = HN_SIGNAL{1, 50};
        f.Step(o);
        EXPECT_EQ(o->Signals[3].Received, c.clears3 ? 0 : 1);
        EXPECT_EQ(o->Signals[5].Received, c.clears5 ? 0 : 1);
        if (c.clears3) {
            EXPECT_EQ(o->Signals[3].Value, c.keeps ? 30 : 0);
        }
    }
}

// ---- Menu ----

struct MenuFixture : CtrlFixture {
    // The item script's menu sheet is a single Nop cell with WAIT_COMPLETED, so each item's menu
    // task stays active until EndItemTasks clears it.
    KT_SCRIPT* itemScript = nullptr;
    HN_OBJECT* menu = nullptr;
    std::vector<HN_OBJECT*> items;

    // cancel is PARAM000, leftRight is PARAM001 and system is PARAM008. The Menu cell waits with
    // WAIT_COMPLETED, and the probe below only logs once the menu is done.
    explicit MenuFixture(int32_t count, int32_t cancel = 1, int32_t leftRight = 0, int32_t system = 1) {
        Sheet(0, 1, 2);
        Ctrl(0, 0, kMenu, {{0, cancel}, {1, leftRight}, {8, system}}, WAIT_COMPLETED);
        ProbeAt(0, 1, 1);
        itemScript = NewScript();
        Sheet(itemScript, HN_SCRIPT::TASK_MENU, 1, 1);
        Cell(itemScript, HN_SCRIPT::TASK_MENU, 0, 0, kCtrl, kNop, {}, WAIT_COMPLETED);
        itemScript->RebuildGates();
        // Items get their menu task started before the menu exists. The menu finds them only
        // through ChildSlots, filled in order after the spawn.
        for (int32_t i = 0; i < count; ++i) {
            HN_OBJECT* item = world->SpawnObject(templ, itemScript);
            item->Script.StartTask(HN_SCRIPT::TASK_MENU, false);
            items.push_back(item);
        }
        menu = SpawnRunner();
        for (int32_t i = 0; i < count; ++i) menu->ChildSlots[static_cast<size_t>(i)] = items[i]->Serial;
    }
    // Collects each item's signal 0 value in slot order. The menu reports focus and results
    // through that signal.
    std::vector<int32_t> ItemSignals() const {
        std::vector<int32_t> v;
        for (HN_OBJECT* item : items) v.push_back(item->Signals[0].Value);
        return v;
    }
    // The bits count as pressed for exactly one Run, then are cleared, so each call is one press.
    void Press(uint32_t bits) {
        world->Pressed = bits;
        Step(menu);
        world->Pressed = 0;
    }
    // Marks every item's menu task as finished, which the menu waits for before it reports its own
    // result.
    void EndItemTasks() {
        for (HN_OBJECT* item : items) item->Script.Tasks[HN_SCRIPT::TASK_MENU].Active = 0;
    }
};

TEST(CmdCtrlMenu, CursorMovesAndWrapsAndDecideSignalsEveryItem) {
    MenuFixture f(3);
    EXPECT_EQ(f.Step(f.menu), Ran{});  // the Menu cell waits; the mover focuses item 0
    // State 1 means all items were ready and item 0 got the focus value 1.
    EXPECT_EQ(f.menu->Script.Menu.State, 1);
    EXPECT_EQ(f.ItemSignals(), (std::vector<int32_t>{1, 0, 0}));
    f.Press(0x1000);  // up from 0 wraps to the last item
    EXPECT_EQ(f.menu->Script.Menu.Cursor, 2);
    // The item losing focus gets 2 and the newly focused one gets 1.
    EXPECT_EQ(f.ItemSignals(), (std::vector<int32_t>{2, 0, 1}));
    f.Press(0x2000);  // down from the last wraps to 0
    EXPECT_EQ(f.menu->Script.Menu.Cursor, 0);
    f.Press(0x2000);
    f.Press(0x4000);  // left does nothing without left-right selection
    EXPECT_EQ(f.menu->Script.Menu.Cursor, 1);
    EXPECT_EQ(f.ItemSignals(), (std::vector<int32_t>{2, 1, 2}));
    f.Press(0x1);
    // Deciding with the cursor on item 1 gives it 3 and the other items 4. Every item's signal 0
    // is marked received.
    EXPECT_EQ(f.ItemSignals(), (std::vector<int32_t>{4, 3, 4}));
    for (HN_OBJECT* item : f.items) EXPECT_EQ(item->Signals[0].Received, 1);
    EXPECT_EQ(f.menu->Script.Menu.State, 2);
    f.Step(f.menu);  // the items' menu tasks still run
    EXPECT_EQ(f.menu->Script.Menu.State, 2);
    f.EndItemTasks();
    f.Step(f.menu);
    // After the item tasks end, the menu's own signal 0 gets the decided cursor, 1. The system
    // flag also copies that cursor into PlayerType.
    EXPECT_EQ(f.menu->Signals[0].Value, 1);
    EXPECT_EQ(f.menu->Signals[0].Received, 1);
    EXPECT_EQ(f.world->PlayerType, 1);
    EXPECT_EQ(f.Step(f.menu), Ran{});  // state 3 stops the mover after the tasks ran
    EXPECT_EQ(f.menu->Script.Menu.Active, 0);
    EXPECT_EQ(f.Step(f.menu), Ran{1});  // WAIT 1 ends with the mover
}

// A cancel gives every item 4 and the menu signal -1, and PlayerType stays at the 0 set here.
TEST(CmdCtrlMenu, CancelGivesEveryItemFourAndTheMenuMinusOne) {
    MenuFixture f(2, 1, 1);
    f.world->PlayerType = 0;
    f.Step(f.menu);
    f.Press(0x8000);  // right moves with left-right selection
    EXPECT_EQ(f.menu->Script.Menu.Cursor, 1);
    f.Press(0x2);
    EXPECT_EQ(f.ItemSignals(), (std::vector<int32_t>{4, 4}));
    f.EndItemTasks();
    f.Step(f.menu);
    EXPECT_EQ(f.menu->Signals[0].Value, -1);
    EXPECT_EQ(f.world->PlayerType, 0);  // a cancel selects no player
}

TEST(CmdCtrlMenu, CancelIsIgnoredWhenNotAllowedAndTheMenuWaitsForItsItems) {
    // With cancel 0, the same press leaves State at 1. State stays 0 until every item's menu task
    // is active again.
    MenuFixture f(2, 0);
    f.items[1]->Script.Tasks[HN_SCRIPT::TASK_MENU].Active = 0;
    f.Step(f.menu);
    EXPECT_EQ(f.menu->Script.Menu.State, 0);  // one item not ready yet
    f.items[1]->Script.StartTask(HN_SCRIPT::TASK_MENU, false);
    f.Step(f.menu);
    EXPECT_EQ(f.menu->Script.Menu.State, 1);
    f.Press(0x2);
    EXPECT_EQ(f.menu->Script.Menu.State, 1);
}

TEST(CmdCtrlMenu, AMenuWithoutItemsStillAnswersButtonZero) {
    // With no items, presses cannot move the cursor from 0. Deciding still reports 0 on the menu's
    // signal 0 and then stops the menu.
    MenuFixture f(0);
    f.Step(f.menu);
    f.Press(0x1000);
    EXPECT_EQ(f.menu->Script.Menu.Cursor, 0);
    f.Press(0x1);
    f.Step(f.menu);
    EXPECT_EQ(f.menu->Signals[0].Received, 1);
    EXPECT_EQ(f.menu->Signals[0].Value, 0);
    f.Step(f.menu);
    EXPECT_EQ(f.menu->Script.Menu.Active, 0);
}

// ---- Priority, Random, Life, Item ----

TEST(CmdCtrl, PrioritySetsThePriorityAndZOffset) {
    struct Case {
        int32_t prio, z, useVar, var;
        int32_t expectPrio, expectZ;
    };
    // Worked cases: priority 0 and -2 both give 3. With PARAM002 set, Z comes from
    // Locals[PARAM003], so var 10 gives 77. Var 64 leaves ZOffset at 9 but still applies priority
    // 2.
    for (const Case c : {Case{5, -3, 0, 0, 5, -3}, Case{0, 4, 0, 0, 3, 4}, Case{-2, 4, 1, 10, 3, 77},
                         Case{2, 4, 1, 64, 2, 9}}) {
        CtrlFixture f;
        f.Sheet(0, 1, 2);
        f.Ctrl(0, 0, kPriority, {{0, c.prio}, {1, c.z}, {2, c.useVar}, {3, c.var}});
        f.ProbeAt(0, 1, 1);
        HN_OBJECT* o = f.SpawnRunner();
        o->Locals[10] = 77;
        o->ZOffset = 9;
        f.Step(o);
        EXPECT_EQ(o->DisplayPriority, c.expectPrio);
        EXPECT_EQ(o->ZOffset, c.expectZ);
    }
}

TEST(CmdCtrl, RandomAlwaysBranchesAt100AndNeverAt0) {
    // PARAM000 is a percentage. 100 and above branch right every time, 0 and below never do, for
    // all 50 steps.
    for (int32_t p : {0, 100, -5, 1000}) {
        CtrlFixture f;
        f.Sheet(0, 2, 2);
        f.Ctrl(0, 0, kRandom, {{0, p}});
        f.Cell(f.script, 0, 1, 0, kProbeGroup, kProbe, {{0, 1}, {1, SCRIPT_DONE}});
        f.Cell(f.script, 0, 0, 1, kProbeGroup, kProbe, {{0, 2}, {1, SCRIPT_DONE}});
        HN_OBJECT* o = f.SpawnRunner();
        for (int i = 0; i < 50; ++i) EXPECT_EQ(f.Step(o), Ran{p >= 100 ? 1 : 2}) << p;
    }
}

TEST(CmdCtrl, RandomDrawsFromTheGameGenerator) {
    CtrlFixture f;
    f.Sheet(0, 2, 2);
    f.Ctrl(0, 0, kRandom, {{0, 50}});
    f.Cell(f.script, 0, 1, 0, kProbeGroup, kProbe, {{0, 1}, {1, SCRIPT_DONE}});
    f.Cell(f.script, 0, 0, 1, kProbeGroup, kProbe, {{0, 2}, {1, SCRIPT_DONE}});
    HN_OBJECT* o = f.SpawnRunner();
    // Seeding the project's first generator and a second Mt19937 with the same seed predicts each
    // outcome. The test relies on one draw per step, branching when Next() % 100 is below 50.
    f.project->Random[0].Seed(1234);
    Mt19937 copy;
    copy.Seed(1234);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(f.Step(o), Ran{copy.Next() % 100 < 50 ? 1 : 2});
}

TEST(CmdCtrl, LifeBranchesAtOrBelowThePercentage) {
    struct Case {
        int32_t life, max, percent, waitFlag;
        Ran ran;
    };
    // Life branches when life*100/max is at or below the percentage. For example, -3/10 gives -30,
    // which passes at -30, and 51/100 fails at 50. With PARAM001 set, a failing test logs nothing
    // instead of going down. INT32_MAX/1 at 100 does not branch, and max 0 branches at 0 but not
    // at -1.
    const Case cases[] = {
        {50, 100, 50, 0, {1}}, {51, 100, 50, 0, {2}},       {51, 100, 50, 1, {}},  {5, 0, 0, 1, {1}},
        {5, 0, -1, 0, {2}},    {INT32_MAX, 1, 100, 0, {2}}, {-3, 10, -30, 0, {1}},
    };
    for (const Case& c : cases) {
        CtrlFixture f;
        f.Sheet(0, 2, 2);
        f.Ctrl(0, 0, kLife, {{0, c.percent}, {1, c.waitFlag}});
        f.ProbeAt(1, 0, 1);
        f.ProbeAt(0, 1, 2);
        HN_OBJECT* o = f.SpawnRunner();
        o->Life = c.life;
        o->MaxLife = c.max;
        EXPECT_EQ(f.Step(o), c.ran) << c.life << "/" << c.max << " " << c.percent;
    }
}

TEST(CmdCtrl, ItemSetsTheRecordOrNone) {
    CtrlFixture f;
    KT_OBJECT* item = f.Template();
    f.Sheet(0, 1, 4);
    // A linked character template becomes pItem. A linked script is not a template, so the second
    // Item cell sets pItem to nullptr.
    f.LinkRef(f.Ctrl(0, 0, kItem), 0, item->GUID);
    f.ProbeAt(0, 1, 1, SCRIPT_DONE);
    f.LinkRef(f.Ctrl(0, 2, kItem), 0, f.script->GUID);  // not a character template: none
    f.ProbeAt(0, 3, 2);
    HN_OBJECT* o = f.SpawnRunner();
    f.Step(o);
    EXPECT_EQ(o->pItem, item);
    f.Step(o);
    EXPECT_EQ(o->pItem, nullptr);
}

// ---- Button ----

TEST(CmdCtrl, ButtonTestsTheWorldsMasksOfTheStep) {
    struct Case {
        int32_t held, waitFlag, pad;
        uint32_t hold, pressed;
        Ran ran;
    };
    // held is PARAM000 and selects world->Hold rather than world->Pressed. waitFlag is PARAM001,
    // and with no match the cell logs nothing. pad is PARAM002, and pads 19 and -1 never match
    // even with every bit set.
    const Case cases[] = {
        {0, 0, 1, 0x1, 0x1, {1}},
        {0, 0, 1, 0x1, 0x0, {2}},
        {1, 0, 1, 0x1, 0x0, {1}},
        {0, 1, 1, 0x0, 0x0, {}},
        {0, 0, 2, 0x0, 0x2, {1}},
        {0, 0, 11, 0, 0x1000, {1}},
        {1, 1, 0, 0xFFFFFFFF, 0xFFFFFFFF, {}},
        {0, 0, 19, 0xFFFFFFFF, 0xFFFFFFFF, {2}},
        {0, 0, -1, 0xFFFFFFFF, 0xFFFFFFFF, {2}},
    };
    for (const Case& c : cases) {
        CtrlFixture f;
        f.Sheet(0, 2, 2);
        f.Ctrl(0, 0, kButton, {{0, c.held}, {1, c.waitFlag}, {2, c.pad}});
        f.ProbeAt(1, 0, 1);
        f.ProbeAt(0, 1, 2);
        HN_OBJECT* o = f.SpawnRunner();
        f.world->Hold = c.hold;
        f.world->Pressed = c.pressed;
        // The device masks are all set so that any read of them would make the non-branching cases
        // branch.
        f.device->Hold = 0xFFFFFFFF;  // the live device is never read
        f.device->Trigger = 0xFFFFFFFF;
        EXPECT_EQ(f.Step(o), c.ran) << c.held << " " << c.waitFlag << " " << c.pad;
    }
}

// ---- Next, Various, Game spd ----

TEST(CmdCtrl, NextSelectsTheLastMatchingStageAndEndsTheStageOnRequest) {
    CtrlFixture f;
    auto* a = static_cast<KT_STAGE*>(f.project->NewRecord(KT_KIND_STAGE));
    auto* b = static_cast<KT_STAGE*>(f.project->NewRecord(KT_KIND_STAGE));
    auto* unlisted = static_cast<KT_STAGE*>(f.project->NewRecord(KT_KIND_STAGE));
    for (KT_STAGE* s : {a, b, a, b, unlisted}) (void)s;
    // Stage b appears at entries 1 and 2, so the expected NextStage of 2 is the last match. The
    // final entry links nothing.
    f.project->Stages = {KT_REF(a->GUID), KT_REF(b->GUID), KT_REF(b->GUID), KT_REF(a->GUID), KT_REF(0)};
    for (KT_REF& r : f.project->Stages) r.Link(*f.project);
    f.Sheet(0, 1, 4);
    f.LinkRef(f.Ctrl(0, 0, kNext), 0, b->GUID);
    f.ProbeAt(0, 1, 1, SCRIPT_DONE);
    // PARAM002 1 asks to end the stage: FrameCount jumps to 1 << 24 even though no entry matches
    // and NextStage stays 2.
    f.LinkRef(f.Ctrl(0, 2, kNext, {{2, 1}}), 0, unlisted->GUID);
    f.ProbeAt(0, 3, 2);
    HN_OBJECT* o = f.SpawnRunner();
    f.world->FrameCount = 10;
    f.Step(o);
    EXPECT_EQ(f.world->NextStage, 2);
    EXPECT_EQ(f.world->FrameCount, 10);
    f.Step(o);
    EXPECT_EQ(f.world->NextStage, 2);  // no entry matches: unchanged
    EXPECT_EQ(f.world->FrameCount, 1 << 24);
}

TEST(CmdCtrl, VariousSetsThePendingJumpForKnownScreens) {
    struct Case {
        int32_t action;
        bool stages;
        int32_t jump;
    };
    // Actions 2 to 6 and 8 set JumpTo to the action itself. Action 7 does so only when the project
    // lists a stage. Actions 9, -4 and 1 leave JumpTo at -1, and JumpPending is set only when a
    // jump is stored.
    const Case cases[] = {{2, false, 2}, {3, false, 3},  {4, false, 4},  {5, false, 5},
                          {6, false, 6}, {7, true, 7},   {7, false, -1}, {8, false, 8},
                          {9, true, -1}, {-4, true, -1}, {1, true, -1}};
    for (const Case& c : cases) {
        CtrlFixture f;
        if (c.stages) f.project->Stages = {KT_REF(f.stage->GUID)};
        f.Sheet(0, 1, 2);
        f.Ctrl(0, 0, kVarious, {{0, c.action}});
        f.ProbeAt(0, 1, 1);
        HN_OBJECT* o = f.SpawnRunner();
        EXPECT_EQ(f.Step(o), Ran{1});
        EXPECT_EQ(f.world->JumpTo, c.jump) << c.action;
        EXPECT_EQ(f.world->JumpPending != 0, c.jump != -1) << c.action;
    }
}

// Action 0 marks the character destroyed and removes MF_CAN_DEFEND. It starts task 11, which logs
// in the same step, and appends DestroyObject as the last world object at the runner's position.
TEST(CmdCtrl, VariousDestructionMarksTheCharacterStartsTaskElevenAndSpawnsItsDestroyObject) {
    CtrlFixture f;
    KT_OBJECT* debris = f.Template();
    f.Sheet(0, 1, 2);
    f.Ctrl(0, 0, kVarious, {{0, 0}});
    f.ProbeAt(0, 1, 1);
    f.Sheet(11, 1, 1);
    f.ProbeAt(0, 0, 11, SCRIPT_STAY, 11);
    HN_OBJECT* o = f.SpawnRunner();
    o->MainFlag |= MF_CAN_DEFEND;
    o->DestroyObject = debris;
    o->World.x = 40;
    o->World.y = 60;
    const int32_t before = f.world->LiveCount();
    EXPECT_EQ(f.Step(o), (Ran{1, 11}));
    EXPECT_TRUE(o->HasState(ST_DESTROYED));
    EXPECT_FALSE(o->Has(MF_CAN_DEFEND));
    EXPECT_EQ(o->Script.Tasks[HN_SCRIPT::TASK_DESTROYED].Active, 1);
    ASSERT_EQ(f.world->LiveCount(), before + 1);
    HN_OBJECT* d = f.world->Objects[f.world->Objects.Count - 1];
    EXPECT_EQ(d->pTemplate, debris);
    EXPECT_FLOAT_EQ(d->Local.x, 40);
    EXPECT_FLOAT_EQ(d->World.y, 60);
}

TEST(CmdCtrl, GameSpdSetsTheStepRate) {
    struct Case {
        int32_t code;
        int32_t speed;
        double add;
    };
    // The expected values show that codes 1 to 4 give speeds 2, 3, 4 and 8 at a step of 1.0. Codes
    // -1 to -8 keep speed 1 with fractional steps, and 0, 5 and -9 give 1 and 1.0. The code is
    // read as 16 bits: 0x10001 acts as 1 and 0xFFFF as -1.
    const Case cases[] = {
        {1, 2, 1.0},      {2, 3, 1.0},    {3, 4, 1.0},   {4, 8, 1.0},       {0, 1, 1.0},      {5, 1, 1.0},
        {-8, 1, 0.375},   {-7, 1, 0.625}, {-6, 1, 0.75}, {-5, 1, 0.875},    {-4, 1, 0.125},   {-3, 1, 0.25},
        {-2, 1, 1.0 / 3}, {-1, 1, 0.5},   {-9, 1, 1.0},  {0x10001, 2, 1.0}, {0xFFFF, 1, 0.5},
    };
    for (const Case& c : cases) {
        CtrlFixture f;
        // The starting values 7 and 9 match no expected case, so every case proves that both
        // fields are written.
        f.device->GameSpeed = 7;
        f.device->FrameAdd = 9;
        f.Sheet(0, 1, 2);
        f.Ctrl(0, 0, kGameSpd, {{0, c.code}});
        f.ProbeAt(0, 1, 1);
        f.Step(f.SpawnRunner());
        EXPECT_EQ(f.device->GameSpeed, c.speed) << c.code;
        EXPECT_DOUBLE_EQ(f.device->FrameAdd, c.add) << c.code;
    }
}

}  // namespace
