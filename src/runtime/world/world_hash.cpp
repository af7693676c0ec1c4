/*
 * Folds the world's game state into one 64-bit FNV-1a value so two runs can be compared step by
 * step. WorldHash feeds counters, the replay position, the work and flag arrays, every live
 * character, every scroll controller, both spawn queues and the project's generators into one
 * accumulator in a fixed order, so changing that order or a field's width changes every hash.
 */
#include "runtime/world/world_hash.h"

#include <cstring>

#include "project/kt_project.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"

namespace {
// Accumulator: starting from the FNV offset basis, each byte is XORed in and then multiplied by
// the 64-bit FNV prime.
struct FNV {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Every integer is widened to 64 bits and hashed in host byte order, so a uint8_t switch and
    // an int32_t counter both add eight bytes, and hashes match only between hosts of the same
    // byte order.
    void I(int64_t v) { Bytes(&v, sizeof v); }
    // Hashes the float's bit pattern, not its value: 0.0 and -0.0 give different hashes.
    void F(float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        I(u);
    }
};
}  // namespace

uint64_t WorldHash(const HN_WORLD& w) {
    FNV f;
    f.I(w.FrameCount);
    f.I(w.SerialCounter);
    f.I(w.Mode);
    f.I(w.SubState);
    f.I(w.TimeStop);
    f.I(w.Paused);
    if (w.Replay) {
        // Where a playback stands decides the input of every later step.
        f.I(w.Replay->Mode);
        f.I(w.Replay->Position);
        f.I(w.Replay->RunCounter);
        f.I(w.Replay->CurrentButtons);
    }
    f.Bytes(w.Work.data(), sizeof(w.Work));
    f.Bytes(w.GlobalFlag.data(), sizeof(w.GlobalFlag));
    // Null slots are skipped, so the hash follows the live characters in Objects order, and
    // reordering them changes it.
    for (const HN_OBJECT* o : w.Objects) {
        if (o == nullptr) continue;
        f.I(o->Serial);
        f.F(o->Local.x);
        f.F(o->Local.y);
        f.F(o->Local.vx);
        f.F(o->Local.vy);
        f.I(o->Local.angle);
        f.F(o->World.x);
        f.F(o->World.y);
        f.I(o->Life);
        f.I(o->Score);
        f.I(o->State);
        f.I(o->MainFlag);
        f.I(o->CurrentPattern);
        f.I(o->ParentSerial);
        f.I(o->HomingTarget);
    }
    // The background decides position placements, spawn positions and background hits.
    for (const HN_SCROLL* s : w.Scrolls) {
        if (s == nullptr) continue;
        f.F(s->X);
        f.F(s->Y);
        f.F(s->SpeedX);
        f.F(s->SpeedY);
        f.I(s->Color);
        f.I(s->Visible);
        f.I(s->HitSwitch);
    }
    // Queued spawns and formations decide which characters appear next.
    for (const KT_ARRAY<HN_SPAWN*>* queue : {&w.SpawnQueue, &w.FormationQueue}) {
        // The count includes null entries, which the loop below skips.
        f.I(queue->Count);
        for (const HN_SPAWN* e : *queue) {
            if (e == nullptr) continue;
            f.I(e->NextMember);
            f.I(e->Countdown);
            f.I(e->AllSpawned);
            f.I(e->Broken);
            for (int32_t serial : e->Members) f.I(serial);
        }
    }
    // Without a project the generator states are left out.
    if (w.Project != nullptr)
        for (const Mt19937& g : w.Project->Random) {
            f.Bytes(g.State, sizeof(g.State));
            f.I(g.Index);
        }
    return f.h;
}
