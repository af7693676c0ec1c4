// Options: satellite characters that follow the ship a few recorded positions behind it. Each step an
// option aims at a placement (held, switched by button, or turning around the ship), is placed from the
// ship's trail, and turns by its direction mode. Items add and remove active options.
#include <algorithm>
#include <cmath>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
// Option types and direction modes; other values leave the option to its script.
constexpr int32_t kTypeHeld = 0, kTypeSwitching = 1, kTypeTracking = 2, kTypeRotation = 3;
constexpr int32_t kDirFixed = 0, kDirMovement = 1, kDirReverse = 2, kDirAway = 3;
constexpr int32_t kStoredPlacements = KT_PLAYER_OPTION::STORED_PLACEMENTS;
constexpr int32_t kTurnStep = 4096;  // direction modes 1 and 2 turn this far per step
constexpr float kDegToRadF = kPiF / 180.0f;

// Placement `Placement` of the slot, the turned set on a horizontal stage. The stored placement number
// stays within the four a slot switches between, so the turned set is never read past its end.
const KT_PLAYER_PLACEMENT& PlacementOf(const HN_PLAYER& p, const HN_PLAYER_OPTION& slot) {
    const int32_t n = std::clamp(slot.Placement, 0, kStoredPlacements - 1);
    return slot.Option->Placement[static_cast<size_t>(n + (p.IsTurned() ? kStoredPlacements : 0))];
}

// x, y and angle (radians) of a placement.
std::array<float, 3> PlacementPose(const KT_PLAYER_PLACEMENT& pl) {
    return {static_cast<float>(pl.X), static_cast<float>(pl.Y), static_cast<float>(pl.ANG) * kDegToRadF};
}

// An angle in units as radians, from its wrapped value (so a huge angle keeps its precision).
float WrappedRadians(int32_t units) {
    return UnitsToRadians(static_cast<float>(static_cast<uint16_t>(units)));
}

// Step 2: what the option aims at, read from the buttons and the placements.
void Aim(const HN_PLAYER& p, HN_PLAYER_OPTION& slot) {
    const KT_PLAYER_OPTION& o = *slot.Option;
    switch (o.TYPE) {
        case kTypeHeld:
            slot.Target = PlacementPose(PlacementOf(p, slot));
            break;
        case kTypeSwitching: {
            // At most four placements can be switched between, and at least one.
            const int32_t n = std::clamp(o.SWITCHNUM, 1, kStoredPlacements);
            if (o.PRESSB) {
                slot.Placement = p.Held(HN_PLAYER::kBtnOptions) ? 1 : 0;
            } else {
                const int32_t at = std::clamp(slot.Placement, 0, kStoredPlacements - 1);
                slot.Placement = at % n;
                if (p.NewlyPressed(HN_PLAYER::kBtnOptions)) slot.Placement = (slot.Placement + 1) % n;
                if (p.NewlyPressed(HN_PLAYER::kBtnOptionsBack)) slot.Placement = (slot.Placement + n - 1) % n;
            }
            // Every step starts a new blend from where the option is, so it keeps closing in.
            slot.Prev = slot.Cur;
            slot.Target = PlacementPose(PlacementOf(p, slot));
            slot.Blend = 0;
            break;
        }
        case kTypeRotation: {
            const KT_PLAYER_PLACEMENT& pl = PlacementOf(p, slot);
            // Hundredths of a degree per step as angle units, in 64 bits; the spin stays in one turn.
            const int64_t k = int64_t{pl.SPD} * 65536 / 36000;
            if (o.AUTOROLL || p.Held(HN_PLAYER::kBtnOptions))
                slot.Spin = static_cast<int32_t>((slot.Spin + k) & 0xFFFF);
            if (p.Held(HN_PLAYER::kBtnOptionsBack))
                slot.Spin = static_cast<int32_t>((slot.Spin - k) & 0xFFFF);
            const float s = UnitsToRadians(static_cast<float>(slot.Spin));
            slot.Target = {-std::sin(s) * slot.Radius, std::cos(s) * slot.Radius, PlacementPose(pl)[2]};
            break;
        }
        default:
            break;
    }
}

