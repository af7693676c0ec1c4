// Firing a player's weapon rows: the per-bullet repeat and delay timers, the live-shot limit and the
// gauge a level needs, the shots spawned from the ship and from the options, the turning of an option's
// shots with the option, the direction sweeps, the charged sub weapon and weapon experience.
#include <algorithm>
#include <cmath>
#include <vector>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "runtime/object/hn_object.h"
#include "runtime/object/hn_transform.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {

// Radians to angle units, rounded and wrapped into 0 .. 65535 (0 for a value that is not finite).
int32_t RadiansToUnits(double a) {
    if (!std::isfinite(a)) return 0;
    double u = std::fmod(a * kRadiansToUnits, 65536.0);
    if (u < 0) u += 65536.0;
    // Nearest, so that a quarter turn computed in floats gives exactly 16384.
    const auto v = static_cast<int32_t>(std::lround(u));
    return v >= 65536 ? 0 : v;
}

// The direction of (vx, vy) in radians: (-sin a, cos a) points along it; 0 points down the screen.
double VelocityRadians(float vx, float vy) {
    return std::atan2(-static_cast<double>(vx), static_cast<double>(vy));
}

bool LimitReached(const KT_PLAYER_BULLET& b, int32_t live) {
    if (b.SHOTMAX <= 0 || b.SHOTMIN <= 0) return false;
    return live >= b.SHOTMAX || static_cast<int64_t>(b.SHOTMAX) - live < b.SHOTMIN;
}

// A shot made from an option slot, noted until the whole row has fired.
struct OptionShot {
    int32_t slot;
    HN_OBJECT* shot;
};
}  // namespace

int32_t HN_PLAYER::FireWeapon(int32_t r, HN_OBJECT* firer, bool withOptions, bool trigger, bool hold) {
    if (r < 0 || r >= ROWS) return 0;
    HN_PLAYER_WEAPON& row = Weapons[static_cast<size_t>(r)];
    // 1. No state, no shot.
    if (row.States.Count <= 0) return 0;
    // 2. The live-shot limit of the first bullet.
    const KT_PLAYER_BULLET* first = row.States[0].Bullet;
    if (first != nullptr && LimitReached(*first, Shots[static_cast<size_t>(r)].Count)) return 0;
    // 3. The gauge this level needs (a level written from outside is read inside the eight levels).
    if (row.GaugeSel > 0 && row.GaugeSel <= GAUGES && row.Need.Count >= HN_PLAYER_WEAPON::LEVELS) {
        const int32_t level = std::clamp(row.Level, 0, HN_PLAYER_WEAPON::LEVELS - 1);
        if (Gauge[static_cast<size_t>(row.GaugeSel - 1)] < row.Need[level]) return 0;
    }
    const int32_t maxOption = Record != nullptr ? std::clamp(Record->MAXOPTION, 0, OPTION_SLOTS) : 0;
    std::vector<OptionShot> optionShots;
    std::vector<HN_OBJECT*> shipShots;
    int32_t lastSerial = 0;
    auto fireFromOptions = [&](HN_PLAYER_SHOT_STATE& s, bool common) {
        for (int32_t i = 0; i < maxOption; ++i) {
            HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
            if (!slot.Active || slot.Option == nullptr || slot.Option->COMMON != common) continue;
            if (LimitReached(*s.Bullet, slot.Shots[static_cast<size_t>(r)].Count)) continue;
            HN_OBJECT* shot = FireBullet(s, slot.Character);
            if (shot == nullptr) continue;
            TurnOptionShot(i, shot);
            optionShots.push_back({i, shot});
            lastSerial = shot->Serial;
        }
    };
    // 4. Indexed, and the count read each time: firing never changes the states, but stays safe.
    for (int32_t k = 0; k < row.States.Count; ++k) {
        HN_PLAYER_SHOT_STATE& s = row.States[k];
        if (s.Bullet == nullptr) continue;
        const KT_PLAYER_BULLET& b = *s.Bullet;
        // 4.1
        if (s.Timer > 0) {
            --s.Timer;
            continue;
        }
        // 4.2
        if (trigger) {
            s.Timer = SaturateToInt32(static_cast<int64_t>(b.DELAY) - 1);
            s.SweepStart = static_cast<float>(b.SWINGS * (kPi / 180.0));
            s.SweepEnd = static_cast<float>(b.SWINGE * (kPi / 180.0));
            s.SweepPhase = 0;
            s.SweepStep = b.SWINGTIME > 0 ? 1.0f / static_cast<float>(b.SWINGTIME) : 1.0f;
            s.SweepAngle = s.SweepStart;
        } else if (b.REPEAT == -1) {
            continue;
        }
        // 4.3
        if (s.Timer > 0 || !hold) continue;
        if (s.FromShip == -1) {
            // 4.4
            if (withOptions) fireFromOptions(s, true);
            if (HN_OBJECT* shot = FireBullet(s, firer); shot != nullptr) {
                shipShots.push_back(shot);
                lastSerial = shot->Serial;
            }
        } else if (s.FromShip == 0) {
            // 4.5
            fireFromOptions(s, false);
        }
        // 4.6 Any REPEAT below -1 fires every step while held.
        s.Timer = std::max(SaturateToInt32(static_cast<int64_t>(b.REPEAT) + 1), 0);
    }
    // 5. A shot released while the row fired (a full pool frees nothing, but stay safe) is not noted.
    for (const OptionShot& o : optionShots)
        if (World->FindBySerial(o.shot->Serial) == o.shot)
            Options[static_cast<size_t>(o.slot)].Shots[static_cast<size_t>(r)].Push(o.shot);
    for (HN_OBJECT* shot : shipShots)
        if (World->FindBySerial(shot->Serial) == shot) Shots[static_cast<size_t>(r)].Push(shot);
    return lastSerial;
}

