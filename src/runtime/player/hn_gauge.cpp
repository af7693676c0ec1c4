// A player's three gauges: counters changed on many occasions (every step, shots, grazes, hits, kills,
// a lost ship, held buttons), kept within 0..MAX, with the gauge's effects when it reaches either end.
#include <algorithm>
#include <climits>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
// The six effects of a gauge end, by their number in the record.
constexpr int32_t kEffectEmpty = 0, kEffectBomb = 1, kEffectComboUp = 2, kEffectFlash = 3, kEffectSpawn = 4,
                  kEffectComboReset = 5;
// Where a gauge's character appears: above the middle of a 384-pixel field.
constexpr float kSpawnX = 192.0f, kSpawnY = -16.0f;
}  // namespace

void HN_PLAYER::AddXp(int32_t g, int32_t n) {
    // 1. A gauge that exists and an amount.
    if (Record == nullptr || g < 0 || g >= GAUGES || n == 0) return;
    const KT_PLAYER_GAUGE& gauge = Record->Gauges[static_cast<size_t>(g)];
    if (!gauge.ENABLED) return;
    // 2. A MAX below 0 counts as 0: the gauge never holds a negative value.
    const int32_t top = std::max(gauge.MAX, 0);
    int32_t& value = Gauge[static_cast<size_t>(g)];
    const int32_t old = value;
    value = static_cast<int32_t>(std::clamp<int64_t>(int64_t{old} + n, 0, top));
    // 3. Both ends at once when MAX is 0.
    const bool atMax = value == top && (old < top || gauge.ENABLEDMAX);
    const bool atZero = value == 0 && (old > 0 || gauge.ENABLEDMIN);
    // 4-5. The same six effects for either end, each end with its own switches and character.
    auto effects = [&](const std::array<bool, KT_PLAYER_GAUGE::EFFECT_COUNT>& on, const KT_REF& character) {
        if (on[kEffectBomb]) Bombs = AddSaturated(Bombs, 1);
        if (on[kEffectComboUp]) Combo = AddSaturated(Combo, 1);
        if (on[kEffectComboReset]) Combo = 0;
        if (on[kEffectFlash]) {
            World->FlashRequest = 1;
            World->FlashObject = character.As<KT_OBJECT>();
        }
        if (on[kEffectSpawn]) {
            if (HN_OBJECT* o = World->SpawnObject(character.As<KT_OBJECT>(), nullptr); o != nullptr) {
                o->pPlayer = this;
                o->Local.x = kSpawnX;
                o->Local.y = kSpawnY;
            }
        }
        if (on[kEffectEmpty]) value = 0;
    };
    if (atMax) effects(gauge.EFFECT, gauge.OBJGUID);
    if (atZero) effects(gauge.MINEFFECT, gauge.MINOBJGUID);
}
