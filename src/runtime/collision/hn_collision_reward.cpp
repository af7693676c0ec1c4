// What a hit or a destruction gives the player (score with the combo, gauge occasions) and the formation
// bonus for shooting down a whole formation.
#include <algorithm>
#include <cstdint>

#include "project/kt_player.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/player/hn_player.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"

HN_PLAYER* HnPlayerOfShip(const HN_WORLD& world, const HN_OBJECT& ship) {
    for (HN_PLAYER* p : world.Players)
        if (p != nullptr && p->Ship == &ship) return p;
    return nullptr;
}

HN_PLAYER* HnOwningPlayer(const HN_WORLD& world, const HN_OBJECT& character) {
    // The character's player pointer is borrowed; only a player the world still has is trusted.
    if (character.pPlayer == nullptr) return nullptr;
    for (HN_PLAYER* p : world.Players)
        if (p == character.pPlayer) return p;
    return nullptr;
}

int64_t HnComboPoints(const HN_PLAYER& player, int64_t points) {
    return player.Combo >= 2 ? points * player.Combo : points;
}

void HnAddScore(HN_PLAYER& player, int64_t points) {
    const int64_t sum = static_cast<int64_t>(player.Score) + points;
    player.Score = static_cast<int32_t>(std::clamp<int64_t>(sum, 0, INT32_MAX));
}

void HnGaugeOccasion(HN_PLAYER& player, int32_t effGauge, int32_t occasion) {
    const KT_PLAYER* record = player.Record;
    if (record == nullptr || occasion < 0 || occasion >= KT_PLAYER_GAUGE::INCREMENT_COUNT) return;
    for (int32_t g = 0; g < KT_PLAYER::GAUGE_COUNT; ++g) {
        if (effGauge != 0 && effGauge != g + 1) continue;
        const KT_PLAYER_GAUGE& gauge = record->Gauges[static_cast<size_t>(g)];
        if (gauge.ENABLED) player.AddXp(g, gauge.INCREMENT[static_cast<size_t>(occasion)]);
    }
}

void HN_WORLD::OnFormationMemberGone(HN_OBJECT& a, HN_OBJECT& d) {
    const int32_t serial = d.Serial;
    const float x = d.World.x, y = d.World.y;
    // The queue is walked by index: spawning the bonus never touches it, and a deleted entry leaves a null
    // slot in place.
    for (int32_t i = 0; i < FormationQueue.Count; ++i) {
        HN_SPAWN* entry = FormationQueue[i];
        // Only formations that listed this member are finished by it: an unrelated kill never pays the
        // bonus of a formation that happens to have no members.
        if (entry == nullptr || !entry->RemoveMember(serial)) continue;
        if (entry->RemainingMembers() > 0 || !entry->AllSpawned) continue;
        if (!entry->Broken) {
            HnSpawnAt(*this, entry->pBonus, x, y);
            if (HN_PLAYER* p = HnOwningPlayer(*this, a)) HnAddScore(*p, HnComboPoints(*p, entry->ScoreBonus));
        }
        HnDeleteFormation(*this, i);
    }
}