HN_OBJECT* HN_PLAYER::FireBullet(HN_PLAYER_SHOT_STATE& s, HN_OBJECT* origin) {
    // 1. The bullet's character.
    if (origin == nullptr || s.Bullet == nullptr) return nullptr;
    const KT_PLAYER_BULLET& b = *s.Bullet;
    HN_OBJECT* shot = World->SpawnObject(b.OBJGUID.As<KT_OBJECT>(), nullptr);
    if (shot == nullptr) return nullptr;
    // 2. Placed from the ship (an option's shot is moved to its option afterwards); without a ship, from
    // the origin.
    const HN_OBJECT& from = Ship != nullptr ? *Ship : *origin;
    const auto ox = static_cast<float>(b.OFFSETX), oy = static_cast<float>(b.OFFSETY);
    const auto sx = static_cast<float>(b.SPEEDX), sy = static_cast<float>(b.SPEEDY);
    const bool turned = IsTurned();
    shot->Local.x = from.Local.x + (turned ? -oy : ox);
    shot->Local.y = from.Local.y + (turned ? ox : oy);
    // 3. Velocity.
    shot->Local.vx = (turned ? -sy : sx) * 0.01f;
    shot->Local.vy = (turned ? sx : sy) * 0.01f;
    shot->MoveDirection = HnDirection(shot->Local.vx, shot->Local.vy);
    // 4. Pattern, power and owner.
    shot->PatternRequest = b.PTNNO;
    shot->Attack = b.POWER;
    shot->pPlayer = this;
    shot->pFollow = origin;
    shot->FollowBits = static_cast<uint32_t>(b.WINDER);
    if (b.WINDER != 0)
        shot->State |= ST_FOLLOWS;
    else
        shot->State &= ~static_cast<uint32_t>(ST_FOLLOWS);
    shot->ParentSerial = origin->Serial;
    // 5. Swing.
    if (b.SWING != 0) {
        const double a = VelocityRadians(shot->Local.vx, shot->Local.vy) + static_cast<double>(s.SweepAngle);
        const double len =
            std::hypot(static_cast<double>(shot->Local.vx), static_cast<double>(shot->Local.vy));
        if (std::isfinite(a)) {
            shot->Local.vx = static_cast<float>(-std::sin(a) * len);
            shot->Local.vy = static_cast<float>(std::cos(a) * len);
        }
        shot->MoveDirection = RadiansToUnits(a);
    }
    shot->DirVx = shot->Local.vx;
    shot->DirVy = shot->Local.vy;
    // 6. World pose.
    shot->World = shot->Local;
    // 7. Shot sound.
    if (b.SNDGUID.Raw() != nullptr) World->PlaySe(b.SNDGUID.Raw());
    return shot;
}

void HN_PLAYER::TurnOptionShot(int32_t i, HN_OBJECT* shot) {
    if (shot == nullptr || i < 0 || i >= OPTION_SLOTS) return;
    const HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
    if (slot.Character == nullptr || slot.Option == nullptr) return;
    const HN_OBJECT& option = *slot.Character;
    const double theta = VelocityRadians(shot->Local.vx, shot->Local.vy) * kRadiansToUnits;
    const double a = static_cast<double>(option.Local.angle) + theta;
    const double v = std::hypot(static_cast<double>(shot->Local.vx), static_cast<double>(shot->Local.vy));
    const double ox = Ship != nullptr ? shot->Local.x - Ship->Local.x : 0.0;
    const double oy = Ship != nullptr ? shot->Local.y - Ship->Local.y : 0.0;
    // Angles from the wrapped units, so that a large angle keeps its precision.
    const double r = std::fmod(IsTurned() ? a : a + 32768.0, 65536.0) * kUnitsToRadians;
    const double d = std::fmod(IsTurned() ? a - 16384.0 : a, 65536.0) * kUnitsToRadians;
    const double cr = std::cos(r), sr = std::sin(r);
    shot->Local.x = static_cast<float>(option.Local.x + (cr * ox - sr * oy));
    shot->Local.y = static_cast<float>(option.Local.y + (cr * oy + sr * ox));
    shot->Local.vx = static_cast<float>(-std::sin(d) * v);
    shot->Local.vy = static_cast<float>(std::cos(d) * v);
    shot->World.x = shot->Local.x;
    shot->World.y = shot->Local.y;
    shot->World.vx = shot->Local.vx;
    shot->World.vy = shot->Local.vy;
}

