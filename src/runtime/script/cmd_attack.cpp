// ATTACK commands (category 5): volleys of shots, barrage emitters, child characters, the screen flash
// and formations; and the shot and flash movers.
#include <cmath>
#include <cstdlib>

#include "data/mt19937.h"
#include "project/kt_danmak.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/object/hn_object.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_param.h"
#include "runtime/script/hn_script_commands.h"
#include "runtime/stage/hn_barrage.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

using hn_move::Degrees;
using hn_move::DirectionTo;
using hn_move::MoverResult;

namespace {

const KT_OBJECT* ObjectParam(const KT_SCRIPT_LOGIC& cell, int32_t param) {
    const KT_REF* ref = cell.RefFor(param);
    return ref != nullptr ? ref->As<KT_OBJECT>() : nullptr;
}

KT_MNG* RecordParam(const KT_SCRIPT_LOGIC& cell, int32_t param) {
    const KT_REF* ref = cell.RefFor(param);
    return ref != nullptr ? ref->Raw() : nullptr;
}

// An angle as the character fields hold it: unchanged while it fits in 32 bits, otherwise the same
// direction within one turn.
int32_t StoredAngle(int64_t angle) {
    if (angle >= INT32_MIN && angle <= INT32_MAX) return static_cast<int32_t>(angle);
    return static_cast<int32_t>(((angle % 65536) + 65536) % 65536);
}

// The radians of an angle, taken within one turn so that a large angle keeps its precision.
float Radians(int64_t angle) {
    return static_cast<float>(((angle % 65536) + 65536) % 65536) * kUnitsToRadiansF;
}

// Whether a shot may leave from (x, y): inside the play area of the stage's direction (a vertical stage
// allows 64 pixels above it and nothing from its lowest 96 pixels).
bool ShotPointInside(const HN_WORLD& w, float x, float y) {
    const float dx = x - w.ScrollOffsetX, dy = y - w.ScrollOffsetY;
    const HN_RECT& r = w.PlayRect;
    const float left = static_cast<float>(r.x), right = static_cast<float>(r.w);
    const int32_t dir = w.Stage != nullptr ? w.Stage->STAGEDIR : -1;
    if (dir == KT_STAGE::DIR_VERTICAL)
        return !(dx < left || dx > right || dy < static_cast<float>(int64_t(r.y) - 64) ||
                 dy > static_cast<float>(int64_t(r.h) - 96));
    if (dir == KT_STAGE::DIR_HORIZONTAL)
        return !(dx < left || dx > right || dy < static_cast<float>(r.y) || dy > static_cast<float>(r.h));
    return true;
}

// A volley is used up: the next one after the interval; the shot ends when none remain (also for a
// volley count of 0 or below, which would otherwise never reach "none left").
void EndVolley(HN_SHOT_STATE& m) {
    if (m.Remaining > INT32_MIN) --m.Remaining;
    m.Countdown = m.Interval;
    if (m.Remaining <= 0) m.Active = 0;
}

}  // namespace

