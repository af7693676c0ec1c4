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
