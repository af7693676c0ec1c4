// BG commands (category 8): the background layers of the running stage whose ID a command names get a
// new scroll speed, colour, display and collision switches, or a move. The controllers run the timed
// changes (hn_scroll.h); a command that waits looks the last matching layer's controller up again at
// every run, since controllers are deleted at a stage end and re-made by a stage start.
#include <cstdint>

#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/world/hn_world.h"

namespace {

// Calls f(controller, layer index) for every layer of the running stage whose ID is `id` and that has a
// controller, in list order, and remembers the last one in the task.
template <typename F>
void ForEachLayer(HN_SCRIPT& runner, HN_TASK& task, int32_t id, F&& f) {
    task.ScrollLayer = -1;
    const HN_WORLD* w = runner.pWorld;
    if (w == nullptr || w->Stage == nullptr) return;
    const auto& layers = w->Stage->Layers;
    for (size_t i = 0; i < layers.size(); ++i) {
        KT_STAGE_PRIO* layer = layers[i].get();
        if (layer == nullptr || layer->ID != id || layer->pScroll == nullptr) continue;
        task.ScrollLayer = static_cast<int32_t>(i);
        f(*layer->pScroll, *layer);
    }
}

// The controller of the layer the task remembers, or null when that layer (or its controller) is gone.
const HN_SCROLL* Remembered(const HN_SCRIPT& runner, const HN_TASK& task) {
    const HN_WORLD* w = runner.pWorld;
    if (w == nullptr || w->Stage == nullptr || task.ScrollLayer < 0) return nullptr;
    const auto& layers = w->Stage->Layers;
    if (static_cast<size_t>(task.ScrollLayer) >= layers.size()) return nullptr;
    const KT_STAGE_PRIO* layer = layers[static_cast<size_t>(task.ScrollLayer)].get();
    return layer != nullptr ? layer->pScroll : nullptr;
}

// Rule C on the remembered controller's change; done at once when no layer matched.
template <typename Running>
HN_SCRIPT_RESULT WaitFor(const HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell,
                         Running running) {
    const HN_SCROLL* s = Remembered(runner, task);
    return ScriptWaitMover(task, cell, s != nullptr && running(*s));
}

int32_t LocalOrZero(const HN_OBJECT* o, int32_t n) {
    return o != nullptr && n >= 0 && n < HN_OBJECT::LOCALS ? o->Locals[static_cast<size_t>(n)] : 0;
}

}  // namespace

// PARAM000 layer ID, PARAM001 and PARAM002 the speed (hundredths of a pixel per step), PARAM003 relative,
// PARAM004 frames.
HN_SCRIPT_RESULT CmdBgSpeed(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN)
        return WaitFor(runner, task, cell, [](const HN_SCROLL& s) { return s.SpeedChanging(); });
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    ForEachLayer(runner, task, p[0], [&](HN_SCROLL& s, KT_STAGE_PRIO&) {
        float x = static_cast<float>(p[1]) * 0.01f, y = static_cast<float>(p[2]) * 0.01f;
        if (p[3] != 0) {
            x += s.SpeedX;
            y += s.SpeedY;
        }
        s.StartSpeedChange(x, y, p[4]);
    });
    return SCRIPT_NEXT;
}

// PARAM000 layer ID, PARAM001 colour (bytes lowest first), PARAM002 frames, PARAM003 the layer's draw
// function.
HN_SCRIPT_RESULT CmdBgColor(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN)
        return WaitFor(runner, task, cell, [](const HN_SCROLL& s) { return s.ColorChanging(); });
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    ForEachLayer(runner, task, p[0], [&](HN_SCROLL& s, KT_STAGE_PRIO& layer) {
        s.StartColorChange(static_cast<uint32_t>(p[1]), p[2]);
        layer.DRAWFUNC = p[3];
    });
    return SCRIPT_NEXT;
}

// PARAM000 layer ID, PARAM001 display, PARAM002 collision.
HN_SCRIPT_RESULT CmdBgControl(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    ForEachLayer(runner, task, p[0], [&](HN_SCROLL& s, KT_STAGE_PRIO&) {
        s.Visible = p[1];
        s.HitSwitch = p[2];
    });
    return SCRIPT_NEXT;
}

// PARAM000 layer ID, PARAM001 easing, PARAM002 low target mode and high absolute (target mode) or
// relative (force mode), PARAM003 X, PARAM004 Y, PARAM005 frames, PARAM006 and PARAM007 the range ends,
// PARAM008 low random range and high from variables (numbers in the halves of PARAM009 and PARAM010),
// PARAM011 low the stop-at-end switch.
HN_SCRIPT_RESULT CmdBgMove(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN)
        return WaitFor(runner, task, cell, [](const HN_SCROLL& s) { return s.Moving(); });
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    const bool targetMode = ParamLow(p[2]) != 0, second = ParamHigh(p[2]) != 0;
    const bool random = ParamLow(p[8]) != 0, fromVariables = ParamHigh(p[8]) != 0;
    const bool stopAtEnd = ParamLow(p[11]) != 0;
    ForEachLayer(runner, task, p[0], [&](HN_SCROLL& s, KT_STAGE_PRIO&) {
        int32_t x = p[3], y = p[4], xEnd = p[6], yEnd = p[7];
        if (fromVariables) {
            const HN_OBJECT* o = runner.pObject;
            x = LocalOrZero(o, ParamLow(p[9]));
            y = LocalOrZero(o, ParamHigh(p[9]));
            xEnd = LocalOrZero(o, ParamLow(p[10]));
            yEnd = LocalOrZero(o, ParamHigh(p[10]));
        }
        if (random) {
            x = hn_move::RandomBetween(runner, x, xEnd);
            y = hn_move::RandomBetween(runner, y, yEnd);
        }
        if (targetMode) {
            float tx = static_cast<float>(x), ty = static_cast<float>(y);
            if (!second) {
                tx += s.X;
                ty += s.Y;
            }
            s.StartEasedMove(p[1], tx, ty, p[5], stopAtEnd);
        } else {
            float sx = static_cast<float>(x) * 0.01f, sy = static_cast<float>(y) * 0.01f;
            if (second) {
                sx += s.SpeedX;
                sy += s.SpeedY;
            }
            s.StartForcedMove(sx, sy, p[5], stopAtEnd);
        }
    });
    return SCRIPT_NEXT;
}
