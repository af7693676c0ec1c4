/*
 * Answers the character update's questions about the players by reading the world's Players array
 * on every call. The first player stands in for the ship and the idle count, and an empty array or
 * a null slot yields null, -1 or 0.
 */
#include "runtime/player/hn_player_view.h"

#include "runtime/player/hn_player.h"

HN_OBJECT* HN_PLAYERS_VIEW::FirstShip() {
    const auto& players = world_->Players;
    return players.Count > 0 && players[0] != nullptr ? players[0]->Ship : nullptr;
}

int32_t HN_PLAYERS_VIEW::PlayerOfShip(const HN_OBJECT* object) {
    if (object == nullptr) return -1;
    const auto& players = world_->Players;
    for (int32_t i = 0; i < players.Count; ++i)
        if (players[i] != nullptr && players[i]->Ship == object) return i;
    return -1;
}

int32_t HN_PLAYERS_VIEW::StepsSinceAttack() {
    const auto& players = world_->Players;
    return players.Count > 0 && players[0] != nullptr ? players[0]->IdleSteps : 0;
}

bool HN_PLAYERS_VIEW::IsHorizontal(const HN_PLAYER* player) {
    return player != nullptr && player->IsTurned();
}
