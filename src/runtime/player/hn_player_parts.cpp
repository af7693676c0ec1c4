// The player's call sites into its later parts: options, and items with the power-up panel and gauges.
// Each does what is right while its part is absent: options stay unspawned and gauges keep their values.
#include "runtime/player/hn_player.h"

void HN_PLAYER::SpawnOptions() {}
void HN_PLAYER::UpdateOption(int32_t, bool) {}
void HN_PLAYER::UsePowerUp() {}
void HN_PLAYER::AddXp(int32_t, int32_t) {}
void HN_PLAYER::ApplyItem(const KT_OBJECT&, int32_t, bool) {}
bool HN_PLAYER::CanUseItem(const KT_PLAYER_POW&) const {
    return false;
}
