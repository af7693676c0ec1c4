// The ship's life cycle: made at every stage start, its life carried over the stage end, and the loss of
// the ship with the lives and the start of the game-over sequence.
#include <algorithm>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_stage.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr int32_t kEntrySignal = 7;  // tells the ship's script how to fly in
constexpr int32_t kEntryVertical = 9000, kEntryHorizontal = 9001;
constexpr int32_t kGameOverWait = 60;
constexpr int32_t kIncrementShipLost = 5;
}  // namespace

void HN_PLAYER::Respawn() {
    // 1. Old ship and timers forgotten.
    Ship = nullptr;
    MainWait = SubWait = OptionWait = 0;
    MainHoldCount = SlowHoldCount = FastHoldCount = 0;
    // 2. Needs a stage and a record.
    const KT_STAGE* stage = World->Stage;
    if (stage == nullptr || Record == nullptr) return;
    // 3. Stage direction and turn.
    StageDir = stage->STAGEDIR;
    Turned = Record->DISABLE90 ? 0 : (stage->STAGEDIR == KT_STAGE::DIR_HORIZONTAL ? 1 : 0);
    // 4. The ship.
    HN_OBJECT* ship = World->SpawnObject(Record->OBJGUID.As<KT_OBJECT>(), nullptr);
    if (ship == nullptr) return;
    Ship = ship;
    // 5. Entry signal and facing.
    ship->State |= ST_BODY_NO_PRESYNC;
    HN_SIGNAL& entry = ship->Signals[kEntrySignal];
    entry.Received = 1;
    const bool horizontal = stage->STAGEDIR == KT_STAGE::DIR_HORIZONTAL;
    entry.Value = horizontal ? kEntryHorizontal : kEntryVertical;
    if (horizontal) ship->Local.angle = Turned != 0 ? 16384 : 0;
    // 6. Below the field: the ship's script brings it in.
    const HN_RECT& f = World->FieldRect;
    ship->Life = CarriedLife;
    ship->Local.x = static_cast<float>(f.w) * 0.5f;
    ship->Local.y = static_cast<float>(f.h) * 1.2f;
    ship->State |= ST_PLAYER_SHIP;
    ship->World = ship->Local;
    ship->pPlayer = this;
    ship->PatternRequest = Record->PATTERN[0];
    // 7. Options.
    SpawnOptions();
    // 8. Trails.
    ResetTrails();
}

void HN_PLAYER::KeepShipLife() {
    if (Ship != nullptr) CarriedLife = Ship->Life;
    Ship = nullptr;
}

void HN_PLAYER::OnShipLost() {
    // 1. The lost ship.
    HN_OBJECT* ship = Ship;
    if (ship == nullptr || Record == nullptr) return;
    // 2. Death item.
    if (const KT_OBJECT* item = Record->DEADITEMGUID.As<KT_OBJECT>(); item != nullptr)
        ApplyItem(*item, item->ITEMGAUGE, false);
    // 3. The ship stays in play.
    ship = Ship;
    if (ship != nullptr) {
        ship->State &= ~ST_DESTROYED;
        ship->Invincible = Record->DEADMUTEK;
    }
    // 4. Gauge experience for a lost ship.
    for (int32_t g = 0; g < GAUGES; ++g) {
        const KT_PLAYER_GAUGE& gauge = Record->Gauges[static_cast<size_t>(g)];
        if (gauge.ENABLED) AddXp(g, gauge.INCREMENT[kIncrementShipLost]);
    }
    // 5. A spare ship is used up; without one the game is over (the test mode plays on).
    if (Lives > 0) {
        --Lives;
    } else if (World->Mode != MODE_TEST) {
        World->GameOverActive = 1;
        World->GameOverState = 0;
        World->GameOverTimer = kGameOverWait;
    }
    // 6. Full life; counters reset.
    if (Ship != nullptr) Ship->Life = MaxLife;
    if (PowCursor != -1) PowCursor = 0;
    Combo = HitTimer = Graze = 0;
    ResetTrails();
}
