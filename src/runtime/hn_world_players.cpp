// The world's call sites into the players. Each does what is right while the subsystem is absent.
#include "runtime/hn_world.h"

void HN_WORLD::UpdatePlayers() {}
void HN_WORLD::RespawnPlayers() {}
void HN_WORLD::KeepShipLives() {}
void HN_WORLD::ClearPlayerShip(HN_OBJECT*) {}
void HN_WORLD::PurgeFromPlayer(HN_OBJECT*) {}
void HN_WORLD::DeletePlayers() {
    Players.Reset();
}
void HN_WORLD::PassInputToFirstPlayer(uint32_t) {}
void HN_WORLD::AddPlayer(int32_t) {}
void HN_WORLD::ChangeFirstPlayer(KT_MNG*) {}
bool HN_WORLD::FirstPlayerScore(int32_t&) const {
    return false;
}
int32_t HN_WORLD::PlayerContinues(int32_t) const {
    return 0;
}
uint32_t HN_WORLD::PlayerPressed(int32_t) const {
    return 0;
}
void HN_WORLD::TakeContinue(int32_t) {}
