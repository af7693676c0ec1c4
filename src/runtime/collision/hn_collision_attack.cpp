// Attack against defence: the character pass over the step's attacker and defender lists, and the
// damage a hit does (life, hit scripts, destruction, score).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "project/kt_object.h"
#include "runtime/collision/hn_collision.h"
#include "runtime/object/hn_hitbox.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

namespace {

constexpr int32_t kItemKind = 9;

// Reading the lists is the pass's main cost once they outgrow the caches: every character sits in its
// own large pool slot. The slots a few entries ahead are fetched while the current one is copied.
constexpr int32_t kAttackPrefetchAhead = 8;

void Copy(const KT_ARRAY<HN_OBJECT*>& list, bool attack, std::vector<HN_PASS_ENTRY>& out) {
    out.clear();
    out.reserve(static_cast<size_t>(list.Count));
    for (int32_t i = 0; i < list.Count; ++i) {
#if defined(__GNUC__) || defined(__clang__)
        if (i + kAttackPrefetchAhead < list.Count)
            if (const HN_OBJECT* next = list[i + kAttackPrefetchAhead]) {
                __builtin_prefetch(&next->AttackMask);
                __builtin_prefetch(attack ? &next->AttackArea.Bounds : &next->DefenceArea.Bounds);
            }
#endif
        HN_OBJECT* o = list[i];
        if (o == nullptr) continue;
        const HN_HITBOX& area = attack ? o->AttackArea : o->DefenceArea;
        out.push_back(HN_PASS_ENTRY{o, attack ? o->AttackMask : o->DefenceCategory, area.Bounds});
    }
}

// True when `o` is still in `list` (sorted addresses of the world's list).
bool Listed(const std::vector<const HN_OBJECT*>& sorted, const HN_OBJECT* o) {
    return std::binary_search(sorted.begin(), sorted.end(), o, std::less<const HN_OBJECT*>());
}

// The defenders each attack mask can hit, in defender-list order, built on first use of a mask. A pass
// usually sees a handful of masks (one per character kind), so most attackers find their list at once
// and visit only the defenders they could hit.
class DEFENDER_INDEX {
public:
    // Lists are kept for up to this many masks and this many entries in all; past that an attacker scans
    // the whole defender list (as the plain pass does), so memory stays linear in the defenders.
    static constexpr size_t MAX_MASKS = 64;
    static constexpr size_t MAX_ENTRIES = size_t(1) << 20;

    explicit DEFENDER_INDEX(const std::vector<HN_PASS_ENTRY>& defenders) : defenders_(defenders) {
        lists_.reserve(MAX_MASKS);
    }

    // The defender indices for `mask`, or false when the caller must scan every defender.
    bool Find(int32_t mask, const int32_t*& begin, const int32_t*& end) {
        const LIST* list = nullptr;
        if (last_ != nullptr && last_->Mask == mask) list = last_;
        for (size_t i = 0; list == nullptr && i < lists_.size(); ++i)
            if (lists_[i].Mask == mask) list = &lists_[i];
        if (list == nullptr) {
            if (lists_.size() >= MAX_MASKS || flat_.size() + defenders_.size() > MAX_ENTRIES) return false;
            LIST made{mask, flat_.size(), 0};
            for (size_t j = 0; j < defenders_.size(); ++j)
                if ((defenders_[j].Bits & mask) != 0) flat_.push_back(static_cast<int32_t>(j));
            made.End = flat_.size();
            lists_.push_back(made);
            list = &lists_.back();
        }
        last_ = list;
        begin = flat_.data() + list->Begin;
        end = flat_.data() + list->End;
        return true;
    }

private:
    struct LIST {
        int32_t Mask;
        size_t Begin, End;
    };
    const std::vector<HN_PASS_ENTRY>& defenders_;
    std::vector<LIST> lists_;
    std::vector<int32_t> flat_;
    const LIST* last_ = nullptr;
};

// The pair test, made anew for every pair on the characters themselves: a character destroyed earlier
// in the pass (or one whose flags a response changed) is judged as it is now.
bool CanHit(const HN_OBJECT& a, const HN_OBJECT& d) {
    return &a != &d && (d.DefenceCategory & a.AttackMask) != 0 && a.Has(MF_CAN_ATTACK) &&
           d.Has(MF_CAN_DEFEND) && HN_HITBOX::Overlaps(a.AttackArea, d.DefenceArea);
}

}  // namespace