// Step 3: the option's position from the ship's trail and its offset.
void Place(const HN_PLAYER& p, HN_PLAYER_OPTION& slot) {
    const KT_PLAYER_OPTION& o = *slot.Option;
    HN_OBJECT& c = *slot.Character;
    const HN_OBJECT& ship = *p.Ship;
    const float shipAngle = WrappedRadians(ship.World.angle);
    const float a = o.ADJUSTANG ? shipAngle : 0.0f;
    const auto delay = static_cast<size_t>(std::clamp(o.MOVEDELAY, 0, KT_PLAYER_OPTION::MAX_MOVEDELAY));
    // The offset, turned and scaled with the ship when ADJUSTPOS is set. The option then takes the ship's
    // scale as its own: set, not multiplied, so it never compounds from step to step.
    auto offset = [&](float x, float y) -> std::array<float, 2> {
        if (!o.ADJUSTPOS) return {x, y};
        c.Local.scale = ship.World.scale;
        const float sc = static_cast<float>(ship.World.scale) / 65536.0f;
        const float cs = std::cos(shipAngle), sn = std::sin(shipAngle);
        return {(x * cs - y * sn) * sc, (y * cs + x * sn) * sc};
    };
    auto placeOnTrail = [&](const HN_TRAIL_POINT& at) {
        c.Local.x = at.x + slot.Offset[0];
        c.Local.y = at.y + slot.Offset[1];
    };
    switch (o.TYPE) {
        case kTypeHeld:
        case kTypeRotation:
            slot.FinalAngle = slot.Target[2] + a;
            slot.Offset = offset(slot.Target[0], slot.Target[1]);
            placeOnTrail(p.TrailAll[delay]);
            break;
        case kTypeSwitching: {
            // TRACEDELAY 1 or less jumps at once (no division by zero, no negative step that would drive
            // the option away from its target).
            if (o.TRACEDELAY <= 1)
                slot.Blend = 1.0f;
            else if (slot.Blend < 1.0f)
                slot.Blend = std::min(slot.Blend + 1.0f / static_cast<float>(o.TRACEDELAY), 1.0f);
            for (size_t k = 0; k < 3; ++k)
                slot.Cur[k] = slot.Prev[k] * (1.0f - slot.Blend) + slot.Target[k] * slot.Blend;
            slot.FinalAngle = slot.Cur[2] + a;
            slot.Offset = offset(slot.Cur[0], slot.Cur[1]);
            placeOnTrail(p.TrailAll[delay]);
            break;
        }
        case kTypeTracking:
            slot.Cur = {0.0f, 0.0f, p.IsTurned() ? kPiF / 2.0f : 0.0f};
            slot.FinalAngle = slot.Cur[2] + a;
            c.Local.x = p.TrailMoved[delay].x;
            c.Local.y = p.TrailMoved[delay].y;
            break;
        default:
            break;
    }
    if (o.PARAMB && (o.TYPE == kTypeHeld || o.TYPE == kTypeSwitching)) c.ParamB = slot.Placement;
}

// Step 4: the option's angle by its direction mode.
void Turn(const HN_PLAYER& p, HN_PLAYER_OPTION& slot) {
    const KT_PLAYER_OPTION& o = *slot.Option;
    HN_OBJECT& c = *slot.Character;
    switch (o.DIR) {
        case kDirFixed:
            c.Local.angle = TruncToInt32(slot.FinalAngle * kRadiansToUnitsF);
            break;
        case kDirMovement:
        case kDirReverse: {
            const uint32_t t = static_cast<uint32_t>(p.MoveDir) + (o.DIR == kDirMovement ? 32768u : 0u);
            slot.DirTarget = static_cast<int32_t>(t & 0xFFFF);
            // The shorter way round as a signed 16-bit difference; within one step the option arrives,
            // so it never overshoots and swings back and forth.
            const auto d =
                static_cast<int16_t>(static_cast<uint16_t>(t - static_cast<uint32_t>(c.Local.angle)));
            if (d == 0) break;
            if (d >= -kTurnStep && d <= kTurnStep)
                c.Local.angle = slot.DirTarget;
            else
                c.Local.angle = static_cast<int32_t>((static_cast<uint32_t>(c.Local.angle) +
                                                      static_cast<uint32_t>(d > 0 ? kTurnStep : -kTurnStep)) &
                                                     0xFFFF);
            break;
        }
        case kDirAway: {
            const HN_OBJECT& ship = *p.Ship;
            const float toShip = std::atan2(ship.Local.y - c.Local.y, ship.Local.x - c.Local.x);
            c.Local.angle = TruncToInt32((toShip + kPiF / 2.0f + kPiF) * kRadiansToUnitsF);
            break;
        }
        default:
            break;
    }
}
}  // namespace

