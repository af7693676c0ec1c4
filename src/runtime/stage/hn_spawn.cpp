/*
 * Keeps the member list of a queued spawn and adds formations to and removes them from the world's
 * formation queue. Members are set to 0 in place, never erased, so the list keeps its length and
 * RemainingMembers counts the non-zero serials. Deleting a formation leaves a null slot in the
 * queue, so a loop over the queue keeps its indices; the queued-spawn pass squeezes those slots
 * later.
 */
#include "runtime/stage/hn_spawn.h"

#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/world/hn_world.h"

const KT_GROUP* HN_SPAWN::Group() const {
    if (pPlace != nullptr) return pPlace->GROUPGUID.As<KT_GROUP>();
    if (pCell != nullptr)
        if (const KT_REF* ref = pCell->RefFor(0)) return ref->As<KT_GROUP>();
    return nullptr;
}

bool HN_SPAWN::RemoveMember(int32_t serial) {
    // Serial 0 marks an emptied slot, so it never counts as a member.
    if (serial == 0) return false;
    bool found = false;
    for (int32_t& s : Members)
        if (s == serial) {
            // Cleared in place, and the loop goes on, so every duplicate of the serial is cleared
            // too.
            s = 0;
            found = true;
        }
    return found;
}

bool HN_SPAWN::HasMember(int32_t serial) const {
    if (serial == 0) return false;
    for (int32_t s : Members)
        if (s == serial) return true;
    return false;
}

int32_t HN_SPAWN::RemainingMembers() const {
    int32_t n = 0;
    for (int32_t s : Members)
        if (s != 0) ++n;
    return n;
}

void HnDeleteSpawn(HN_WORLD& world, HN_SPAWN* entry) {
    if (entry == nullptr) return;
    // The owner field lives inside the origin character's script runner: once that character is gone its
    // slot may hold another character, so the field is touched only while the origin still lives.
    if (entry->pOwner != nullptr && world.FindBySerial(entry->OriginSerial) != nullptr &&
        *entry->pOwner == entry)
        *entry->pOwner = nullptr;
    delete entry;
}

void HnDeleteFormation(HN_WORLD& world, int32_t index) {
    KT_ARRAY<HN_SPAWN*>& queue = world.FormationQueue;
    if (index < 0 || index >= queue.Count || queue[index] == nullptr) return;
    HN_SPAWN* entry = queue[index];
    queue[index] = nullptr;
    HnDeleteSpawn(world, entry);
}

HN_SPAWN* HnQueueFormation(HN_WORLD& world, const KT_SCRIPT_LOGIC* cell, const HN_OBJECT* origin,
                           HN_SPAWN** owner) {
    if (cell == nullptr) return nullptr;
    auto* entry = new HN_SPAWN;
    entry->pCell = cell;
    entry->OriginSerial = origin != nullptr ? origin->Serial : 0;
    entry->pOwner = owner;
    if (const KT_REF* bonus = cell->RefFor(7)) entry->pBonus = bonus->As<KT_OBJECT>();
    try {
        // A throwing push leaves the entry unowned, so it is freed here before rethrowing; the
        // owner field is set only after the push succeeds and so never names a freed entry.
        world.FormationQueue.Push(entry);
    } catch (...) {
        delete entry;
        throw;
    }
    if (owner != nullptr) *owner = entry;
    return entry;
}

void HnLeaveFormations(HN_WORLD& world, HN_OBJECT& member, bool broken) {
    KT_ARRAY<HN_SPAWN*>& queue = world.FormationQueue;
    for (int32_t i = 0; i < queue.Count; ++i) {
        HN_SPAWN* entry = queue[i];
        if (entry == nullptr || !entry->RemoveMember(member.Serial)) continue;
        if (broken) entry->Broken = true;
        // Deleting only nulls slot i, so the index and the queue's Count stay valid for the rest
        // of the loop.
        if (entry->AllSpawned && entry->RemainingMembers() == 0) HnDeleteFormation(world, i);
    }
    // Cleared even when no formation listed the member.
    member.State &= ~ST_FORMATION;
}