HN_SCRIPT_RESULT CmdAttackShot(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_SHOT_STATE& m = runner.Shot;
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr) return MoverResult(task, cell, m.Active != 0);
    const auto& p = cell.PARAM;
    m.Active = 1;
    if (p[15] == 0) {
        m.RandomSpread = p[0];
        m.Number = ParamLow(p[1]);
        m.Spread = ParamLow(p[2]);
        m.Interval = ParamLow(p[3]);
        m.Volleys = ParamLow(p[4]);
        m.AimMode = p[5];
        m.Angle = ParamLow(p[6]);
        m.Speed = ParamLow(p[7]);
        m.pBullet = ObjectParam(cell, 8);
        m.pSound = RecordParam(cell, 10);
        m.OffsetX = ParamLow(p[12]);
        m.OffsetY = ParamLow(p[13]);
        m.OffScreen = p[14] & 1;
        m.ParamA = m.ParamB = 0;
    } else if (p[15] == 1) {
        m.RandomSpread = p[0];
        m.AimMode = p[1];
        m.pBullet = ObjectParam(cell, 2);
        m.pSound = RecordParam(cell, 4);
        m.OffScreen = p[6] & 1;
        m.Number = ParamLow(p[7]);
        m.Spread = ParamHigh(p[7]);
        m.Interval = ParamLow(p[8]);
        m.Volleys = ParamHigh(p[8]);
        m.Angle = ParamLow(p[9]);
        m.Speed = ParamHigh(p[9]);
        m.OffsetX = ParamLow(p[10]);
        m.OffsetY = ParamHigh(p[10]);
        m.ParamA = ParamLow(p[11]);
        m.ParamB = ParamHigh(p[11]);
    }
    m.Remaining = m.Volleys;
    m.Countdown = 0;
    // The first volley leaves in the step of entry; the movers step the shot again after the tasks.
    StepShot(runner);
    if (m.Active) ++m.Countdown;
    return SCRIPT_NEXT;
}

void StepShot(HN_SCRIPT& runner) {
    HN_SHOT_STATE& m = runner.Shot;
    if (runner.pObject == nullptr || runner.pWorld == nullptr) {
        m.Active = 0;
        return;
    }
    HN_OBJECT& o = *runner.pObject;
    HN_WORLD& w = *runner.pWorld;
    // 1. Countdown to the volley.
    const int32_t was = m.Countdown;
    if (m.Countdown > INT32_MIN) --m.Countdown;
    if (was >= 2) return;
    // 2. No bullet ends the shot.
    if (m.pBullet == nullptr) {
        m.Active = 0;
        return;
    }
    // 3. The spawn point: the offset turned and scaled with the character.
    const float a = Radians(o.World.angle), scale = static_cast<float>(o.World.scale) / 65536.0f;
    const float s = std::sin(a) * scale, c = std::cos(a) * scale;
    const float ox = static_cast<float>(m.OffsetX), oy = static_cast<float>(m.OffsetY);
    const float x = ox * c - oy * s + o.World.x, y = ox * s + o.World.y + oy * c;
    // 4. A spawn point off screen ends the volley.
    if (!o.Has(MF_OUTSIDE_OF_GAME) && m.OffScreen == 0 && !ShotPointInside(w, x, y)) {
        EndVolley(m);
        return;
    }
    // 5. The bullets.
    const int64_t spread = Degrees(m.Spread);
    const int64_t first =
        Degrees(static_cast<int64_t>(m.Angle) - static_cast<int64_t>(m.Spread) * (m.Number - 1) / 2);
    Mt19937* random = hn_move::GameRandom(runner);
    HN_OBJECT* ship = w.FirstShip();
    int64_t previous = 0;
    int32_t made = 0;
    for (int32_t j = 0; j < m.Number; ++j) {
        HN_OBJECT* b = w.SpawnObject(m.pBullet, nullptr);
        if (b == nullptr) break;  // the pool is full: the rest of the volley would fail too
        b->Local.x = x;
        b->Local.y = y;
        int64_t angle = first + j * spread;
        if (m.RandomSpread == 1) {
            // The generator's number as a signed value, made positive in 64 bits (INT32_MIN included).
            const int64_t r = std::llabs(
                static_cast<int64_t>(static_cast<int32_t>(random != nullptr ? random->Next() : 0)));
            const int64_t width = spread != 0 ? spread : 1;
            angle = r % width + Degrees(m.Angle) - width / 2;
        }
        switch (m.AimMode) {
            case 0:
                if (ship != nullptr) angle += DirectionTo(x, y, ship->World.x, ship->World.y);
                break;
            case 1:
                angle += o.MoveDirection;
                break;
            case 2:
                break;
            case 3:
                angle += o.World.angle;
                break;
            default:
                angle = previous;
                break;
        }
        previous = angle;
        const float t = Radians(angle), speed = static_cast<float>(m.Speed) * 0.01f;
        b->Local.vx = -std::sin(t) * speed;
        b->Local.vy = std::cos(t) * speed;
        b->MoveDirection = StoredAngle(angle);
        b->World = b->Local;
        b->pPlayer = o.pPlayer;
        b->ParamA = m.ParamA;
        b->ParamB = m.ParamB;
        ++made;
    }
    // 6. Sound.
    if (made > 0) w.PlaySe(m.pSound);
    // 7. Volley done.
    EndVolley(m);
}

