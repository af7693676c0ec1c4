// DRAW commands (category 6): the character's sprite, pattern, colours, blend and texture modes, draw
// effect parameters and video loop; the screen shake and fades; and the shake, colour-fade and
// effect-transition movers.
#include <algorithm>
#include <cstdlib>

#include "data/mt19937.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_sprite.h"
#include "runtime/object/hn_object.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/object/hn_video.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_ramp.h"
#include "runtime/world/hn_world.h"

using hn_move::MoverResult;

namespace {

// A colour parameter: bytes lowest first are the red, green, blue and alpha multipliers (byte / 255).
HN_RGBA ColorParam(int32_t value) {
    // Reading the bits as unsigned keeps each shift logical, so every byte stays in 0-255. For
    // example, 0xFF0000FF as a negative int32 still gives red 1, green 0, blue 0 and alpha 1.
    const auto u = static_cast<uint32_t>(value);
    auto byte = [u](int k) { return static_cast<float>((u >> (8 * k)) & 0xFFu) / 255.0f; };
    return HN_RGBA{byte(0), byte(1), byte(2), byte(3)};
}

// A t of 0 returns a and a t of 1 returns b, each component mixed by the same weight. At t 0.5,
// red 0 and red 1 give 0.5.
HN_RGBA Lerp(const HN_RGBA& a, const HN_RGBA& b, float t) {
    return {a.r * (1 - t) + b.r * t, a.g * (1 - t) + b.g * t, a.b * (1 - t) + b.b * t,
            a.a * (1 - t) + b.a * t};
}

// |value| x 100 held within int32: an amplitude in hundredths of a pixel.
int32_t Amplitude(int32_t pixels) {
    // Widening before llabs gives INT32_MIN a positive absolute value. For example, 3 pixels give
    // 300, while a value past about 21 million pixels saturates at INT32_MAX.
    return SaturateToInt32(std::llabs(static_cast<int64_t>(pixels)) * 100);
}

// A whole number in -range..range (range >= 0) from `random`; 0 for a zero range or without a generator.
int32_t ShakeOffset(Mt19937* random, int32_t range) {
    if (range <= 0 || random == nullptr) return 0;
    // The width is computed in 64 bits so that a range of INT32_MAX cannot overflow. A range of 2
    // gives width 5.
    const uint64_t width = 2 * static_cast<uint64_t>(range) + 1;
    // Next() % width lies in 0..2*range; subtracting range centres it. With range 2, the offset is
    // -2..2.
    return static_cast<int32_t>(static_cast<int64_t>(random->Next() % width) - range);
}

// The project's third generator: the screen shake never draws from the game generator.
Mt19937* ShakeRandom(HN_SCRIPT& runner) {
    // Without a world or a project there is no generator, and ShakeOffset then returns 0.
    if (runner.pWorld == nullptr || runner.pWorld->Project == nullptr) return nullptr;
    return &runner.pWorld->Project->Random.Shake();
}

// The character's effect of `kind` (the last when several match), or -1.
int32_t EffectOfKind(const HN_OBJECT& o, int32_t kind) {
    // Index 0 is never tested, so the first effect is never returned. A later match overwrites an
    // earlier one.
    int32_t found = -1;
    for (size_t i = 0; i < o.Effects.size(); ++i)
        if (i > 0 && o.Effects[i]->Type == kind) found = static_cast<int32_t>(i);
    return found;
}

}  // namespace