void HN_PASS_LISTS::Build(const HN_WORLD& world) {
    Copy(world.Attackers, true, Attackers);
    Copy(world.Defenders, false, Defenders);
}

void HN_PASS_LISTS::Revalidate(const HN_WORLD& world) {
    // Releasing a character takes it out of the world's lists, and nothing joins them during the pass,
    // so an entry is live exactly while its character is still listed (a new character that took over a
    // released slot is not).
    auto check = [](const KT_ARRAY<HN_OBJECT*>& current, std::vector<HN_PASS_ENTRY>& entries) {
        std::vector<const HN_OBJECT*> sorted(current.begin(), current.end());
        std::sort(sorted.begin(), sorted.end(), std::less<const HN_OBJECT*>());
        for (HN_PASS_ENTRY& e : entries)
            if (e.Object != nullptr && !Listed(sorted, e.Object)) e.Object = nullptr;
    };
    check(world.Attackers, Attackers);
    check(world.Defenders, Defenders);
}

void HnCollideCharacters(HN_WORLD& world, HN_PASS_LISTS& lists) {
    std::vector<HN_PASS_ENTRY>& attackers = lists.Attackers;
    const std::vector<HN_PASS_ENTRY>& defenders = lists.Defenders;
    DEFENDER_INDEX index(defenders);
    // The world's lists shrink only when a response releases characters; then the entries are checked.
    int32_t attackCount = world.Attackers.Count, defenceCount = world.Defenders.Count;
    auto tryPair = [&](const HN_PASS_ENTRY& a, const HN_PASS_ENTRY& d) {
        if (d.Object == nullptr || !HnBoundsOverlap(a.Bounds, d.Bounds) || !CanHit(*a.Object, *d.Object))
            return;
        world.OnHit(*a.Object, *d.Object);
        if (world.Attackers.Count != attackCount || world.Defenders.Count != defenceCount) {
            lists.Revalidate(world);
            attackCount = world.Attackers.Count;
            defenceCount = world.Defenders.Count;
        }
    };
    for (const HN_PASS_ENTRY& a : attackers) {
        if (a.Object == nullptr || a.Bits == 0) continue;
        const int32_t* begin = nullptr;
        const int32_t* end = nullptr;
        if (index.Find(a.Bits, begin, end)) {
            for (const int32_t* j = begin; j != end && a.Object != nullptr; ++j)
                tryPair(a, defenders[static_cast<size_t>(*j)]);
        } else {
            for (size_t j = 0; j < defenders.size() && a.Object != nullptr; ++j) tryPair(a, defenders[j]);
        }
    }
}

void HN_WORLD::OnHit(HN_OBJECT& a, HN_OBJECT& d) {
    // 1. An item is collected, never damaged.
    if (d.pTemplate != nullptr && d.pTemplate->MAINKIND == kItemKind) {
        HnPickUpItem(*this, a, d);
        return;
    }
    // 2. Damage: attack minus defence, never negative, never taking life below 0 (64-bit: no overflow).
    if (d.Life > 0) {
        const int64_t damage = std::max<int64_t>(0, static_cast<int64_t>(a.Attack) - d.Defence);
        d.Life = static_cast<int32_t>(std::max<int64_t>(0, d.Life - damage));
    }
    // 3. The attacker's hit task and the player's gauges.
    HnStartScriptTask(a, TASK_ON_ATTACK_HIT);
    HN_PLAYER* player = HnOwningPlayer(*this, a);
    const int32_t effGauge = a.pTemplate != nullptr ? a.pTemplate->EFFGAUGE : -1;
    if (player != nullptr) {
        HnGaugeOccasion(*player, effGauge, GAUGE_ON_HIT);
        player->HitTimer = HIT_TIMER_STEPS;
    }
    // 5. Still alive (or already below 0): the defence-hit task.
    if (d.Life != 0) {
        HnStartScriptTask(d, TASK_ON_DEFENCE_HIT);
        return;
    }
    // 4. Destroyed.
    HnMarkDestroyed(d);
    HnDropCarriedItem(*this, d);
    OnFormationMemberGone(a, d);
    if (player != nullptr) {
        HnAddScore(*player, HnComboPoints(*player, d.Score));
        HnGaugeOccasion(*player, effGauge, GAUGE_ON_DESTROY);
    }
    if (d.HasState(ST_PLAYER_SHIP))
        if (HN_PLAYER* lost = HnPlayerOfShip(*this, d)) lost->OnShipLost();
}