HN_SCRIPT_RESULT CmdAttackBarrage(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (runner.pObject == nullptr || runner.pWorld == nullptr) return SCRIPT_NEXT;
    HN_WORLD& w = *runner.pWorld;
    const auto& p = cell.PARAM;
    if (task.Phase == PHASE_ENTER) {
        // The emitter started before goes on alone; the world deletes it once its life is over.
        if (HN_BARRAGE* old = w.FindBarrage(runner.BarrageId)) old->Released = true;
        runner.BarrageId = 0;
        const KT_REF* ref = cell.RefFor(0);
        const KT_DANMAK* pattern = ref != nullptr ? ref->As<KT_DANMAK>() : nullptr;
        if (pattern == nullptr) return SCRIPT_NEXT;
        HN_BARRAGE* b = w.AddBarrage(pattern, ObjectParam(cell, 2), runner.pObject);
        if (b == nullptr) return SCRIPT_NEXT;
        b->FireOffScreen = p[8] != 0;
        b->OffsetX = static_cast<float>(p[6]);
        b->OffsetY = static_cast<float>(p[7]);
        b->ParamA = ParamLow(p[9]);
        b->ParamB = ParamHigh(p[9]);
        b->FireSound = RecordParam(cell, 4);
        runner.BarrageId = b->Id;
        return SCRIPT_NEXT;
    }
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    HN_BARRAGE* b = w.FindBarrage(runner.BarrageId);
    if (b == nullptr) {
        runner.BarrageId = 0;
        return ScriptWaitInstant(task, cell);
    }
    HN_SCRIPT_RESULT result = SCRIPT_NEXT;
    switch (cell.WAIT) {
        case WAIT_NONE:
            break;
        case WAIT_COMPLETED:
            result = b->Finished ? SCRIPT_NEXT : SCRIPT_STAY;
            break;
        case WAIT_FRAMES:
            result = ScriptFrameWait(task);
            break;
        default:
            result = SCRIPT_STAY;
            break;
    }
    if (result == SCRIPT_STAY) return result;
    // The wait is over: the emitter is let go of (it fires out its life, then the world deletes it).
    b->Released = true;
    runner.BarrageId = 0;
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdAttackStop(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER) return SCRIPT_NEXT;
    runner.Shot.Active = 0;
    if (runner.pObject != nullptr && runner.pWorld != nullptr && runner.pObject->BarrageCount > 0) {
        runner.pWorld->RemoveBarrages(runner.pObject);
        runner.BarrageId = 0;
    }
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdAttackChild(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    static constexpr int32_t kPriority[10] = {5, 4, 3, 2, 1, -1, -2, -3, -4, -5};
    if (task.Phase == PHASE_RUN) return ScriptWaitInstant(task, cell);
    if (task.Phase != PHASE_ENTER || runner.pObject == nullptr || runner.pWorld == nullptr)
        return SCRIPT_NEXT;
    const auto& p = cell.PARAM;
    // A child slot or priority outside its table names nothing: the command does nothing.
    if (p[0] < 0 || p[0] >= HN_OBJECT::CHILD_SLOTS || p[5] < 0 || p[5] > 9) return SCRIPT_NEXT;
    HN_OBJECT& o = *runner.pObject;
    HN_WORLD& w = *runner.pWorld;
    HN_OBJECT* child = w.SpawnObject(ObjectParam(cell, 1), nullptr);
    if (child == nullptr) return SCRIPT_NEXT;
    // 1. Child link, priority and parameters.
    child->Relation |= REL_CHILD;
    child->ChildPriority = kPriority[p[5]];
    child->ParamA = ParamLow(p[12]);
    child->ParamB = ParamHigh(p[12]);
    child->ParentSerial = o.Serial;
    child->pPlayer = o.pPlayer;
    o.ChildSlots[static_cast<size_t>(p[0])] = child->Serial;
    // 2. Offset from the parent.
    HN_OBJECT* ship = w.FirstShip();
    if (p[6] == 1) {
        int64_t base = -static_cast<int64_t>(o.World.angle);  // straight down on the screen
        if (p[7] == 1 || (p[7] == 2 && ship == nullptr))
            base = 0;  // as the parent turns
        else if (p[7] == 2)
            base = static_cast<int64_t>(DirectionTo(o.World.x, o.World.y, ship->World.x, ship->World.y)) -
                   o.World.angle;
        const float a = Radians(Degrees(p[8]) + base);
        const float d = static_cast<float>(p[9]);
        child->Local.x = -std::sin(a) * d;
        child->Local.y = std::cos(a) * d;
    } else {
        child->Local.x = static_cast<float>(p[3]);
        child->Local.y = static_cast<float>(p[4]);
    }
    // 3. Placed on the parent.
    child->SyncToParent(&o);
    // 4. Direction.
    int64_t d = 0;
    switch (p[10]) {
        case 1:
            d = o.World.angle;
            break;
        case 2:
            d = DirectionTo(o.World.x, o.World.y, child->World.x, child->World.y);
            break;
        case 3:
            if (ship != nullptr)
                d = DirectionTo(child->World.x, child->World.y, ship->World.x, ship->World.y);
            break;
        default:
            break;
    }
    d += Degrees(p[11]);
    if (!child->Has(MF_NO_PARENT_ANGLE)) d -= o.World.angle;
    child->Local.angle = StoredAngle(d);
    child->MoveDirection = child->Local.angle;
    child->SyncToParent(&o);
    child->Previous = child->World;
    child->MovedFrom = child->World;
    return SCRIPT_NEXT;
}

HN_SCRIPT_RESULT CmdAttackFlash(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    HN_FLASH_STATE& m = runner.Flash;
    if (task.Phase != PHASE_ENTER) return MoverResult(task, cell, m.Active != 0);
    m.Active = 1;
    m.Remaining = cell.PARAM[2];
    m.pRecord = ObjectParam(cell, 0);
    return SCRIPT_NEXT;
}

void StepFlash(HN_SCRIPT& runner) {
    HN_FLASH_STATE& m = runner.Flash;
    if (m.pRecord != nullptr && runner.pWorld != nullptr) {
        runner.pWorld->FlashRequest = 1;
        runner.pWorld->FlashObject = m.pRecord;
    }
    if (m.Remaining > INT32_MIN) --m.Remaining;
    if (m.Remaining < 1) m.Active = 0;
}

HN_SCRIPT_RESULT CmdAttackFormation(HN_SCRIPT& runner, HN_TASK& task, const KT_SCRIPT_LOGIC& cell) {
    if (task.Phase == PHASE_ENTER) {
        if (runner.pWorld != nullptr)
            HnQueueFormation(*runner.pWorld, &cell, runner.pObject, &task.pFormation);
        return SCRIPT_NEXT;
    }
    if (task.Phase != PHASE_RUN) return SCRIPT_NEXT;
    switch (cell.WAIT) {
        case WAIT_COMPLETED: {
            const HN_SPAWN* f = task.pFormation;
            if (f == nullptr) return SCRIPT_NEXT;
            // PARAM005 high: until the formation is gone; otherwise until all its members have appeared.
            if (ParamHigh(cell.PARAM[5]) != 0) return SCRIPT_STAY;
            return f->AllSpawned ? SCRIPT_NEXT : SCRIPT_STAY;
        }
        case WAIT_FRAMES:
            return ScriptFrameWait(task);
        default:
            return SCRIPT_NEXT;
    }
}
