// The player's call sites into its later parts: weapon firing and sweeps, options, and items with the
// power-up panel and gauges. Each does what is right while its part is absent: nothing fires, options
// stay unspawned and gauges keep their values.
#include "runtime/hn_player.h"

int32_t HN_PLAYER::FireWeapon(int32_t, HN_OBJECT*, bool, bool, bool) {
    return 0;
}
void HN_PLAYER::FireChargedSub() {}
void HN_PLAYER::AdvanceSweeps() {}
void HN_PLAYER::SpawnOptions() {}
void HN_PLAYER::UpdateOption(int32_t, bool) {}
void HN_PLAYER::UsePowerUp() {}
void HN_PLAYER::AddXp(int32_t, int32_t) {}
void HN_PLAYER::ApplyItem(const KT_OBJECT&, int32_t, bool) {}
bool HN_PLAYER::CanUseItem(const KT_PLAYER_POW&) const {
    return false;
}
