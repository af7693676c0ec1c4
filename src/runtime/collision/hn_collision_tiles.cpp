// Tile hits: characters that collide with the background are tested at their position against the tile
// maps whose hit switch is on; a solid sub-cell either stops and pushes the character back (walls) or
// damages it (damaging tiles).
#include <algorithm>
#include <cstdint>
#include <vector>

#include "project/kt_object.h"
#include "project/kt_stage.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr int32_t kDamagingWall = 1;
// How much of the step's own movement a wall hands back, and how much of the map's speed it adds.
constexpr float kBounce = 0.3f;
constexpr float kMapPush = 1.5f;

}  // namespace

bool HnTileShapeSolid(int32_t shape, int32_t column, int32_t row) {
    if (shape < 0 || shape >= 16 || column < 0 || column >= 8 || row < 0 || row >= 8) return false;
    const uint8_t mask = kTileShapes[static_cast<size_t>(shape)][static_cast<size_t>(row)];
    return (mask & (128u >> column)) != 0;
}

bool HnTileBlocks(uint32_t tile, int32_t column, int32_t row) {
    if ((tile & 1u) == 0 || (tile >> 25) == 0) return false;
    return HnTileShapeSolid(static_cast<int32_t>((tile >> 25) & 15u), column, row);
}

void HnCollideBackground(HN_WORLD& world) {
    if (world.BgHitObjects.Count == 0 || world.HitMaps.Count == 0) return;
    // A response may lose a player's ship or start scripts; the characters are checked by serial number
    // before each use so nothing released meanwhile is touched.
    std::vector<std::pair<HN_OBJECT*, int32_t>> list;
    list.reserve(static_cast<size_t>(world.BgHitObjects.Count));
    for (HN_OBJECT* o : world.BgHitObjects)
        if (o != nullptr) list.emplace_back(o, o->Serial);
    const int32_t maps = world.HitMaps.Count;
    for (auto& [c, serial] : list) {
        for (int32_t i = 0; i < maps && i < world.HitMaps.Count; ++i) {
            if (world.FindBySerial(serial) != c) break;
            HN_SCROLL* m = world.HitMaps[i];
            if (m == nullptr || m->HitSwitch == 0) continue;
            const HN_TILE_HIT hit = m->HitAt(c->World.x, c->World.y);
            if (!hit.Found || c->HasState(ST_DESTROYED) || !HnTileBlocks(hit.Tile, hit.Column, hit.Row))
                continue;
            c->State |= ST_WALL_HIT;
            world.OnBgHit(*m, *c);
        }
    }
}

void HN_WORLD::OnBgHit(HN_SCROLL& m, HN_OBJECT& c) {
    const int32_t wallHit = c.pTemplate != nullptr ? c.pTemplate->WALLHIT : 0;
    if (wallHit != kDamagingWall) {
        // A wall: the character loses the player's control, cannot be hit, and is pushed back along the
        // way it came and with the map.
        if (c.pScriptRecord == nullptr) return;
        c.MainFlag &= ~MF_CONTROL_PLAYER;
        c.MainFlag |= MF_GOD_MODE;
        c.Local.vx = c.World.vx = (c.Previous.x - c.World.x) * kBounce + m.SpeedX * kMapPush;
        c.Local.vy = c.World.vy = (c.Previous.y - c.World.y) * kBounce + m.SpeedY * kMapPush;
        HnStartScriptTask(c, TASK_ON_WALL);
        return;
    }
    // A damaging tile: the layer's POWER (never negative) comes off the life, which stops at 0.
    if (c.Life > 0) {
        const int64_t power = m.Layer != nullptr ? std::max<int32_t>(0, m.Layer->POWER) : 0;
        c.Life = static_cast<int32_t>(std::max<int64_t>(0, c.Life - power));
    }
    if (c.Life != 0) {
        HnStartScriptTask(c, TASK_ON_DEFENCE_HIT);
        return;
    }
    // Died on a wall: no score, and its formation pays no bonus.
    HnMarkDestroyed(c);
    HnDropCarriedItem(*this, c);
    HnLeaveFormations(*this, c, true);
    if (c.HasState(ST_PLAYER_SHIP))
        if (HN_PLAYER* lost = HnPlayerOfShip(*this, c)) lost->OnShipLost();
}
