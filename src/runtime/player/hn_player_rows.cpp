// The weapon rows of a player: built from the record when the player is made, and a weapon of a row
// selected with the shot states of its current level.
#include <algorithm>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_numbers.h"

namespace {
// Caps the wrapping search in NextWeapon.
constexpr int32_t kMaxSelectTries = 256;
constexpr float kDegToRad = kPiF / 180.0f;
}  // namespace

// Without a record, or when OBJGUID names no KT_OBJECT, the player is left unchanged, so Record
// stays as it was and NextWeapon returns 0.
void HN_PLAYER::SetupWeapons(KT_PLAYER* record) {
    if (record == nullptr) return;
    const KT_OBJECT* ship = record->OBJGUID.As<KT_OBJECT>();
    if (ship == nullptr) return;
    Record = record;
    Ship = nullptr;
    Gauge.fill(0);
    // Only the first MAXOPTION slots (kept within 0..8) get an option, and only the first
    // INITOPTION of those start active. Example: MAXOPTION 3 and INITOPTION 1 give options in
    // slots 0..2, with only slot 0 active.
    const int32_t maxOption = std::clamp(record->MAXOPTION, 0, OPTION_SLOTS);
    for (int32_t i = 0; i < OPTION_SLOTS; ++i) {
        HN_PLAYER_OPTION& slot = Options[static_cast<size_t>(i)];
        for (auto& list : slot.Shots) list.Count = 0;
        slot = HN_PLAYER_OPTION{};
        if (i < maxOption) {
            slot.Option = &record->Options[static_cast<size_t>(i)];
            slot.Active = i < record->INITOPTION;
        }
    }
    ResetTrails();
    Score = Lives = Bombs = Money = Continues = 0;
    BasePower = SpeedLevel = Combo = Graze = 0;
    GrazeGauges = 0;
    MainWait = OptionWait = 0;
    PowCursor = -1;
    for (HN_PLAYER_WEAPON& row : Weapons) {
        row.Count = 0;
        row.Current = 0;
        row.Weapon = nullptr;
        row.Level = 0;
        row.GaugeSel = 0;
        row.Levels.Count = 0;
        row.List.Count = 0;
        row.States.Count = 0;
        row.Need.Count = 0;
        // Need always holds LEVELS entries, so it can be indexed by any level from 0 to LEVELS -
        // 1.
        for (int32_t l = 0; l < HN_PLAYER_WEAPON::LEVELS; ++l) row.Need.Push(0);
    }
    for (const KT_PLAYER_WEAPON& weapon : record->Weapons) {
        // Weapons whose KIND is not valid are skipped. Each kept weapon joins the row of its KIND
        // in record order, with its level starting at 0.
        if (!weapon.HasValidKind()) continue;
        HN_PLAYER_WEAPON& row = Weapons[static_cast<size_t>(weapon.KIND)];
        row.List.Push(&weapon);
        row.Levels.Push(0);
        ++row.Count;
    }
    // The ship object's PARAM[1] is both the maximum life and the life the first ship starts with.
    MaxLife = CarriedLife = ship->PARAM[1];
    // Selects index 0 of each row without the usable check. An empty row returns early and keeps a
    // null Weapon.
    for (int32_t r = 0; r < ROWS; ++r) NextWeapon(r, 0, false);
}

int32_t HN_PLAYER::NextWeapon(int32_t rowIndex, int32_t start, bool check) {
    if (Record == nullptr || rowIndex < 0 || rowIndex >= ROWS) return 0;
    HN_PLAYER_WEAPON& row = Weapons[static_cast<size_t>(rowIndex)];
    if (row.Count <= 0 || row.List.Count < row.Count || row.Levels.Count < row.Count) return 0;
    // A start out of range falls back to 0, so passing Current + 1 from the last weapon wraps to
    // the first.
    int32_t j = start >= 0 && start < row.Count ? start : 0;
    if (check) {
        // The first usable weapon from j on, wrapping; when none is usable the start stays selected.
        int32_t i = j;
        for (int32_t tries = 0; tries < kMaxSelectTries; ++tries) {
            const KT_PLAYER_WEAPON* w = row.List[i];
            // A weapon counts as usable unless SKIP is set and its level is still 0.
            if (w != nullptr && (!w->SKIP || row.Levels[i] > 0)) {
                j = i;
                break;
            }
            i = (i + 1) % row.Count;
        }
    }
    row.States.Count = 0;
    row.Need.Count = 0;
    for (int32_t l = 0; l < HN_PLAYER_WEAPON::LEVELS; ++l) row.Need.Push(0);
    row.GaugeSel = 0;
    const KT_PLAYER_WEAPON* weapon = row.List[j];
    if (weapon != nullptr) {
        for (const KT_PLAYER_BULLET& b : weapon->Bullets) {
            if (b.LEVEL < 0 || b.LEVEL >= HN_PLAYER_WEAPON::LEVELS) continue;
            // Need takes the GAUGE of every bullet at its level. Only bullets at the weapon's
            // current level become shot states, and the last of them sets GaugeSel.
            row.Need[b.LEVEL] = b.GAUGE;
            if (b.LEVEL != row.Levels[j]) continue;
            row.GaugeSel = b.GAUGESEL;
            HN_PLAYER_SHOT_STATE s;
            s.Timer = 0;
            s.Bullet = &b;
            s.FromShip = rowIndex == KT_PLAYER_WEAPON::KIND_OPTION ? 0 : -1;
            s.SweepStart = static_cast<float>(b.SWINGS) * kDegToRad;
            s.SweepEnd = static_cast<float>(b.SWINGE) * kDegToRad;
            s.SweepPhase = 0;
            // A sweep of no steps ends in its first step.
            s.SweepStep = b.SWINGTIME > 0 ? 1.0f / static_cast<float>(b.SWINGTIME) : 1.0f;
            s.SweepAngle = 0;
            row.States.Push(s);
        }
    }
    row.Current = j;
    // Level is a copy taken at selection, so later changes to Levels only reach it when NextWeapon
    // runs again.
    row.Level = row.Levels[j];
    row.Weapon = weapon;
    return j;
}