void HN_PLAYER::AdvanceSweeps() {
    for (HN_PLAYER_WEAPON& row : Weapons) {
        for (int32_t k = 0; k < row.States.Count; ++k) {
            HN_PLAYER_SHOT_STATE& s = row.States[k];
            if (s.Bullet == nullptr || s.Bullet->SWING == 0) continue;
            const int32_t swing = s.Bullet->SWING;
            float t = 0;
            s.SweepPhase += s.SweepStep;
            if (!std::isfinite(s.SweepPhase)) s.SweepPhase = 0;
            if (s.SweepPhase >= 1.0f) {
                if (swing == 3 || swing == 4) {
                    s.SweepPhase = 0;
                    t = 0;
                } else {
                    s.SweepPhase = 1;
                    t = 1;
                }
            } else {
                t = s.SweepPhase;
            }
            if (swing == 2 || swing == 4) t = t < 0.5f ? 2 * t : 2 - 2 * t;
            s.SweepAngle = (1 - t) * s.SweepStart + t * s.SweepEnd;
        }
    }
}

void HN_PLAYER::FireChargedSub() {
    if (Record == nullptr || Ship == nullptr) return;
    HN_PLAYER_WEAPON& row = Weapons[KT_PLAYER_WEAPON::KIND_SUB];
    if (row.Weapon == nullptr || row.Weapon->SUBTYPE == 0) return;
    if (row.GaugeSel <= 0 || row.GaugeSel > GAUGES || row.Need.Count < HN_PLAYER_WEAPON::LEVELS) return;
    if (row.Current < 0 || row.Current >= row.Levels.Count) return;
    // 1. The highest level whose need the gauge reaches.
    const int32_t value = Gauge[static_cast<size_t>(row.GaugeSel - 1)];
    int32_t level = -1;
    for (int32_t i = HN_PLAYER_WEAPON::LEVELS - 1; i >= 0; --i) {
        if (row.Need[i] != 0 && value >= row.Need[i]) {
            level = i;
            break;
        }
    }
    if (level < 0) return;
    // 2. Trigger by the sub weapon's kind.
    bool trigger = false;
    if (row.Weapon->SUBTYPE == 1)
        trigger = NewlyReleased(kBtnSub);
    else if (row.Weapon->SUBTYPE == 2)
        trigger = NewlyPressed(kBtnSub);
    if (!trigger) return;
    // 3. The charged level stays selected.
    row.Levels[row.Current] = level;
    NextWeapon(KT_PLAYER_WEAPON::KIND_SUB, row.Current, false);
    if (FireWeapon(KT_PLAYER_WEAPON::KIND_SUB, Ship, true, true, true) == 0) return;
    for (int32_t g = 0; g < GAUGES; ++g) {
        const KT_PLAYER_GAUGE& gauge = Record->Gauges[static_cast<size_t>(g)];
        if (gauge.ENABLED) AddXp(g, gauge.INCREMENT[10]);
    }
    MainWait = Record->SUPMAIN;
}

void HN_PLAYER::SelectWeapons(int32_t amount, uint32_t kinds) {
    if (Record == nullptr) return;
    auto raise = [amount](int32_t level, const KT_PLAYER_WEAPON* w) {
        const int32_t top = w != nullptr ? std::clamp(w->MAXPOWER, 0, HN_PLAYER_WEAPON::LEVELS - 1) : 0;
        return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(level) + amount, 0, top));
    };
    for (int32_t r = 0; r < KT_PLAYER_WEAPON::KIND_COUNTER; ++r) {
        HN_PLAYER_WEAPON& row = Weapons[static_cast<size_t>(r)];
        const int32_t n = std::min({row.Count, row.Levels.Count, row.List.Count});
        if (n <= 0) continue;
        if (Record->POWERUPTYPE != 0) {
            if (kinds != 0 && (kinds & (1u << r)) == 0) continue;
            if (row.Current < 0 || row.Current >= n) row.Current = 0;
            const KT_PLAYER_WEAPON* w = row.List[row.Current];
            row.Levels[row.Current] = raise(row.Levels[row.Current], w);
            if (row.Levels[row.Current] == 0 && w != nullptr && w->SKIP) row.Current = 0;
        } else {
            for (int32_t j = 0; j < n; ++j) row.Levels[j] = raise(row.Levels[j], row.List[j]);
        }
        NextWeapon(r, row.Current, false);
    }
}