HN_SCRIPT_RESULT CmdDrawSprite(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    // This is compared before the assignment, so setting the same sprite again with PARAM[7] set
    // leaves the animation untouched.
    const bool changed = o.SpriteIndex != p[1];
    o.SpriteIndex = p[1];
    HN_ANIM& anim = o.Anim;
    if (p[7] == 0) {
        // The new sprite starts at its first pattern with a fresh animation cursor.
        o.PatternRequest = 1;
        anim = HN_ANIM{};
        o.State &= ~ST_ANIM_CHANGED;
    } else if (changed) {
        // The animation goes on where it stood, but in the new sprite's animation list: the cursor
        // must not keep playing an animation of the old sprite.
        const KT_SPRITE* sprite = nullptr;
        // Without a template, or with a sprite number outside the template's list, sprite stays
        // null and the cursor is reset below.
        if (o.pTemplate != nullptr && p[1] >= 0 && static_cast<size_t>(p[1]) < o.pTemplate->Sprites.size())
            sprite = o.pTemplate->Sprites[static_cast<size_t>(p[1])].As<KT_SPRITE>();
        // A negative Requested stands for animation -Requested - 1. For example, -1 names
        // animation 0 and -3 names animation 2.
        const int64_t index = -static_cast<int64_t>(anim.Requested) - 1;
        // That index must also fit the new sprite's list. A request for animation 5 in a sprite
        // with three animations takes the reset branch.
        if (sprite != nullptr && anim.Requested < 0 && index < static_cast<int64_t>(sprite->Anims.size())) {
            anim.pAnim = &sprite->Anims[static_cast<size_t>(index)];
        } else {
            anim.pAnim = nullptr;
            anim.Requested = 0;  // chosen again at the next step
        }
    }
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdDrawPattern(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    const auto& p = cell.PARAM;
    // ParamLow of PARAM[6] chooses a variable over the constant in PARAM[2]. ParamHigh of PARAM[6]
    // is the variable's number.
    if (ParamLow(p[6]) != 0) {
        const int32_t* var = CtrlLocal(o, ParamHigh(p[6]));
        if (var == nullptr) return SCRIPT_NEXT;  // no such variable: nothing changes
        o.PatternRequest = *var;
    } else {
        o.PatternRequest = p[2];
    }
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdDrawColor(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    const auto& p = cell.PARAM;
    // PARAM[5] selects the color2/add2 pair and its own fade state. A system fade and an ordinary
    // fade can therefore run side by side.
    HN_COLOR_FADE_STATE& fade = p[5] != 0 ? runner.SystemColorFade : runner.ColorFade;
    // Outside the enter phase, or without a character, the command only reports whether this fade
    // is still running, for MoverResult to wait on.
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr)
        return MoverResult(task, cell, fade.Active != 0);
    const HN_TRANSFORM& local = runner.pObject->Local;
    fade.Active = 1;
    fade.ChangeColor = p[0];
    fade.ChangeAdd = p[1];
    // Start colours are read now, so the ramp begins from what the character shows when the
    // command runs.
    fade.StartColor = p[5] != 0 ? local.color2 : local.color;
    fade.StartAdd = p[5] != 0 ? local.add2 : local.add;
    fade.TargetColor = ColorParam(p[2]);
    fade.TargetAdd = ColorParam(p[3]);
    // Frames are stored as given; the step treats 0 or below as immediate.
    fade.Frames = p[4];
    fade.Counter = 0;
    return SCRIPT_NEXT;
}

void StepColorFade(HN_SCRIPT& runner, HN_COLOR_FADE_STATE& fade, bool systemColors) {
    HN_OBJECT* o = hn_move::BeginMoverStep(runner, fade);
    if (o == nullptr) return;
    // Frames of 0 or below land on the targets at once.
    const float t = RampProgress(fade.Counter, fade.Frames);
    // These references pick the same pair that CmdDrawColor read its start values from.
    HN_RGBA& color = systemColors ? o->Local.color2 : o->Local.color;
    HN_RGBA& add = systemColors ? o->Local.add2 : o->Local.add;
    // A pair whose change flag is 0 is not written. Any value the script sets there during the
    // fade therefore stays.
    if (fade.ChangeColor != 0) color = Lerp(fade.StartColor, fade.TargetColor, t);
    if (fade.ChangeAdd != 0) add = Lerp(fade.StartAdd, fade.TargetAdd, t);
    // Ending on >= also ends a fade of 0 or negative frames after its first step.
    if (fade.Counter >= fade.Frames) {
        fade.ChangeColor = fade.ChangeAdd = 0;
        fade.Active = 0;
    }
}

HN_SCRIPT_RESULT CmdDrawMethod(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    o.Blend = cell.PARAM[3];
    o.TexFilter = cell.PARAM[4];
    o.TexAddress = cell.PARAM[5];
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdDrawEffect(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    const auto& p = cell.PARAM;
    const int32_t kind = p[0];
    // An unknown kind indexes slot 0 only to form the reference. It returns before that slot is
    // read or written.
    const bool known = kind >= 0 && kind < HN_SCRIPT::EFFECT_TRANSITIONS;
    auto& slot = runner.EffectTransition[static_cast<size_t>(known ? kind : 0)];
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) {
        // An empty slot means no transition of this kind ever started, so there is nothing to wait
        // for.
        if (!known || !slot) return SCRIPT_NEXT;
        return MoverResult(task, cell, slot->Active != 0);
    }
    if (!known) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    // A character without an effect of this kind has nothing to ramp: no transition starts.
    const int32_t index = EffectOfKind(o, kind);
    if (index < 0) return SCRIPT_NEXT;
    // All four values are gathered first. A missing variable then returns before any slot is
    // created or any state changes.
    std::array<float, 4> values{};
    for (size_t k = 0; k < values.size(); ++k) {
        // PARAM[12] reads the four targets from locals PARAM[8]-PARAM[11] in place of the
        // constants PARAM[4]-PARAM[7].
        if (p[12] != 0) {
            const int32_t* var = CtrlLocal(o, p[8 + k]);
            if (var == nullptr) return SCRIPT_NEXT;  // no such variable: the command does nothing
            values[k] = static_cast<float>(*var);
        } else {
            values[k] = static_cast<float>(p[4 + k]);
        }
    }
    // The slot is created on first use and reused by later transitions of the same kind.
    if (!slot) slot = std::make_unique<HN_EFFECT_TRANSITION>();
    HN_EFFECT_TRANSITION& tr = *slot;
    const HN_OBJECT_EFF& effect = *o.Effects[static_cast<size_t>(index)];
    tr.Active = 1;
    tr.Kind = kind;
    tr.Frames = p[2];
    tr.Counter = 0;
    // The effect is held by its index, which the step checks against the effect list again every
    // frame.
    tr.Effect = index;
    tr.Start = effect.Param;
    for (size_t k = 0; k < values.size(); ++k)
        tr.Target[k] = values[k] + (p[1] != 0 ? effect.Param[k] : 0.0f);
    return SCRIPT_NEXT;
}

void StepEffectTransition(HN_SCRIPT& runner, HN_EFFECT_TRANSITION& tr) {
    HN_OBJECT* o = hn_move::BeginMoverStep(runner, tr);
    if (o == nullptr) return;
    // An index no longer inside the effect list ends the transition without writing anything.
    if (tr.Effect < 0 || static_cast<size_t>(tr.Effect) >= o->Effects.size()) {
        tr.Active = 0;
        return;
    }
    HN_OBJECT_EFF& effect = *o->Effects[static_cast<size_t>(tr.Effect)];
    const float t = RampProgress(tr.Counter, tr.Frames);
    for (size_t k = 0; k < effect.Param.size(); ++k)
        effect.Param[k] = tr.Start[k] * (1 - t) + tr.Target[k] * t;
    if (tr.Counter >= tr.Frames) tr.Active = 0;
}

HN_SCRIPT_RESULT CmdDrawVideo(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    // Only a character whose template enables video, and that has a video object, is affected.
    if (o.pTemplate == nullptr || !o.pTemplate->ENABLEMOV || !o.pVideo) return SCRIPT_NEXT;
    // PARAM[1] of 1 turns looping on and 2 turns it off; any other value leaves it as it was.
    if (cell.PARAM[1] == 1) o.pVideo->Loop = true;
    if (cell.PARAM[1] == 2) o.pVideo->Loop = false;
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdDrawShake(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_SHAKE_STATE& m = runner.Shake;
    // Outside the enter phase, or without a world, the command only reports whether the shake is
    // still active.
    if (task.Phase != PHASE_ENTER || runner.pWorld == nullptr) return MoverResult(task, cell, m.Active != 0);
    const auto& p = cell.PARAM;
    // For example, amplitudes of 3 and 0 pixels become 300 and 0 hundredths, the same units the
    // offsets are drawn in.
    m.AmplitudeX = Amplitude(p[0]);
    m.AmplitudeY = Amplitude(p[1]);
    m.Remaining = p[2];
    // Above 100 the amplitude would change sign every step; below 0 it would grow without end.
    m.Decay = std::clamp(p[3], 0, 100);
    // A duration of 0 or below leaves the mover inactive. The first offsets below are still
    // written to the world.
    m.Active = m.Remaining > 0 ? 1 : 0;
    Mt19937* random = ShakeRandom(runner);
    runner.pWorld->ShakeX = ShakeOffset(random, m.AmplitudeX);
    runner.pWorld->ShakeY = ShakeOffset(random, m.AmplitudeY);
    return SCRIPT_NEXT;
}

void StepShake(HN_SCRIPT& runner) {
    HN_SHAKE_STATE& m = runner.Shake;
    if (runner.pWorld == nullptr) {
        m.Active = 0;
        return;
    }
    HN_WORLD& w = *runner.pWorld;
    if (m.Remaining > 0) {
        // The percentage decay truncates. An amplitude of 300 with decay 10 becomes 270, then 243,
        // then 218; a decay of 100 gives 0 at the first step.
        m.AmplitudeX = static_cast<int32_t>(static_cast<int64_t>(100 - m.Decay) * m.AmplitudeX / 100);
        m.AmplitudeY = static_cast<int32_t>(static_cast<int64_t>(100 - m.Decay) * m.AmplitudeY / 100);
        Mt19937* random = ShakeRandom(runner);
        w.ShakeX = ShakeOffset(random, m.AmplitudeX);
        w.ShakeY = ShakeOffset(random, m.AmplitudeY);
    } else {
        // Once the duration has run out, the amplitudes and the world offsets return to 0, leaving
        // the screen at rest.
        m.Active = 0;
        m.AmplitudeX = m.AmplitudeY = 0;
        w.ShakeX = w.ShakeY = 0;
    }
    // The guard keeps the decrement from overflowing once Remaining has reached INT32_MIN.
    if (m.Remaining > INT32_MIN) --m.Remaining;
}

HN_SCRIPT_RESULT CmdDrawFade(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    const auto& p = cell.PARAM;
    // Without a world there is no fade to set or to wait on.
    if (runner.pWorld == nullptr) return SCRIPT_NEXT;
    // ParamLow of PARAM[1] chooses the front fade over the field fade. ParamHigh of PARAM[1] is
    // the start level.
    HN_FADE& fade = ParamLow(p[1]) != 0 ? runner.pWorld->FrontFade : runner.pWorld->FieldFade;
    if (task.Phase == PHASE_ENTER) {
        // ParamLow of PARAM[3] starts from the current level, so the new fade continues without a
        // jump.
        const int32_t start = ParamLow(p[3]) != 0 ? fade.current : ParamHigh(p[1]);
        fade.start = fade.current = start;
        // PARAM[2] packs the target level in its low half and the frame count in its high half.
        fade.target = ParamLow(p[2]);
        fade.frames = ParamHigh(p[2]);
        fade.color = static_cast<uint32_t>(p[0]);
        fade.counter = 0;
        return SCRIPT_NEXT;
    }
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    switch (cell.WAIT) {
        case WAIT_NONE:
            return SCRIPT_NEXT;
        case WAIT_COMPLETED:
            // Reached, not equal: a fade of negative frames is over at once.
            return fade.counter >= fade.frames ? SCRIPT_NEXT : SCRIPT_STAY;
        case WAIT_FRAMES:
            return ScriptFrameWait(task);
        default:
            // A wait kind not listed keeps the task on this cell.
            return SCRIPT_STAY;
    }
}

HN_SCRIPT_RESULT CmdDrawStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    // Each byte of PARAM[0] stops one group, from the lowest byte up: the colour fade, the system
    // colour fade, every effect transition, and the shake.
    const auto bytes = static_cast<uint32_t>(cell.PARAM[0]);
    if ((bytes & 0xFFu) != 0) runner.ColorFade.Active = 0;
    if ((bytes & 0xFF00u) != 0) runner.SystemColorFade.Active = 0;
    if ((bytes & 0xFF0000u) != 0)
        for (auto& tr : runner.EffectTransition)
            if (tr) tr->Active = 0;
    if ((bytes & 0xFF000000u) != 0) runner.Shake.Active = 0;  // the last shake offset stays
    if ((cell.PARAM[1] & 0xFF) != 0 && runner.pWorld != nullptr) {
        for (HN_FADE* fade : {&runner.pWorld->FieldFade, &runner.pWorld->FrontFade}) {
            // Each fade freezes at its present level: start and target equal current, and counter
            // equals frames, so a completion wait ends at once.
            fade->start = fade->target = fade->current;
            fade->counter = fade->frames = 1;
        }
    }
    return SCRIPT_NEXT;
}
