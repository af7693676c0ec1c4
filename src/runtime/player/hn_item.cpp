// Applying item effects to a player, the test whether applying them would change anything (the
// power-up panel and the HUD ask it), and the power-up panel itself. Every sum is taken in 64 bits and
// held to the range its value lives in, so no amount in game data can wrap a counter.
#include <algorithm>
#include <climits>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

namespace {
// The weapon switches and the row each selects in.
struct WeaponSwitch {
    int32_t effect, row;
};
constexpr WeaponSwitch kSwitches[] = {{ITEM_MAIN_WEAPON, KT_PLAYER_WEAPON::KIND_MAIN},
                                      {ITEM_SUB_WEAPON, KT_PLAYER_WEAPON::KIND_SUB},
                                      {ITEM_BOMB, KT_PLAYER_WEAPON::KIND_BOMB},
                                      {ITEM_OPTION_WEAPON, KT_PLAYER_WEAPON::KIND_OPTION}};
constexpr uint32_t kAllSwitchableKinds = 0xF;

int32_t AddWithin(int32_t value, int64_t amount, int64_t lo, int64_t hi) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{value} + amount, lo, std::max(lo, hi)));
}

// The weapons a row can select: the row's own count, never past its lists.
int32_t RowSize(const HN_PLAYER_WEAPON& row) {
    return std::max(0, std::min({row.Count, row.List.Count, row.Levels.Count}));
}

// A switch effect selects the weapon its amount names only when the row has that weapon.
bool SwitchApplies(const HN_PLAYER& p, const HN_ITEM_EFFECTS& item, const WeaponSwitch& s) {
    if (!item.On(s.effect)) return false;
    const int32_t index = item.Amount(s.effect);
    return index >= 0 && index < RowSize(p.Weapons[static_cast<size_t>(s.row)]);
}

int32_t TopLevel(const KT_PLAYER_WEAPON* w) {
    return w != nullptr ? std::clamp(w->MAXPOWER, 0, HN_PLAYER_WEAPON::LEVELS - 1) : 0;
}

// Whether weapon experience could still raise a level (effect 7 with an amount of 0 or more).
bool ExperienceWouldRaise(const HN_PLAYER& p, const HN_ITEM_EFFECTS& item) {
    if (p.Record->POWERUPTYPE == 0) {
        for (int32_t r = 0; r < KT_PLAYER_WEAPON::KIND_COUNTER; ++r) {
            const HN_PLAYER_WEAPON& row = p.Weapons[static_cast<size_t>(r)];
            for (int32_t j = 0; j < RowSize(row); ++j)
                if (row.Levels[j] < TopLevel(row.List[j])) return true;
        }
        return false;
    }
    uint32_t kinds = 0;
    for (const WeaponSwitch& s : kSwitches)
        if (SwitchApplies(p, item, s)) kinds |= 1u << s.row;
    const uint32_t raised = kinds != 0 ? kinds : kAllSwitchableKinds;
    for (const WeaponSwitch& s : kSwitches) {
        if ((raised & (1u << s.row)) == 0) continue;
        const HN_PLAYER_WEAPON& row = p.Weapons[static_cast<size_t>(s.row)];
        const int32_t n = RowSize(row);
        if (n <= 0) continue;
        // The weapon the switch selects, else the current one.
        int32_t j = (kinds & (1u << s.row)) != 0 ? item.Amount(s.effect) : row.Current;
        if (j < 0 || j >= n) j = 0;
        if (row.Levels[j] < TopLevel(row.List[j])) return true;
    }
    return false;
}
}  // namespace

HN_ITEM_EFFECTS::HN_ITEM_EFFECTS(const KT_OBJECT& item)
    : Enabled(item.ITEM_ENABLED), Param(item.ITEM_PARAM) {}

HN_ITEM_EFFECTS::HN_ITEM_EFFECTS(const KT_PLAYER_POW& pow)
    : Enabled(pow.ITEM_ENABLED), Param(pow.ITEM_PARAM) {}

