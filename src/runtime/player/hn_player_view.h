// The players as the character update sees them: the world's PlayerView points at one of these while the
// world has players.
#pragma once

#include "runtime/world/hn_world.h"

class HN_PLAYERS_VIEW final : public HN_PLAYER_VIEW {
public:
    explicit HN_PLAYERS_VIEW(HN_WORLD& world) : world_(&world) {}
    HN_OBJECT* FirstShip() override;
    int32_t PlayerOfShip(const HN_OBJECT* object) override;
    int32_t StepsSinceAttack() override;
    bool IsHorizontal(const HN_PLAYER* player) override;

private:
    HN_WORLD* world_;
};
