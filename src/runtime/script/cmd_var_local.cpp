// VAR Local: the character's own values, the first player's and a few of the world's, read into or
// written from a local variable. Floats are turned into integers by truncation held inside the int32
// range (NaN gives 0); weapon choices go through the player's weapon selection, which keeps them usable.
#include <cmath>
#include <cstdint>

#include "project/kt_project.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/script/cmd_ctrl_util.h"
#include "runtime/script/cmd_move_util.h"
#include "runtime/script/cmd_var_util.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

using hn_move::Low16;

namespace {

// Item numbers of VAR Local. The weapon and weapon-level items each take HN_PLAYER::ROWS
// consecutive numbers from their base, which is why they are range-checked before the switch.
enum : int32_t {
    kSignal = 0,
    kX = 1,
    kY = 2,
    kVelocityX = 3,
    kVelocityY = 4,
    kGauge = 5,
    kLife = 6,
    kMaxLife = 7,
    kBombs = 8,
    kLives = 9,
    kScore = 10,
    kParamA = 11,
    kParamB = 12,
    kOnWall = 13,
    kPlayerType = 14,
    kSpeedLevel = 15,
    kContinues = 16,
    kWeapon = 17,       // 17-21: the selected weapon of rows 0-4
    kWeaponLevel = 22,  // 22-26: its level
    kDirection = 27,
    kImageAngle = 28,
    kAttack = 29,
    kDefence = 30,
    kSpeed = 31,
    kWorldX = 32,
    kWorldY = 33,
    kScale = 34,
    kWorldVelocityX = 35,
    kWorldVelocityY = 36,
    kWorldDirection = 37,
    kHitDisplay = 38,
};
// Row r's weapon row when the player has its lists, else null.
HN_PLAYER_WEAPON* WeaponRow(HN_PLAYER* p, int32_t r) {
    // A missing first player, or a row outside 0..ROWS-1, gives null, and both callers then change
    // nothing.
    if (p == nullptr || r < 0 || r >= HN_PLAYER::ROWS) return nullptr;
    return &p->Weapons[static_cast<size_t>(r)];
}

// 1 when the character's world position lies on a solid sub-cell of a collision-enabled map.
int32_t OnWall(const HN_OBJECT& o, const HN_WORLD& w) {
    // Maps that are null or have HitSwitch 0 are skipped. The first map whose tile at the
    // character's world position blocks decides 1, so the order of HitMaps does not change the
    // result.
    for (const HN_SCROLL* m : w.HitMaps) {
        if (m == nullptr || m->HitSwitch == 0) continue;
        const HN_TILE_HIT hit = m->HitAt(o.World.x, o.World.y);
        if (hit.Found && HnTileBlocks(hit.Tile, hit.Column, hit.Row)) return 1;
    }
    return 0;
}

}  // namespace

