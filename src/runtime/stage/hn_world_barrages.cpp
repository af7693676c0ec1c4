// The world's barrage emitters: making them, stepping them once per game step and deleting them with
// their owner, at the stage end and when the world frees everything.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>

#include "runtime/stage/hn_barrage.h"
#include "runtime/world/hn_world.h"

HN_BARRAGE* HN_WORLD::AddBarrage(const KT_DANMAK* pattern, const KT_OBJECT* bullet, HN_OBJECT* owner) {
    if (owner == nullptr || pattern == nullptr) return nullptr;
    auto b = std::make_unique<HN_BARRAGE>();
    b->Pattern = pattern;
    b->Bullet = bullet;
    b->Owner = owner;
    b->OwnerSerial = owner->Serial;
    b->World = this;
    BarrageCounter = BarrageCounter == INT32_MAX ? 1 : BarrageCounter + 1;
    b->Id = BarrageCounter;
    // The owner only counts: the count tells its release that it has emitters to remove.
    if (owner->BarrageCount < INT32_MAX) ++owner->BarrageCount;
    Barrages.Push(b.get());
    return b.release();
}

namespace {
// Deletes the emitter; the test run's pointer to it is cleared with it.
void DeleteBarrage(HN_WORLD& world, HN_BARRAGE* b) {
    if (world.TestBarrage == b) world.TestBarrage = nullptr;
    delete b;
}

// Squeezes the null entries out of the list, keeping the order of the rest.
void Squeeze(KT_ARRAY<HN_BARRAGE*>& list) {
    int32_t kept = 0;
    for (int32_t i = 0; i < list.Count; ++i)
        if (list[i] != nullptr) list[kept++] = list[i];
    list.Count = kept;
}
}  // namespace

void HN_WORLD::StepBarrages() {
    bool removed = false;
    // Indexed, re-reading Count: nothing a step does may add emitters, but a bullet spawn must never
    // leave this loop with a stale end.
    for (int32_t i = 0; i < Barrages.Count; ++i) {
        HN_BARRAGE* b = Barrages[i];
        if (b == nullptr) continue;
        b->Step();
        if (b->Finished && b->Released) {
            Barrages[i] = nullptr;
            DeleteBarrage(*this, b);
            removed = true;
        }
    }
    if (removed) Squeeze(Barrages);
}

HN_BARRAGE* HN_WORLD::FindBarrage(int32_t id) const {
    if (id == 0) return nullptr;
    for (HN_BARRAGE* b : Barrages)
        if (b != nullptr && b->Id == id) return b;
    return nullptr;
}

void HN_WORLD::RemoveBarrages(HN_OBJECT* owner) {
    if (owner == nullptr) return;
    RemoveBarragesOf(std::span<HN_OBJECT* const>(&owner, 1));
}

void HN_WORLD::RemoveBarragesOf(std::span<HN_OBJECT* const> freed) {
    if (freed.empty()) return;
    bool removed = false;
    for (int32_t i = 0; i < Barrages.Count; ++i) {
        HN_BARRAGE* b = Barrages[i];
        if (b != nullptr && std::binary_search(freed.begin(), freed.end(), b->Owner)) {
            Barrages[i] = nullptr;
            DeleteBarrage(*this, b);
            removed = true;
        }
    }
    if (removed) Squeeze(Barrages);
}

void HN_WORLD::DeleteBarrages() {
    for (HN_BARRAGE* b : Barrages)
        if (b != nullptr) DeleteBarrage(*this, b);
    Barrages.Reset();
    TestBarrage = nullptr;
}
