/*
 * Builds, updates and queries one run-time character. The constructors give a freshly taken slot
 * its reset transform and colours, and Release tears down what it owns. SyncToParent recomputes
 * the world transform, the attack and defence permission bits, the colours and the shadow place
 * from the parent's world values, so the parent must be synced first. FindRelated looks up related
 * characters through the world by serial number. Homing lookups keep the chosen target's serial in
 * HomingTarget and reuse it while it still qualifies.
 */
#include "runtime/object/hn_object.h"

#include <cmath>
#include <vector>

#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/object/hn_video.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

HN_OBJECT::HN_OBJECT(HN_SCRIPT& script) : Script(script) {
    Local.scale = 65536;
    Local.color = HN_RGBA{1, 1, 1, 1};
    Local.color2 = HN_RGBA{1, 1, 1, 1};
}

// The private constructor binds Script to the heap runner and only then moves the pointer into
// ownScript_; the runner itself does not move, so the reference stays valid.
HN_OBJECT::HN_OBJECT() : HN_OBJECT(std::make_unique<HN_SCRIPT>()) {}

HN_OBJECT::HN_OBJECT(std::unique_ptr<HN_SCRIPT> own) : HN_OBJECT(*own) {
    ownScript_ = std::move(own);
}

HN_OBJECT::~HN_OBJECT() = default;

void HN_OBJECT::Release() {
    // The world's gauge pointer is dropped first, so the world never keeps a pointer to a released
    // character.
    if (pWorld != nullptr && pWorld->GaugeObject == this) pWorld->GaugeObject = nullptr;
    Children.Clear();
    Script.Release();
    HnReleaseOwnedParts(*this);
    AttackArea.Clear();
    DefenceArea.Clear();
    GrazeArea.Clear();
}

void HN_OBJECT::SyncToParent(const HN_OBJECT* p) {
    if (p == nullptr) return;
    World.angle = Local.angle + (Has(MF_NO_PARENT_ANGLE) ? 0 : p->World.angle);
    const float a = UnitsToRadians(static_cast<float>(p->World.angle));
    // Scales are 16.16, so 65536 is 1.0; c and d form the parent's rotate-and-scale matrix.
    const float s = static_cast<float>(p->World.scale) / 65536.0f;
    const float c = std::cos(a) * s, d = std::sin(a) * s;
    if (Has(MF_NO_PARENT_COORD)) {
        World.scale = Local.scale;
        World.x = Local.x;
        World.y = Local.y;
    } else {
        // trunc(p.scale / 65536 * local / 65536 * 65536), guarded against values beyond 32 bits.
        const double sc = static_cast<double>(p->World.scale) / 65536.0 * Local.scale / 65536.0 * 65536.0;
        // Parent 131072 (2.0) times local 98304 (1.5) gives 196608 (3.0); NaN, infinite or
        // out-of-range products become 0.
        World.scale = std::isfinite(sc) && std::fabs(sc) < 2147483647.0 ? static_cast<int32_t>(sc) : 0;
        // Parent angle 16384 (a quarter turn) at scale 65536 gives c = 0 and d = 1, so local (10,
        // 0) lands at (0, 10) plus the parent's position.
        World.x = Local.x * c - Local.y * d + p->World.x;
        World.y = Local.x * d + Local.y * c + p->World.y;
    }
    // Both permission bits are cleared and rebuilt on every sync, so they always mirror the
    // parent's current flags.
    State &= ~(ST_ATTACK_ALLOWED | ST_DEFENCE_ALLOWED);
    if (p->Has(MF_CAN_ATTACK)) State |= ST_ATTACK_ALLOWED;
    if (p->Has(MF_CAN_DEFEND)) State |= ST_DEFENCE_ALLOWED;
    // The two local colours multiply and the two adds sum; the parent's results are folded in
    // unless MF_NO_PARENT_COLOR is set.
    World.color = RgbaMul(Local.color, Local.color2);
    World.add = RgbaAdd(Local.add, Local.add2);
    if (!Has(MF_NO_PARENT_COLOR)) {
        World.color = RgbaMul(World.color, p->World.color);
        World.add = RgbaAdd(World.add, p->World.add);
    }
    const KT_STAGE* stage = pWorld != nullptr ? pWorld->Stage : nullptr;
    if (stage != nullptr && stage->SHADOWED && Has(MF_DRAW_SHADOW)) {
        if (Has(MF_NO_PARENT_COORD)) {
            ShadowX = Local.x;
            ShadowY = Local.y;
        } else {
            // SHADOWSCALE is a percentage: at 50 the shadow offset is half the rotated local
            // offset, added to the parent's shadow place rather than its world place.
            const float t = static_cast<float>(stage->SHADOWSCALE) / 100.0f;
            ShadowX = Local.x * c * t - Local.y * d * t + p->ShadowX;
            ShadowY = Local.x * d * t + Local.y * c * t + p->ShadowY;
        }
    }
}

namespace {
// A target must defend, be allowed to defend by its parent, and be neither excluded from homing,
// god-moded nor invincible.
bool QualifiesAsTarget(const HN_OBJECT& o) {
    return !o.Has(MF_NO_HOMING) && o.Has(MF_CAN_DEFEND) && o.HasState(ST_DEFENCE_ALLOWED) &&
           !o.Has(MF_GOD_MODE) && o.Invincible == 0;
}
}  // namespace

HN_OBJECT* HN_OBJECT::FindRelated(int32_t relation, int32_t index) {
    if (pWorld == nullptr) return nullptr;
    switch (relation) {
        case RELATED_SHIP:
            return pWorld->FirstShip();
        case RELATED_PARENT:
            return ParentSerial != 0 ? pWorld->FindBySerial(ParentSerial) : nullptr;
        case RELATED_CHILD:
            if (index < 0 || index >= CHILD_SLOTS) return nullptr;
            return pWorld->FindBySerial(ChildSlots[static_cast<size_t>(index)]);
        case RELATED_HOMING_AERIAL:
        case RELATED_HOMING_GROUND:
        case RELATED_HOMING_ANY: {
            const int32_t kind = relation == RELATED_HOMING_AERIAL   ? 1
                                 : relation == RELATED_HOMING_GROUND ? 2
                                                                     : 3;
            // A held target is returned as long as it still qualifies; otherwise it is forgotten
            // and a new one is chosen below.
            if (HomingTarget != -1) {
                HN_OBJECT* held = pWorld->FindBySerial(HomingTarget);
                if (held != nullptr && QualifiesAsTarget(*held)) return held;
                HomingTarget = -1;
            }
            std::vector<HN_OBJECT*> found;
            // The kind bits are 1 for aerial, 2 for ground and 3 for either, so "any" matches a
            // category having either bit set.
            for (HN_OBJECT* o : pWorld->Objects)
                if (o != nullptr && (o->DefenceCategory & kind) != 0 && QualifiesAsTarget(*o))
                    found.push_back(o);
            if (found.empty()) return nullptr;
            HN_OBJECT* pick = found[0];
            // A random number is drawn only when there are two or more candidates. For example, 3
            // candidates and r = 7 pick index 1 in the world's object order.
            if (found.size() > 1 && pWorld->Project != nullptr) {
                const uint32_t r = pWorld->Project->Random[0].Next();
                pick = found[r % static_cast<uint32_t>(found.size())];
            }
            HomingTarget = pick->Serial;
            return pick;
        }
        default:
            return nullptr;
    }
}