// Each case assigns value only when its data exists (a first player, a sub-number in range, a
// project); otherwise the variable keeps what it held. Item 19, for example, reads row 2's
// Current.
void VarLocalRead(HN_OBJECT& o, HN_WORLD& w, int32_t item, int32_t sub, int32_t& value) {
    HN_PLAYER* p = FirstPlayer(w);
    if (item >= kWeapon && item < kWeapon + HN_PLAYER::ROWS) {
        if (HN_PLAYER_WEAPON* row = WeaponRow(p, item - kWeapon)) value = row->Current;
        return;
    }
    if (item >= kWeaponLevel && item < kWeaponLevel + HN_PLAYER::ROWS) {
        if (HN_PLAYER_WEAPON* row = WeaponRow(p, item - kWeaponLevel)) value = row->Level;
        return;
    }
    switch (item) {
        case kSignal:
            // Signal numbers outside 0..SIGNALS-1 leave value unchanged.
            if (sub >= 0 && sub < HN_OBJECT::SIGNALS) value = o.Signals[static_cast<size_t>(sub)].Value;
            break;
        case kX:
            value = TruncToInt32(o.Local.x);
            break;
        case kY:
            value = TruncToInt32(o.Local.y);
            break;
        case kVelocityX:
            // Velocities are read as hundredths: vx 1.25 reads as 125, and -0.019 truncates to -1.
            value = TruncToInt32(o.Local.vx * 100.0f);
            break;
        case kVelocityY:
            value = TruncToInt32(o.Local.vy * 100.0f);
            break;
        case kGauge:
            if (p != nullptr && sub >= 0 && sub < HN_PLAYER::GAUGES)
                value = p->Gauge[static_cast<size_t>(sub)];
            break;
        case kLife:
            value = o.Life;
            break;
        case kMaxLife: {
            // A character owned by a player reports that player's MaxLife, not its own field. The
            // write keeps both in step.
            const HN_PLAYER* owner = HnOwningPlayer(w, o);
            value = owner != nullptr ? owner->MaxLife : o.MaxLife;
            break;
        }
        case kBombs:
            if (p != nullptr) value = p->Bombs;
            break;
        case kLives:
            if (p != nullptr) value = p->Lives;
            break;
        case kScore:
            if (p != nullptr) value = p->Score;
            break;
        case kParamA:
            value = o.ParamA;
            break;
        case kParamB:
            value = o.ParamB;
            break;
        case kOnWall:
            value = OnWall(o, w);
            break;
        case kPlayerType:
            value = w.PlayerType;
            break;
        case kSpeedLevel:
            if (p != nullptr) value = p->SpeedLevel;
            break;
        case kContinues:
            if (p != nullptr) value = p->Continues;
            break;
        case kDirection:
            // Directions and the image angle pass through Low16 before they reach the variable.
            value = Low16(o.MoveDirection);
            break;
        case kImageAngle:
            value = Low16(o.Local.angle);
            break;
        case kAttack:
            value = o.Attack;
            break;
        case kDefence:
            value = o.Defence;
            break;
        case kSpeed:
            // The speed is the length of the local velocity from hn_move::Length, scaled by 100
            // like the velocity items.
            value = TruncToInt32(hn_move::Length(o.Local.vx, o.Local.vy) * 100.0f);
            break;
        case kWorldX:
            value = TruncToInt32(o.World.x);
            break;
        case kWorldY:
            value = TruncToInt32(o.World.y);
            break;
        case kScale:
            value = o.Local.scale;
            break;
        case kWorldVelocityX:
            // World velocity has no stored field: it is the world position change since Previous.
            // For example, x going from 10.0 to 11.5 reads as 150.
            value = TruncToInt32((o.World.x - o.Previous.x) * 100.0f);
            break;
        case kWorldVelocityY:
            value = TruncToInt32((o.World.y - o.Previous.y) * 100.0f);
            break;
        case kWorldDirection:
            value = Low16(o.TravelDirection);
            break;
        case kHitDisplay:
            if (w.Project != nullptr) value = w.Project->TestPlay.HitDisplayVar;
            break;
        default:
            break;
    }
}