int32_t HN_PLAYER::OptionSlotCount() const {
    return Record != nullptr ? std::clamp(Record->MAXOPTION, 0, OPTION_SLOTS) : 0;
}

int32_t HN_PLAYER::ActiveOptionCount() const {
    int32_t n = 0;
    for (int32_t i = 0; i < OptionSlotCount(); ++i) {
        const HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
        if (slot.Active && slot.Option != nullptr && slot.Character != nullptr) ++n;
    }
    return n;
}

void HN_PLAYER::SpawnOptions() {
    for (int32_t i = 0; i < OptionSlotCount(); ++i) {
        HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
        if (slot.Option == nullptr) continue;
        const KT_PLAYER_OPTION& o = *slot.Option;
        // 1. The option character beside the ship.
        HN_OBJECT* c = World->SpawnObject(o.OBJECTGUID0.As<KT_OBJECT>(), nullptr);
        slot.Character = c;
        if (c == nullptr) continue;
        // 2. Options follow the ship wherever its trail goes (off the field too, after a lost ship), so
        // they are never destroyed for being off screen.
        if (Ship != nullptr) {
            c->Local.x = Ship->Local.x;
            c->Local.y = Ship->Local.y;
        }
        c->World = c->Local;
        c->pPlayer = this;
        c->ParamA = o.PARAM_A;
        c->ParamB = o.PARAM_B;
        c->State |= ST_PLAYER_OPTION;
        if (slot.Active)
            c->State &= ~static_cast<uint32_t>(ST_INACTIVE);
        else
            c->State |= ST_INACTIVE;
        // 3. Placement.
        if (Ship != nullptr) {
            if (o.TYPE == kTypeHeld || o.TYPE == kTypeSwitching || o.TYPE == kTypeRotation) {
                slot.Cur = slot.Target = slot.Prev = PlacementPose(PlacementOf(*this, slot));
                slot.Blend = 1.0f;
            }
            if (o.TYPE == kTypeRotation) {
                const float x = slot.Cur[0], y = slot.Cur[1];
                const float spin = (std::atan2(-y, -x) + kPiF / 2.0f) * kRadiansToUnitsF;
                slot.Spin = TruncToInt32(spin) & 0xFFFF;
                slot.Radius = std::sqrt(x * x + y * y);
            }
            c->Local.angle = 0;
            slot.Offset = {slot.Cur[0], slot.Cur[1]};
            slot.FinalAngle = slot.Cur[2];
        }
    }
}

void HN_PLAYER::UpdateOptions(int32_t i, bool control) {
    if (i < 0 || i >= OPTION_SLOTS || Ship == nullptr) return;
    HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
    // 1. A live option.
    if (slot.Character == nullptr || slot.Option == nullptr) return;
    // 2-4. Aim, place, turn.
    if (control) Aim(*this, slot);
    Place(*this, slot);
    Turn(*this, slot);
}

void HN_PLAYER::AddOptions(int64_t count) {
    // Each round activates one slot; after eight rounds there is nothing left to add.
    for (int64_t n = 0; n < std::min<int64_t>(count, OPTION_SLOTS); ++n) {
        for (int32_t i = 0; i < OptionSlotCount(); ++i) {
            HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
            if (slot.Option == nullptr || slot.Character == nullptr || slot.Active) continue;
            slot.Active = true;
            slot.Character->State &= ~static_cast<uint32_t>(ST_INACTIVE);
            break;
        }
    }
}

void HN_PLAYER::RemoveOptions(int64_t count) {
    const int32_t keep = Record != nullptr ? std::clamp(Record->INITOPTION, 0, OPTION_SLOTS) : 0;
    for (int64_t n = 0; n < std::min<int64_t>(count, OPTION_SLOTS); ++n) {
        for (int32_t i = OptionSlotCount() - 1; i >= keep; --i) {
            HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
            if (slot.Option == nullptr || slot.Character == nullptr || !slot.Active) continue;
            slot.Active = false;
            slot.Character->State |= ST_INACTIVE;
            break;
        }
    }
}