void HN_PLAYER::ApplyItem(const HN_ITEM_EFFECTS& item, int32_t itemGauge, bool pickedUp) {
    // 1. Counters never go below 0 (and never wrap past the top).
    if (item.On(ITEM_SCORE)) Score = AddWithin(Score, item.Amount(ITEM_SCORE), 0, INT32_MAX);
    if (item.On(ITEM_LIVES)) Lives = AddWithin(Lives, item.Amount(ITEM_LIVES), 0, INT32_MAX);
    if (item.On(ITEM_BOMBS)) Bombs = AddWithin(Bombs, item.Amount(ITEM_BOMBS), 0, INT32_MAX);
    if (item.On(ITEM_MONEY)) Money = AddWithin(Money, item.Amount(ITEM_MONEY), 0, INT32_MAX);
    // 2. The cursor wraps round the panel in both directions.
    if (item.On(ITEM_PANEL_CURSOR) && Record != nullptr && !Record->Pows.empty()) {
        const auto n = static_cast<int64_t>(Record->Pows.size());
        const int64_t at = (int64_t{PowCursor} + item.Amount(ITEM_PANEL_CURSOR)) % n;
        PowCursor = static_cast<int32_t>(at < 0 ? at + n : at);
    }
    // 3. Gauge.
    if (item.On(ITEM_GAUGE)) AddXp(itemGauge, item.Amount(ITEM_GAUGE));
    // 4. Power items disabled on pick-up.
    if (Record == nullptr || (pickedUp && Record->POWDIS)) return;
    // 5. Weapon switches.
    uint32_t switched = 0;
    for (const WeaponSwitch& s : kSwitches) {
        if (!SwitchApplies(*this, item, s)) continue;
        NextWeapon(s.row, item.Amount(s.effect), false);
        switched |= 1u << s.row;
    }
    // 6. Base power.
    if (item.On(ITEM_BASE_POWER) && BasePower < Record->MAXPOWER)
        BasePower = AddWithin(BasePower, item.Amount(ITEM_BASE_POWER), 0, Record->MAXPOWER);
    // 7. Weapon experience.
    if (item.On(ITEM_WEAPON_XP)) SelectWeapons(item.Amount(ITEM_WEAPON_XP), switched);
    // 8. Speed level.
    if (item.On(ITEM_SPEED_XP))
        SpeedLevel = AddWithin(SpeedLevel, item.Amount(ITEM_SPEED_XP), 0, MaxSpeedLevel());
    // 9. Life is given to a ship in play, never taken below 0: only a hit destroys a ship.
    if (item.On(ITEM_LIFE) && Ship != nullptr)
        Ship->Life = AddWithin(Ship->Life, item.Amount(ITEM_LIFE), 0, MaxLife);
    // 10. A negative amount removes that many options; 0 changes nothing.
    if (item.On(ITEM_OPTIONS)) {
        const int64_t amount = item.Amount(ITEM_OPTIONS);
        if (amount > 0)
            AddOptions(amount);
        else if (amount < 0)
            RemoveOptions(-amount);
    }
}

bool HN_PLAYER::CanUseItem(const HN_ITEM_EFFECTS& item) const {
    if (Ship == nullptr || Record == nullptr) return false;
    if (item.On(ITEM_SCORE) || item.On(ITEM_LIVES) || item.On(ITEM_BOMBS) || item.On(ITEM_MONEY) ||
        item.On(ITEM_GAUGE))
        return true;
    if (item.On(ITEM_PANEL_CURSOR) && !Record->Pows.empty()) return true;
    if (item.On(ITEM_SPEED_XP)) {
        const int32_t amount = item.Amount(ITEM_SPEED_XP);
        if ((amount < 0 && SpeedLevel > 0) || (amount >= 0 && SpeedLevel < MaxSpeedLevel())) return true;
    }
    if (item.On(ITEM_OPTIONS)) {
        const int32_t amount = item.Amount(ITEM_OPTIONS);
        const int32_t active = ActiveOptionCount();
        if ((amount < 0 && active > 0) || (amount > 0 && active < OptionSlotCount())) return true;
    }
    if (item.On(ITEM_LIFE) && Ship->Life < MaxLife) return true;
    if (item.On(ITEM_BASE_POWER)) return true;
    for (const WeaponSwitch& s : kSwitches)
        if (SwitchApplies(*this, item, s) &&
            item.Amount(s.effect) != Weapons[static_cast<size_t>(s.row)].Current)
            return true;
    if (item.On(ITEM_WEAPON_XP) && (item.Amount(ITEM_WEAPON_XP) < 0 || ExperienceWouldRaise(*this, item)))
        return true;
    return false;
}

void HN_PLAYER::UsePowerUp() {
    if (Record == nullptr || PowCursor < 0 || static_cast<size_t>(PowCursor) >= Record->Pows.size()) return;
    const KT_PLAYER_POW& entry = Record->Pows[static_cast<size_t>(PowCursor)];
    if (!CanUseItem(entry)) return;
    ApplyItem(entry, entry.ITEMGAUGE, false);
    if (entry.SEGUID.Raw() != nullptr) World->PlaySe(entry.SEGUID.Raw());
    PowCursor = -1;
}
