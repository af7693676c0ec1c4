// Grazes: an attacker passing through the square around a player's ship (without necessarily hitting
// it) marks the player's gauges; the player turns the marks into gauge changes once per step.
#include <cstdint>

#include "project/kt_object.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/object/hn_hitbox.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

namespace {

// Only the first two players can be grazed.
constexpr int32_t kGrazedPlayers = 2;

// The gauge bits EFFGAUGE selects: 0 all three, 1-3 one gauge, anything else none.
uint32_t GrazeBits(int32_t effGauge) {
    switch (effGauge) {
        case 0:
            return 7;
        case 1:
            return 1;
        case 2:
            return 2;
        case 3:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

void HnCollideGrazes(HN_WORLD& world, const HN_PASS_LISTS& lists) {
    const int32_t players = world.Players.Count < kGrazedPlayers ? world.Players.Count : kGrazedPlayers;
    for (int32_t i = 0; i < players; ++i) {
        HN_PLAYER* p = world.Players[i];
        const HN_OBJECT* ship = p != nullptr ? p->Ship : nullptr;
        if (ship == nullptr) continue;
        const HN_BOX& square = ship->GrazeArea.Bounds;
        // Nothing here releases characters, so the pass entries stay valid.
        for (const HN_PASS_ENTRY& e : lists.Attackers) {
            const HN_OBJECT* a = e.Object;
            if (a == nullptr || (ship->DefenceCategory & e.Bits) == 0 || !HnBoundsOverlap(e.Bounds, square) ||
                a == ship || (ship->DefenceCategory & a->AttackMask) == 0 || !a->Has(MF_CAN_ATTACK) ||
                !ship->Has(MF_CAN_DEFEND) || !HN_HITBOX::Overlaps(a->AttackArea, ship->GrazeArea))
                continue;
            p->GrazeGauges |= GrazeBits(a->pTemplate != nullptr ? a->pTemplate->EFFGAUGE : -1);
            p->Graze = 1;
        }
    }
}
