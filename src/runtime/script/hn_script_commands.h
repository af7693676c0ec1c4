// The command handlers of the script command table, one per command, grouped by category (each category
// in its own cmd_<category>.cpp), and the steps of the movers the commands start. Every handler takes
// (runner, task, cell), acts by the task's Phase and returns an HN_SCRIPT_RESULT.
#pragma once

#include "runtime/script/hn_script.h"

// Returns SCRIPT_NEXT in every phase: the empty cell, LABEL Out and every unused table entry.
HN_SCRIPT_RESULT CmdNone(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// LABEL (category 2).
HN_SCRIPT_RESULT CmdLabelIn(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// CTRL (category 3).
HN_SCRIPT_RESULT CmdCtrlNop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Sits at CTRL index 1 in ScriptCommandTable; a handler's place in its table row, not its place
// here, is the INDEX that selects it.
HN_SCRIPT_RESULT CmdCtrlDestroy(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Keeps its count and return cell in one of the task's sixteen HN_LOOP records; Loop out is CTRL
// index 3, right after it.
HN_SCRIPT_RESULT CmdCtrlLoopIn(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlLoopOut(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlFlag(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Task numbers run 0-15; HN_SCRIPT reserves 0 for spawn, 9 to 11 for hits and destruction, 12 for
// menu items and 14 for background touches.
HN_SCRIPT_RESULT CmdCtrlTaskRun(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// A stopped task keeps its MaybeActive bit until Run next finds it inactive; clearing that bit
// while the task is still active would skip it.
HN_SCRIPT_RESULT CmdCtrlTaskStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlSendSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlRecvSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlClearSig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlMenu(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlPriority(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlRandom(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlLife(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlItem(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlButton(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlNext(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlVarious(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdCtrlGameSpd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// MOVE (category 4).
HN_SCRIPT_RESULT CmdMoveXY(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Speed is hundredths of a pixel per step, so 250 moves 2.5 pixels each step; in Mode 1 the base
// angle also turns by Step.
HN_SCRIPT_RESULT CmdMovePolar(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMoveHoming(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMoveScaling(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMoveRotate(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMoveSpeed(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// MOVE Path spd shares runner.Path with this command, so StepPath advances the path and its speed
// transition together.
HN_SCRIPT_RESULT CmdMovePath(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMoveStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMovePosCond(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// MOVE index 9 in the table, yet StepOrbit is third among the movers, after StepMoveXY and
// StepPolar.
HN_SCRIPT_RESULT CmdMoveOrbit(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMoveJointFk(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdMovePathSpd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// ATTACK (category 5).
HN_SCRIPT_RESULT CmdAttackShot(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// The last emitter started is kept only as its Id in BarrageId (0 none) and looked up again each
// time, since the world may delete it between steps.
HN_SCRIPT_RESULT CmdAttackBarrage(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdAttackStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdAttackChild(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Its mover repeats the world's flash request while Remaining lasts: a Remaining of 30 means
// requests on 30 steps.
HN_SCRIPT_RESULT CmdAttackFlash(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// task.pFormation does not own its formation; the world's formation queue does.
HN_SCRIPT_RESULT CmdAttackFormation(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// DRAW (category 6).
HN_SCRIPT_RESULT CmdDrawSprite(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdDrawPattern(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Normal and system colours fade separately, in ColorFade and SystemColorFade, and StepColorFade
// advances both.
HN_SCRIPT_RESULT CmdDrawColor(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdDrawMethod(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Transitions live in the four EffectTransition slots, each made on first use of its kind and kept
// until Release, so a step allocates nothing.
HN_SCRIPT_RESULT CmdDrawEffect(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdDrawVideo(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Amplitudes in hundredths of a pixel shrink by Decay percent each step: 800 with Decay 25 is
// about 600 one step later.
HN_SCRIPT_RESULT CmdDrawShake(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdDrawFade(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdDrawStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// SOUND (category 7).
HN_SCRIPT_RESULT CmdSoundSe(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// SE and BGM keep their fade in the task's single SoundFade field.
HN_SCRIPT_RESULT CmdSoundBgm(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdSoundVolume(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// BG (category 8).
HN_SCRIPT_RESULT CmdBgSpeed(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdBgColor(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// Controllers are reached through task.ScrollLayer on each run and never held across steps.
HN_SCRIPT_RESULT CmdBgControl(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdBgMove(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// SCORE (category 9).
HN_SCRIPT_RESULT CmdScoreSet(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdScoreAdd(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdScoreConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// VAR (category 10).
HN_SCRIPT_RESULT CmdVarSystem(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarLocal(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarMath(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// A branching handler may return SCRIPT_BRANCH to leave to the right whatever the OUTDIR, or
// SCRIPT_JUMPED after setting the task's X and Y.
HN_SCRIPT_RESULT CmdVarConditions(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarClamp(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarRandom(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarDebug(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarDistance(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarReplay(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarLoad(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdVarConfig(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// PHYSICS (category 11).
HN_SCRIPT_RESULT CmdPhysicsGravity(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdPhysicsParams(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdPhysicsForce(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
HN_SCRIPT_RESULT CmdPhysicsImpulse(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);
// PHYSICS is the last group, 11, using indices 0 to 4; the rest of its row is CmdNone.
HN_SCRIPT_RESULT CmdPhysicsTorque(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell);

// ---- Mover steps: called once per step after the tasks, each only while its state is Active ----
void StepMoveXY(HN_SCRIPT& runner);  // cmd_move.cpp
void StepPolar(HN_SCRIPT& runner);
void StepOrbit(HN_SCRIPT& runner);
void StepHoming(HN_SCRIPT& runner);
void StepScaling(HN_SCRIPT& runner);
void StepRotate(HN_SCRIPT& runner);
void StepSpeed(HN_SCRIPT& runner);
void StepPath(HN_SCRIPT& runner);  // with the path-speed transition
// Countdown counts the steps to the next volley and Remaining the volleys left: Interval 10 and
// Volleys 3 give three volleys ten steps apart.
void StepShot(HN_SCRIPT& runner);  // cmd_attack.cpp
void StepFlash(HN_SCRIPT& runner);
void StepMenu(HN_SCRIPT& runner);   // cmd_ctrl.cpp
void StepShake(HN_SCRIPT& runner);  // cmd_draw.cpp
// One step function serves both fade states; pass SystemColorFade with systemColors true and
// ColorFade with false.
void StepColorFade(HN_SCRIPT& runner, HN_COLOR_FADE_STATE& fade, bool systemColors);
// Only a slot of EffectTransition that has been made can be passed, since the slots stay null
// until their kind is first used.
void StepEffectTransition(HN_SCRIPT& runner, HN_EFFECT_TRANSITION& transition);
