// The logic-sheet runner of one character. A script (KT_SCRIPT) holds sixteen sheets; the runner runs
// them as sixteen tasks side by side. Once per game step every active task walks its sheet from cell to
// cell, calling the command handler of each cell, until a command asks it to wait or to yield; after the
// tasks the runner advances the continuous movements and effects that commands started (the movers).
//
// A handler is called with the runner, the task and the cell, and reads the task's Phase to know whether
// the cell is being entered (0), run (1) or left (2). Its result tells the task what to do next
// (HN_SCRIPT_RESULT). The runner lives in the cold part of its character's pool slot (hn_pool.h) and
// allocates nothing per step.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "runtime/object/hn_transform.h"

class HN_OBJECT;
class HN_WORLD;
class HN_SCROLL;
class HN_SPAWN;
class HN_BARRAGE;
class KT_SCRIPT;
class KT_MNG;
struct KT_SCRIPT_LOGIC;
struct HN_TASK;
class HN_SCRIPT;

// What a command handler asks of its task. Handlers may return other values: the runner then keeps the
// cell in its run phase and runs it again at once (bounded by the runaway limit).
enum HN_SCRIPT_RESULT : int32_t {
    SCRIPT_STOP = 0,    // the character's script step ends at once (destroyed, or a script error)
    SCRIPT_DONE = 1,    // leave the cell in its direction and yield until the next step
    SCRIPT_STAY = 2,    // run this cell again next step
    SCRIPT_NEXT = 3,    // leave the cell in its direction and go on with the next cell in this step
    SCRIPT_BRANCH = 4,  // leave the cell to the right, whatever its direction, and go on in this step
    SCRIPT_JUMPED = 5,  // the handler set the task's position itself; go on there in this step
};

// The phase of the cell a task stands on.
enum HN_TASK_PHASE : int32_t {
    PHASE_ENTER = 0,
    PHASE_RUN = 1,
    PHASE_LEAVE = 2,
};

// A cell's WAIT (how its command's run calls end).
enum HN_WAIT_MODE : uint8_t {
    WAIT_NONE = 0,
    WAIT_COMPLETED = 1,
    WAIT_FRAMES = 2,  // FRAME steps
};

// A cell's OUTDIR (where the task goes when the command is done). Other values count as none.
enum HN_OUT_DIR : uint8_t {
    DIR_DOWN = 0,
    DIR_RIGHT = 1,
    DIR_NONE = 255,
};