// This mirrors the read with the inverse scaling. Items that have no case here, and items needing
// a missing first player, change nothing.
void VarLocalWrite(HN_OBJECT& o, HN_WORLD& w, int32_t item, int32_t sub, int32_t value) {
    HN_PLAYER* p = FirstPlayer(w);
    if (item >= kWeapon && item < kWeapon + HN_PLAYER::ROWS) {
        // Never stored as it is: the selection starts at the value and keeps to a usable weapon.
        if (WeaponRow(p, item - kWeapon) != nullptr) p->NextWeapon(item - kWeapon, value, true);
        return;
    }
    if (item >= kWeaponLevel && item < kWeaponLevel + HN_PLAYER::ROWS) {
        const int32_t r = item - kWeaponLevel;
        HN_PLAYER_WEAPON* row = WeaponRow(p, r);
        if (row == nullptr) return;
        // The level is stored only when Current indexes Levels. The selection is then run again
        // from Current, so the row stays on a usable weapon after the change.
        if (row->Current >= 0 && row->Current < row->Levels.Count) row->Levels[row->Current] = value;
        p->NextWeapon(r, row->Current, true);
        return;
    }
    // Converted once for the position, velocity and speed writes.
    const float f = static_cast<float>(value);
    switch (item) {
        case kSignal:
            if (sub >= 0 && sub < HN_OBJECT::SIGNALS) o.Signals[static_cast<size_t>(sub)].Value = value;
            break;
        case kX:
            o.Local.x = f;
            break;
        case kY:
            o.Local.y = f;
            break;
        case kVelocityX:
            // Inverse of the read's scaling: writing 125 sets vx to 1.25.
            o.Local.vx = f * 0.01f;
            break;
        case kVelocityY:
            o.Local.vy = f * 0.01f;
            break;
        case kGauge:
            if (p != nullptr && sub >= 0 && sub < HN_PLAYER::GAUGES)
                p->Gauge[static_cast<size_t>(sub)] = value;
            break;
        case kLife:
            o.Life = value;
            break;
        case kMaxLife:
            o.MaxLife = value;
            if (HN_PLAYER* owner = HnOwningPlayer(w, o)) owner->MaxLife = value;
            break;
        case kBombs:
            if (p != nullptr) p->Bombs = value;
            break;
        case kLives:
            if (p != nullptr) p->Lives = value;
            break;
        case kScore:
            if (p != nullptr) p->Score = value;
            break;
        case kParamA:
            o.ParamA = value;
            break;
        case kParamB:
            o.ParamB = value;
            break;
        case kPlayerType:
            w.PlayerType = value;
            // Setting the type also raises PlayerChange; reading the type does not.
            w.PlayerChange = 1;
            break;
        case kSpeedLevel:
            // The speed level is held to 0..7: 9 stores 7 and -2 stores 0.
            if (p != nullptr) p->SpeedLevel = value < 0 ? 0 : value > 7 ? 7 : value;
            break;
        case kContinues:
            if (p != nullptr) p->Continues = value;
            break;
        case kDirection:
            o.MoveDirection = value;
            // With MF_TURN_TO_MOVEMENT the image angle follows the new direction at once.
            if (o.Has(MF_TURN_TO_MOVEMENT)) o.Local.angle = value;
            break;
        case kImageAngle:
            o.Local.angle = value;
            break;
        case kAttack:
            o.Attack = value;
            break;
        case kDefence:
            o.Defence = value;
            break;
        case kSpeed: {
            // The velocity keeps its direction (the movement direction when standing still).
            const float s = f * 0.01f;
            const float len = hn_move::Length(o.Local.vx, o.Local.vy);
            float dx = 0, dy = 0;
            // A finite non-zero length gives the unit direction of the current velocity. For
            // example, vx 3 and vy 4 have length 5, and writing 1000 (s = 10) gives vx 6 and vy 8.
            if (len > 0.0f && std::isfinite(len)) {
                dx = o.Local.vx / len;
                dy = o.Local.vy / len;
            } else {
                // When standing still, MoveDirection is turned into radians with kUnitsToRadiansF
                // and then into the unit vector (-sin, cos).
                const float a = static_cast<float>(o.MoveDirection) * kUnitsToRadiansF;
                dx = -std::sin(a);
                dy = std::cos(a);
            }
            o.Local.vx = dx * s;
            o.Local.vy = dy * s;
            break;
        }
        case kScale:
            // The scale is stored as the integer given, with no hundredths scaling.
            o.Local.scale = value;
            break;
        case kHitDisplay:
            if (w.Project != nullptr) w.Project->TestPlay.HitDisplayVar = value;
            break;
        default:
            break;  // read-only items (13, 32, 33, 35-37) and unknown ones
    }
}
