/*
 * Hashes the world's frame, serial and mode counters, the work and flag arrays, every live
 * character and the project's generator states into one 64-bit FNV-1a value, in a fixed order.
 */
#include "runtime/world_hash.h"

#include <cstring>

#include "project/kt_project.h"
#include "runtime/hn_world.h"

namespace {
struct FNV {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Integers are widened to 64 bits in host byte order, so a uint8_t switch adds eight bytes.
    void I(int64_t v) { Bytes(&v, sizeof v); }
    // The float's bit pattern is hashed, so 0.0 and -0.0 differ.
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
    f.Bytes(w.Work.data(), sizeof(w.Work));
    f.Bytes(w.GlobalFlag.data(), sizeof(w.GlobalFlag));
    // Null slots are skipped, and the hash depends on the order of Objects.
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
    if (w.Project != nullptr)
        for (const Mt19937& g : w.Project->Random) {
            f.Bytes(g.State, sizeof(g.State));
            f.I(g.Index);
        }
    return f.h;
}
