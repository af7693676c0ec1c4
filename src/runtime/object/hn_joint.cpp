// The joint chain: creation with its entities, the five control modes and the joints' animation.
#include "runtime/object/hn_joint.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "platform/system/log.h"
#include "project/kt_object.h"
#include "project/kt_sprite.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kQuarterTurn = 1.5707964f;

// Radians to angle units, truncated (NaN gives 0, the int32 ends hold).
int32_t ClampedUnits(float radians) {
    return TruncToInt32(radians * kRadiansToUnitsF);
}
float RadiansOf(int64_t units) {
    return static_cast<float>(units) * kUnitsToRadiansF;
}
float FiniteOrZero(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// The spawn nesting of chains with entities (see MAX_NESTING); back to 0 once the outermost spawn ends.
thread_local int32_t gNesting = 0;
// Create holds one across its entity spawns, which raises the depth for that stretch only.
struct NestingGuard {
    NestingGuard() { ++gNesting; }
    ~NestingGuard() { --gNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

}  // namespace

std::unique_ptr<HN_JOINT> HN_JOINT::Create(HN_OBJECT& owner) {
    const KT_OBJECT* t = owner.pTemplate;
    // No chain without a template, with the joint flag off or with an empty joint list; the caller
    // gets null.
    if (t == nullptr || !owner.Has(MF_ENABLE_JOINTS) || t->Born.Joints.empty()) return nullptr;
    auto chain = std::make_unique<HN_JOINT>();
    chain->ControlMode = t->Born.CONTROL;
    chain->DrawType = t->Born.DRAWTYPE;
    chain->pOwner = &owner;
    const size_t count = std::min(t->Born.Joints.size(), static_cast<size_t>(MAX_JOINTS));
    chain->Joints.resize(count);
    // The trail needs the newest entry plus each joint's span: spans 3 and 4 give 8 entries, and
    // the second joint reads entry 7.
    int64_t history = 1;
    for (size_t i = 0; i < count; ++i) {
        const KT_OBJECT_JOINT& src = t->Born.Joints[i];
        HN_JOINT_NODE& n = chain->Joints[i];
        n.AngleA = static_cast<float>(src.MINANGLE) * kDegreesToRadians;
        n.AngleB = static_cast<float>(src.MAXANGLE) * kDegreesToRadians;
        // MAXDELTA counts hundredths of a degree per step: 500 gives 5 degrees, about 0.087
        // radians.
        n.StepLimit = static_cast<float>(src.MAXDELTA) * kDegreesToRadians * 0.01f;
        n.DistanceA = static_cast<float>(src.MINDIS);
        n.DistanceB = static_cast<float>(src.MAXDIS);
        // IK starts midway between its limits, so limits of -30 and 90 degrees start at 30; every
        // other mode starts at the lower angle.
        n.RelativeAngle =
            ClampedUnits(chain->ControlMode == JOINT_IK ? (n.AngleA + n.AngleB) * 0.5f : n.AngleA);
        n.Distance = n.DistanceA;
        n.OwnerAngle = n.AngleA;
        n.PatternRequest = src.PTNNO;
        n.TraceSpan = std::clamp(src.TRACESPAN, 0, MAX_SPAN);
        n.EntityTemplate = src.OBJECTGUID.As<KT_OBJECT>();
        history += n.TraceSpan;
    }
    HN_WORLD* world = owner.pWorld;
    if (chain->ControlMode == JOINT_HOMING)
        chain->MakeHistory(history, world != nullptr ? &world->JointHistory : nullptr);  // <= 1 + 256 x 4096
    // At MAX_NESTING deep the chain is returned without entities; below that, the guard raises the
    // depth while this chain's entities spawn.
    if (world == nullptr || gNesting >= MAX_NESTING) return chain;
    NestingGuard guard;
    for (size_t i = 0; i < count; ++i) {
        HN_JOINT_NODE& n = chain->Joints[i];
        if (n.EntityTemplate == nullptr) continue;
        HN_OBJECT* e = world->SpawnObject(n.EntityTemplate, nullptr);
        if (e == nullptr) continue;
        e->Relation |= REL_JOINT;
        e->JointIndex = static_cast<int32_t>(i);
        e->ParentSerial = owner.Serial;
        e->ChildPriority = 1;
        e->ParamA = owner.ParamA;
        e->ParamB = static_cast<int32_t>(i);
        n.EntitySerial = e->Serial;
    }
    return chain;
}

void HN_JOINT::MakeHistory(int64_t wanted, HN_JOINT_BUDGET* budget) {
    // Without a world the whole wanted length is taken; with one, the budget may grant less, down
    // to none.
    const int64_t granted = budget != nullptr ? budget->Reserve(wanted) : wanted;
    HistoryReserved = HN_JOINT_RESERVATION(budget, granted);
    try {
        History.assign(static_cast<size_t>(granted), HISTORY_ENTRY{});
    } catch (const std::bad_alloc&) {
        // The allowance keeps every world far below what a machine can give, so this only happens when
        // the process is out of memory anyway. The chain then goes on without a trail, as if the
        // allowance had been spent; that depends on the machine, the one outcome here that does.
        HistoryReserved.Reset();
        History.clear();
        History.shrink_to_fit();
        plat::LogLine("joints: no memory for a trail history of " + std::to_string(granted) + " entries");
    }
    // HistoryLength follows the vector's real size, so it is 0 after a failed allocation, which
    // UpdateHoming reads as no trail.
    HistoryLength = static_cast<int32_t>(History.size());
}

const HN_JOINT::HISTORY_ENTRY& HN_JOINT::HistoryAt(int32_t n) const {
    const int64_t len = HistoryLength;
    // Needs HistoryLength above 0. With length 5 and head 3, entry 4 lives at (3 + 4) % 5 = 2; n
    // is clamped first, so 9 reads as 4.
    const int64_t at = (static_cast<int64_t>(HistoryHead) + std::clamp<int64_t>(n, 0, len - 1)) % len;
    return History[static_cast<size_t>(at)];
}

void HN_JOINT::Update(int32_t angle, float px, float py, float tx, float ty) {
    BaseAngle = angle;
    if (!Joints.empty()) {
        switch (ControlMode) {
            case JOINT_IK:
                UpdateIk(px, py, tx, ty);
                break;
            case JOINT_FK:
                UpdateFk(angle, px, py);
                break;
            case JOINT_HOMING:
                UpdateHoming(angle, px, py);
                break;
            case JOINT_DELAY:
                UpdateDelay(angle, px, py);
                break;
            case JOINT_LINE:
                UpdateLine(px, py);
                break;
            default:
                break;
        }
    }
    // Animation: every joint with the owner's current sprite.
    const KT_SPRITE* sprite = nullptr;
    // The sprite stays null when the owner or template is missing or SpriteIndex is outside the
    // list; every joint still steps its animation.
    if (pOwner != nullptr && pOwner->pTemplate != nullptr) {
        const auto& list = pOwner->pTemplate->Sprites;
        const int32_t i = pOwner->SpriteIndex;
        if (i >= 0 && static_cast<size_t>(i) < list.size())
            sprite = list[static_cast<size_t>(i)].As<KT_SPRITE>();
    }
    for (HN_JOINT_NODE& n : Joints) n.Anim.Step(sprite, n.PatternRequest, n.CurrentPattern);
}

void HN_JOINT::ForwardPass(float x, float y, bool useDistance) {
    if (Joints.empty()) return;
    int64_t a = BaseAngle;
    const float x0 = x, y0 = y;
    for (HN_JOINT_NODE& n : Joints) {
        // Each joint's angle is the running sum of relative angles from BaseAngle, so turning one
        // joint swings every joint after it.
        a += n.RelativeAngle;
        a = WrapToInt32(a);  // angles repeat every 65536 units, so wrapping keeps the direction
        n.AbsoluteAngle = static_cast<int32_t>(a);
        n.X = x;
        n.Y = y;
        n.OffsetX = x - x0;
        n.OffsetY = y - y0;
        const float d = useDistance ? n.Distance : n.DistanceA;
        const float r = RadiansOf(a);
        // Angle 0 points down the screen: with angle 0 and length 10 the next joint is 10 pixels
        // lower, and a quarter turn puts it 10 pixels left.
        x = FiniteOrZero(x - std::sin(r) * d);
        y = FiniteOrZero(y + std::cos(r) * d);
    }
}

void HN_JOINT::UpdateIk(float px, float py, float tx, float ty) {
    Joints[0].X = px;
    Joints[0].Y = py;
    const int32_t last = Count() - 1;
    for (int32_t i = last; i >= 0; --i) {
        // Joints turn from the chain's end back to the first, and the forward pass reruns each
        // time so every turn sees the end moved by the turns already made.
        ForwardPass(Joints[0].X, Joints[0].Y, false);
        HN_JOINT_NODE& n = Joints[static_cast<size_t>(i)];
        const HN_JOINT_NODE& end = Joints[static_cast<size_t>(last)];
        auto unit = [](float x, float y, float& ux, float& uy) {
            const float len = std::sqrt(x * x + y * y);
            if (!(len > 0.0f) || !std::isfinite(len)) {
                ux = uy = 0;
                return;
            }
            ux = x / len;
            uy = y / len;
        };
        float tX = 0, tY = 0, eX = 0, eY = 0;
        unit(tx - n.X, ty - n.Y, tX, tY);
        // The last joint has no joint beyond it, so its own pointing direction stands in for the
        // direction to the chain's end.
        if (i == last) {
            const float r = RadiansOf(n.AbsoluteAngle);
            eX = -std::sin(r);
            eY = std::cos(r);
        } else {
            unit(end.X - n.X, end.Y - n.Y, eX, eY);
        }
        const float c = eX * tX + eY * tY;
        // A cosine of 0.9999 is about 0.8 degrees: a joint already aimed that closely at the
        // target is left alone.
        if (c >= 0.9999f) continue;
        float u = RadiansOf(n.RelativeAngle);
        // The turn is the angle between the two directions, never more than StepLimit per step.
        const float turn = std::min(n.StepLimit, std::acos(std::clamp(c, -1.0f, 1.0f)));
        // The sign of the cross product picks the side the target lies on, and so the turning
        // direction.
        if (eY * tX - eX * tY < 0)
            u += turn;
        else
            u -= turn;
        // Wrapped into -pi..pi before clamping to the joint's limits: with limits -0.5 and 0.5, a
        // wanted 0.6 radians stops at 0.5.
        if (u > kPiF) u -= kTwoPiF;
        if (u < -kPiF) u += kTwoPiF;
        u = std::min(u, n.AngleB);
        u = std::max(u, n.AngleA);
        n.RelativeAngle = ClampedUnits(u);
    }
}

void HN_JOINT::UpdateFk(int32_t angle, float px, float py) {
    float a = 0, s = 0;
    const float owner = RadiansOf(angle);
    for (size_t j = 0; j < Joints.size(); ++j) {
        HN_JOINT_NODE& n = Joints[j];
        if (j == 0) {
            // On joint 0, a starts as how far the owner turned since the last update, wrapped into
            // -pi..pi so crossing half a turn does not read as a full spin.
            a = n.OwnerAngle - owner;
            if (a <= -kPiF) a += kTwoPiF;
            if (a >= kPiF) a -= kTwoPiF;
            n.OwnerAngle = owner;
        }
        if (n.FkActive) {
            ++n.FkCounter;
            // A transition of no steps lands at once.
            const float f =
                n.FkFrames > 0 ? static_cast<float>(n.FkCounter) / static_cast<float>(n.FkFrames) : 1.0f;
            const int32_t oldAngle = n.RelativeAngle;
            const float oldDistance = n.Distance;
            // A linear blend from A to B: with 4 frames, the first step gives f 0.25.
            n.RelativeAngle = ClampedUnits(n.AngleB * f + n.AngleA * (1.0f - f));
            n.Distance = FiniteOrZero(n.DistanceB * f + n.DistanceA * (1.0f - f));
            n.FkAngleLag = n.FkDistanceLag = 0;
            // a and s become this joint's own change of angle and distance this step, which are
            // passed to the joints after it as follow-through.
            a = RadiansOf(static_cast<int64_t>(oldAngle) - n.RelativeAngle);
            s = oldDistance - n.Distance;
            // The target becomes the held pose, so the joint stays there afterwards; 0 frames end
            // on the first step.
            if (n.FkCounter >= n.FkFrames) {
                n.AngleA = n.AngleB;
                n.DistanceA = n.DistanceB;
                n.FkActive = false;
            }
        } else {
            n.RelativeAngle = ClampedUnits(n.AngleA);
            n.Distance = n.DistanceA;
            // The change passed on shrinks by each idle joint's follow factor in turn: with follow
            // 0.5, the first idle joint gets half and the next a quarter.
            a *= n.FkFollow;
            s *= n.FkFollow;
            n.FkAngleLag = FiniteOrZero(n.FkAngleLag + a);
            n.FkDistanceLag = FiniteOrZero(n.FkDistanceLag + s);
        }
    }
    // Idle joints hold their pose plus the lag, which then decays by the damping factor: damping
    // 0.5 halves it each step, and damping 0 drops it after one step.
    for (HN_JOINT_NODE& n : Joints) {
        if (n.FkActive) continue;
        n.RelativeAngle = ClampedUnits(RadiansOf(n.RelativeAngle) + n.FkAngleLag);
        n.Distance = FiniteOrZero(n.Distance + n.FkDistanceLag);
        n.FkAngleLag *= n.FkDamping;
        n.FkDistanceLag *= n.FkDamping;
    }
    ForwardPass(px, py, true);
}

void HN_JOINT::UpdateHoming(int32_t angle, float px, float py) {
    if (HistoryLength <= 0 || History.size() != static_cast<size_t>(HistoryLength)) {
        // No trail kept (the world's allowance was spent): every joint stays on the character.
        for (HN_JOINT_NODE& n : Joints) {
            n.X = n.OffsetX = px;
            n.Y = n.OffsetY = py;
            n.AbsoluteAngle = angle;
        }
        return;
    }
    // Moving every entry one place back is moving the ring's head one place forward.
    HistoryHead = HistoryHead == 0 ? HistoryLength - 1 : HistoryHead - 1;
    const HISTORY_ENTRY now{px, py, angle};
    if (!Initialised) {
        // On the first update every entry becomes the current place, so the joints start on the
        // character instead of at zeros.
        std::fill(History.begin(), History.end(), now);
        Initialised = true;
    }
    History[static_cast<size_t>(HistoryHead)] = now;
    int32_t index = 0;
    for (HN_JOINT_NODE& n : Joints) {
        // Spans add up along the chain and stop at the oldest entry kept: spans 3 and 3 with only
        // 5 entries give entries 3 and 4.
        index = std::min(index + n.TraceSpan, HistoryLength - 1);
        const HISTORY_ENTRY& e = HistoryAt(index);
        n.X = n.OffsetX = e.x;
        n.Y = n.OffsetY = e.y;
        n.AbsoluteAngle = e.angle;
    }
}

const HN_OBJECT* HN_JOINT::LivingParent() const {
    if (pOwner == nullptr || pOwner->pWorld == nullptr) return nullptr;
    // The parent is looked up by serial each step; when it no longer exists this is null, and
    // DELAY and LINE then leave their joints unmoved.
    return pOwner->pWorld->FindBySerial(pOwner->ParentSerial);
}

void HN_JOINT::UpdateDelay(int32_t angle, float px, float py) {
    const HN_OBJECT* parent = LivingParent();
    if (parent == nullptr) return;
    // Update calls this only with joints, so last is not negative; a single joint is placed on the
    // owner, then moved onto the parent.
    const size_t last = Joints.size() - 1;
    auto place = [](HN_JOINT_NODE& n, float x, float y, int32_t a) {
        n.X = n.OffsetX = x;
        n.Y = n.OffsetY = y;
        n.AbsoluteAngle = a;
    };
    place(Joints[0], px, py, angle);
    place(Joints[last], parent->World.x, parent->World.y, parent->World.angle);
    // The inner joints start on the owner once, then relax towards their neighbours over the
    // following steps.
    if (!Initialised) {
        for (size_t j = 1; j < last; ++j) place(Joints[j], px, py, angle);
        Initialised = true;
    }
    auto towardsBefore = [this](size_t j) {
        const HN_JOINT_NODE& before = Joints[j - 1];
        const HN_JOINT_NODE& n = Joints[j];
        // Subtracting a quarter turn turns atan2's angle (0 along +x) into the chain's (0 down): a
        // joint whose predecessor lies directly below it gets angle 0.
        const float r = std::atan2(before.Y - n.Y, before.X - n.X) - kQuarterTurn;
        return ClampedUnits(r);
    };
    // Going from the parent's end back towards the owner, each inner joint takes its neighbours'
    // midpoint: the later neighbour has already moved this step, and the earlier one has not,
    // unless it is joint 0.
    for (int64_t k = static_cast<int64_t>(last) - 1; k >= 1; --k) {
        const size_t j = static_cast<size_t>(k);
        HN_JOINT_NODE& n = Joints[j];
        n.OffsetX = (Joints[j - 1].OffsetX + Joints[j + 1].OffsetX) * 0.5f;
        n.OffsetY = (Joints[j - 1].OffsetY + Joints[j + 1].OffsetY) * 0.5f;
        n.X = n.OffsetX;
        n.Y = n.OffsetY;
        n.AbsoluteAngle = towardsBefore(j);
    }
    if (last >= 1) Joints[last].AbsoluteAngle = towardsBefore(last);
}

void HN_JOINT::UpdateLine(float px, float py) {
    const HN_OBJECT* parent = LivingParent();
    if (parent == nullptr) return;
    const float qx = parent->World.x, qy = parent->World.y;
    const int32_t angle = ClampedUnits(std::atan2(py - qy, px - qx) - kQuarterTurn);
    if (!Initialised) {
        for (HN_JOINT_NODE& n : Joints) {
            n.X = n.OffsetX = px;
            n.Y = n.OffsetY = py;
            n.AbsoluteAngle = angle;
        }
        Initialised = true;
    }
    const size_t count = Joints.size();
    for (size_t j = 0; j < count; ++j) {
        // A single joint has no span to divide: it lies on the parent.
        const float f = count > 1 ? static_cast<float>(j) / static_cast<float>(count - 1) : 0.0f;
        HN_JOINT_NODE& n = Joints[j];
        // f runs from 0 on the parent to 1 on the owner: with 5 joints, joint 2 sits midway.
        n.X = n.OffsetX = qx + (px - qx) * f;
        n.Y = n.OffsetY = qy + (py - qy) * f;
        n.AbsoluteAngle = angle;
    }
}

void HN_JOINT::StopTransitions() {
    for (HN_JOINT_NODE& n : Joints) {
        if (!n.FkActive) continue;
        n.FkActive = false;
        // The pose the joint holds from now on is the one it reached.
        n.AngleA = RadiansOf(n.RelativeAngle);
        n.DistanceA = n.Distance;
    }
}

bool HN_JOINT::StartTransition(int32_t index, int32_t frames, float angle, bool relativeAngle, float distance,
                               bool relativeDistance, float follow, float damping) {
    if (index < 0 || index >= Count()) return false;
    HN_JOINT_NODE& n = Joints[static_cast<size_t>(index)];
    n.FkActive = true;
    n.FkFrames = frames;
    n.FkCounter = 0;
    // A relative target adds to AngleA, the held pose, not to where a running transition has
    // reached; non-finite values become 0.
    n.AngleB = FiniteOrZero(relativeAngle ? n.AngleA + angle : angle);
    n.DistanceB = FiniteOrZero(relativeDistance ? n.DistanceA + distance : distance);
    const float f = FiniteOrZero(follow), d = std::clamp(FiniteOrZero(damping), 0.0f, 1.0f);
    for (size_t j = static_cast<size_t>(index); j < Joints.size(); ++j) {
        Joints[j].FkFollow = f;
        Joints[j].FkDamping = d;
    }
    return true;
}

bool HN_JOINT::Place(int32_t index, float& x, float& y, int32_t& angle) const {
    if (index < 0 || index >= Count()) return false;
    const HN_JOINT_NODE& n = Joints[static_cast<size_t>(index)];
    x = n.X;
    y = n.Y;
    angle = n.AbsoluteAngle;
    return true;
}