using HN_CMD = HN_SCRIPT_RESULT (*)(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// The command table: 12 categories (GROUP) by 22 commands (INDEX).
inline constexpr int32_t SCRIPT_GROUPS = 12;
inline constexpr int32_t SCRIPT_COMMANDS = 22;
using HN_SCRIPT_TABLE = std::array<std::array<HN_CMD, SCRIPT_COMMANDS>, SCRIPT_GROUPS>;

// One loop record of CTRL Loop in / Loop out: the count left and the return position.
struct HN_LOOP {
    int32_t Count = 0;
    int32_t X = 0, Y = 0;
};

// The state of one task (task n runs sheet n).
struct HN_TASK {
    static constexpr int32_t LOOPS = 16;

    int32_t Active = 0;
    const KT_SCRIPT_LOGIC* pLogic = nullptr;  // the cell being run; null before the first activation
    int32_t Phase = PHASE_ENTER;
    std::array<HN_LOOP, LOOPS> Loop{};
    int32_t Wait = 0;  // set to the cell's FRAME when the cell is entered
    // The gate position and the sheet size. Eight bits each, so a task runs at most 127 columns and rows.
    int8_t StartX = 0, StartY = 0;
    int8_t EndX = 0, EndY = 0;
    int32_t X = 0, Y = 0;  // the current column and row

    // Scratch fields of single commands.
    int32_t DestroyTimer = 0;  // SCORE Conditions
    int32_t SoundFade = 0;     // SOUND SE and BGM
    // The stage layer (index in the running stage's layer list, -1 none) whose background controller a
    // BG command found last. Controllers are re-made and deleted while a task waits, so the run looks the
    // controller up through the layer each time instead of keeping it.
    int32_t ScrollLayer = -1;
    HN_SPAWN* pFormation = nullptr;  // ATTACK Formation (the world's formation queue owns it)
};

// ---- Mover states: one per continuous command, advanced after the tasks while Active is set ----
struct HN_MOVER {
    int32_t Active = 0;
    int32_t Counter = 0;
    int32_t Frames = 0;
};
// MOVE X.Y.: glide to a target with easing (Mode non-zero) or only count (force mode).
struct HN_MOVE_XY_STATE : HN_MOVER {
    int32_t Method = 0, Mode = 0;
    float StartX = 0, StartY = 0, TargetX = 0, TargetY = 0;
    int32_t StopFlag = 0;  // stand still once the mover has ended
};
// MOVE Polar: a speed along a base angle that may turn by Step every step (Mode 1).
struct HN_POLAR_STATE : HN_MOVER {
    int32_t Mode = 0, Step = 0, BaseAngle = 0;
    float Speed = 0;  // hundredths of a pixel per step
};
// MOVE Orbit: glide in angle and distance around a target.
struct HN_ORBIT_STATE : HN_MOVER {
    int32_t Control = 0, Found = 0, TargetSerial = 0;
    int32_t StartAngle = 0, TargetAngle = 0, WorldAngle = 0;
    float StartDistance = 0, TargetDistance = 0;
};
// MOVE Homing: steer toward a target with a limited turn per step.
struct HN_HOMING_STATE : HN_MOVER {
    int32_t Remaining = 0, Kind = 0, Child = 0;
    float MaxTurn = 0, Speed = 0;  // radians per step, pixels per step
};
struct HN_SCALING_STATE : HN_MOVER {
    int32_t Start = 0, Target = 0;  // 16.16
};
struct HN_ROTATE_STATE : HN_MOVER {
    int32_t Start = 0, Target = 0, Fit = 0;
};
struct HN_SPEED_STATE : HN_MOVER {
    float Start = 0, Target = 0;
};
class KT_PATH;
// MOVE Path, with the path-speed transition of MOVE Path spd.
struct HN_PATH_STATE : HN_MOVER {
    const KT_PATH* pPath = nullptr;
    int32_t Segment = 0, Mode = 0, Pausing = 0, PauseCount = 0, CurAngle = 0;
    float Position = 0, OriginX = 0, OriginY = 0, CurScale = 0, PathSpeed = 0;
    int32_t SpdActive = 0, SpdCounter = 0, SpdFrames = 0;
    float SpdStart = 0, SpdTarget = 0;
};
class KT_OBJECT;
// ATTACK Shot: volleys of `Number` bullets every `Interval` steps. The 16-bit values of the cell are kept
// sign-extended.
struct HN_SHOT_STATE : HN_MOVER {
    int32_t RandomSpread = 0;  // 1: each bullet at a random angle within the spread
    int32_t AimMode = 0;       // 0 at the player, 1 along the movement, 2 none, 3 the world angle
    const KT_OBJECT* pBullet = nullptr;
    KT_MNG* pSound = nullptr;
    int32_t OffScreen = 0;  // fire even when the spawn point is outside the play area
    int32_t Number = 0, Spread = 0, Interval = 0, Volleys = 0;
    int32_t Angle = 0, Speed = 0;  // degrees; hundredths of a pixel per step
    int32_t OffsetX = 0, OffsetY = 0;
    int32_t ParamA = 0, ParamB = 0;  // given to every bullet
    int32_t Remaining = 0;           // volleys left
    int32_t Countdown = 0;           // steps until the next volley
};
// ATTACK Flash: the world's flash request, every step for `Remaining` steps.
struct HN_FLASH_STATE : HN_MOVER {
    int32_t Remaining = 0;
    const KT_OBJECT* pRecord = nullptr;  // the character that reacting characters become
};
// CTRL Menu: the items are the character's children in slots 0, 1, 2, ...; State runs 0 (wait for the
// items), 1 (choose), 2 (wait for the items to end), 3 (stop).
struct HN_MENU_STATE : HN_MOVER {
    int32_t Cancel = 0;     // button 1 cancels
    int32_t LeftRight = 0;  // left and right move the cursor as up and down do
    int32_t Cursor = 0;     // the focused item (-1 after a cancel)
    int32_t State = 0;
    int32_t SystemMode = 0;  // 1: the chosen item becomes the world's player type
    KT_MNG* CursorSe = nullptr;
    KT_MNG* DecideSe = nullptr;
    KT_MNG* CancelSe = nullptr;
};
// DRAW Shake: amplitudes in hundredths of a pixel, shrinking by Decay percent every step.
struct HN_SHAKE_STATE : HN_MOVER {
    int32_t AmplitudeX = 0, AmplitudeY = 0;
    int32_t Remaining = 0;
    int32_t Decay = 0;  // 0..100
};
// DRAW Color: a fade of one colour pair (vertex colour and offset colour) to its targets.
struct HN_COLOR_FADE_STATE : HN_MOVER {
    int32_t ChangeColor = 0, ChangeAdd = 0;
    HN_RGBA StartColor, TargetColor, StartAdd, TargetAdd;
};
// A draw-effect transition (one per effect kind), made on first use and kept until the character is
// released: ramps the four parameters of the character's effect `Effect` (an index into its effect
// list, which never changes after spawn).
struct HN_EFFECT_TRANSITION : HN_MOVER {
    int32_t Kind = 0;
    int32_t Effect = -1;
    std::array<float, 4> Start{}, Target{};
};

class HN_SCRIPT {
public:
    static constexpr int32_t TASKS = 16;
    // A task runs at most BUDGET - 1 cell activations in one step; the next one is a runaway.
    static constexpr int32_t BUDGET = 100;
    // Largest sheet size and gate position a task can hold (its position fields are eight bits).
    static constexpr int32_t MAX_SHEET_SIZE = 127;
    static constexpr int32_t EFFECT_TRANSITIONS = 4;

    // Task roles.
    static constexpr int32_t TASK_MAIN = 0;        // started at spawn
    static constexpr int32_t TASK_ATTACK_HIT = 9;  // the character's attack hit
    static constexpr int32_t TASK_HIT = 10;        // the character was hit
    static constexpr int32_t TASK_DESTROYED = 11;  // destroyed, or an item collected
    static constexpr int32_t TASK_MENU = 12;       // CTRL Menu items
    static constexpr int32_t TASK_BG_HIT = 14;     // touched the background

    HN_SCRIPT() = default;
    HN_SCRIPT(const HN_SCRIPT&) = delete;
    HN_SCRIPT& operator=(const HN_SCRIPT&) = delete;

    // At spawn: the runner of `object` in `world` runs `script` (null: no script). Clears the sixteen tasks
    // and starts task 0.
    void Attach(HN_OBJECT* object, HN_WORLD* world, const KT_SCRIPT* script);
    // Every task back to its cleared state (inactive, no cell, loops 0).
    void ClearTasks();
    // Starts or restarts task n. With keepPosition and a current cell the task resumes there, entering
    // that cell again; otherwise it starts at its sheet's gate. A sheet without a gate (or a gate or size
    // the runner cannot hold) leaves the task inactive. Nothing without a script or for n outside 0-15.
    void StartTask(int32_t n, bool keepPosition);
    // One step: the active tasks in order 0-15, then the movers. True when the character's step must end
    // (a command returned SCRIPT_STOP); false otherwise, also after a runaway task.
    bool Run();
    // The character is released: every task stops and the command work blocks are freed.
    void Release();

    bool HasScript() const { return pScript != nullptr; }
    // Task n, or null outside 0-15.
    HN_TASK* Task(int32_t n);
    // The number of `task` (a task of this runner), or -1.
    int32_t TaskIndex(const HN_TASK& task) const;

    // What every step reads first, kept together ahead of the movers and tasks.
    const KT_SCRIPT* pScript = nullptr;
    HN_OBJECT* pObject = nullptr;
    HN_WORLD* pWorld = nullptr;
    // The command table the runner reads (tests put their own handlers in a copy).
    const HN_SCRIPT_TABLE* pTable = nullptr;
    // Bit n set while task n may be active: StartTask sets it and Run clears it on finding the task
    // inactive, so a step visits only these tasks instead of reading all sixteen (each in its own cache
    // lines). Never clear while the task is active; it is not game state (the tasks' Active flags are).
    uint32_t MaybeActive = 0;

    // Mover states, in the order the runner advances them.
    HN_MOVE_XY_STATE MoveXY;
    HN_POLAR_STATE Polar;
    HN_ORBIT_STATE Orbit;
    HN_HOMING_STATE Homing;
    HN_SCALING_STATE Scaling;
    HN_ROTATE_STATE Rotate;
    HN_SPEED_STATE Speed;
    HN_PATH_STATE Path;
    HN_SHOT_STATE Shot;
    HN_FLASH_STATE Flash;
    HN_MENU_STATE Menu;
    HN_SHAKE_STATE Shake;
    HN_COLOR_FADE_STATE ColorFade;        // the normal colours
    HN_COLOR_FADE_STATE SystemColorFade;  // the system colours
    std::array<std::unique_ptr<HN_EFFECT_TRANSITION>, EFFECT_TRANSITIONS> EffectTransition;
    // The barrage emitter this runner started last, by its number (HN_BARRAGE::Id; 0 none). The world
    // owns and deletes emitters, so the runner looks it up instead of keeping a pointer across steps.
    int32_t BarrageId = 0;

    // The tasks come last: one step reads the fields above and only the tasks that run.
    std::array<HN_TASK, TASKS> Tasks{};

private:
    enum class TaskEnd { Yield, Stop, Runaway };
    TaskEnd RunTask(int32_t n);
    void StepMovers();
    HN_CMD Command(const KT_SCRIPT_LOGIC& cell) const;
};

// ---- Common wait rules (the run call of a command ends by the cell's WAIT) ----
// Frame wait: lowers task.Wait; SCRIPT_STAY while it is still 0 or more, SCRIPT_NEXT once below 0.
HN_SCRIPT_RESULT ScriptFrameWait(HN_TASK& task);
// Rule I (instant commands): WAIT 0 and 1 done at once, 2 the frame wait, other values stay.
HN_SCRIPT_RESULT ScriptWaitInstant(HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Rule C (commands that start a mover): WAIT 0 done, 1 stays while the mover is active, 2 the frame wait,
// other values stay.
HN_SCRIPT_RESULT ScriptWaitMover(HN_TASK& task, const KT_SCRIPT_LOGIC& cell, bool moverActive);
// Rule N (CTRL Nop): WAIT 0 done, 2 the frame wait, 1 and other values stay.
HN_SCRIPT_RESULT ScriptWaitNop(HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
