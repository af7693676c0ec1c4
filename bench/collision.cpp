// The collision pass on a generated project, headless: (a) 5,000 enemy bullets (that can also be shot
// down) against one ship with its graze square, (b) 300 player shots against 200 enemies, (c) both at
// once. The hit areas are built once; only HN_WORLD::Collide is timed. Prints microseconds per pass and
// the pairs that hit.
#include <chrono>
#include <cstdio>
#include <memory>

#include "device/kt_device.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_sprite.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_world.h"

namespace {
using Clock = std::chrono::steady_clock;

struct Setup {
    std::unique_ptr<KT_PROJECT> project = std::make_unique<KT_PROJECT>();
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();
    std::unique_ptr<HN_WORLD> world;
    KT_SPRITE* sprite = nullptr;

    explicit Setup(int32_t slots) {
        project->MAXNORMAL = slots;
        project->MAXCRITICAL = 100;
        sprite = static_cast<KT_SPRITE*>(project->NewRecord(KT_KIND_SPRITE));
        KT_SPRITE_PTN p;
        p.RW = p.RH = 16;
        p.CX = p.CY = 8;
        p.AttackRaw.Append(KT_HITRECT{-3, -3, 6, 6});
        p.DefenceRaw.Append(KT_HITRECT{-3, -3, 6, 6});
        sprite->Patterns.push_back(p);
        world = std::make_unique<HN_WORLD>(*project, *device);
        world->ScriptHost = nullptr;
    }
    const KT_OBJECT* Template(int32_t kind, int32_t life, int32_t attack) {
        auto* t = static_cast<KT_OBJECT*>(project->NewRecord(KT_KIND_OBJECT));
        t->ATTRIB = MF_CAN_ATTACK | MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT;
        t->MAINKIND = kind;
        t->PARAM[0] = 1;
        t->PARAM[1] = life;
        t->PARAM[2] = attack;
        return t;
    }
    // A character registered as the character update would: areas built at (x, y), in both lists.
    HN_OBJECT* Place(const KT_OBJECT* t, float x, float y) {
        HN_OBJECT* o = world->SpawnObject(t, nullptr);
        if (o == nullptr) return nullptr;
        o->World.x = o->Local.x = x;
        o->World.y = o->Local.y = y;
        const KT_SPRITE_PTN& p = sprite->Patterns[0];
        o->AttackArea.Build(*p.pAttack, x, y, 65536, 0);
        o->DefenceArea.Build(*p.pDefence, x, y, 65536, 0);
        world->Attackers.Push(o);
        world->Defenders.Push(o);
        return o;
    }
};

template <typename F>
double MicrosPerPass(int passes, F&& pass) {
    const auto t0 = Clock::now();
    for (int i = 0; i < passes; ++i) pass();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / passes;
}

// Enemy bullets spread over the field; none touches the ship, so every pass does the same work.
void AddBullets(Setup& s, int count) {
    const KT_OBJECT* bullet = s.Template(2, 1, 1);
    for (int i = 0; i < count; ++i)
        s.Place(bullet, static_cast<float>(i % 384), 20.0f + static_cast<float>(i % 300));
}
void AddShip(Setup& s) {
    HN_OBJECT* ship = s.Place(s.Template(4, 1000000, 0), 192, 440);
    ship->State |= ST_PLAYER_SHIP;
    ship->GrazeArea.BuildSquare(24, 192, 440);
}
// Shots and enemies that never overlap (enemies above, shots below), life high enough to survive.
void AddShotsAndEnemies(Setup& s, int shots, int enemies) {
    const KT_OBJECT* shot = s.Template(10, 1, 1);
    const KT_OBJECT* enemy = s.Template(0, 1000000, 1);
    for (int i = 0; i < enemies; ++i)
        s.Place(enemy, static_cast<float>(i % 20) * 19.0f, 340.0f + static_cast<float>(i / 20) * 2.0f);
    for (int i = 0; i < shots; ++i)
        s.Place(shot, static_cast<float>(i % 30) * 12.0f, 380.0f + static_cast<float>(i / 30) * 2.0f);
}

// Enemy bullets against one ship: the pass time for `bullets` bullets.
double BulletsVsShip(int bullets, int passes) {
    Setup s(bullets + 100);
    AddShip(s);
    AddBullets(s, bullets);
    return MicrosPerPass(passes, [&] { s.world->Collide(); });
}

}  // namespace

int main() {
    constexpr int kPasses = 200;
    // The first large world of the process runs slow while the system settles its fresh memory; one
    // untimed world first keeps that out of the figures.
    BulletsVsShip(5000, 20);
    std::printf("a) 5000 enemy bullets vs 1 ship (+graze): %.1f us/pass\n", BulletsVsShip(5000, kPasses));
    {
        Setup s(1000);
        AddShotsAndEnemies(s, 300, 200);
        const double us = MicrosPerPass(kPasses, [&] { s.world->Collide(); });
        std::printf("b) 300 shots vs 200 enemies: %.1f us/pass\n", us);
    }
    {
        Setup s(6000);
        AddShip(s);
        AddBullets(s, 5000);
        AddShotsAndEnemies(s, 300, 200);
        const double us = MicrosPerPass(kPasses, [&] { s.world->Collide(); });
        std::printf("c) both at once: %.1f us/pass (%d attackers, %d defenders)\n", us,
                    s.world->Attackers.Count, s.world->Defenders.Count);
    }
    // Linear in the bullets: the time per bullet stays about the same as their number grows.
    for (int n : {1000, 2500, 5000, 10000}) {
        const double us = BulletsVsShip(n, kPasses);
        std::printf("d) %5d enemy bullets vs 1 ship: %8.1f us/pass, %.1f ns per bullet\n", n, us,
                    us * 1000.0 / n);
    }
    return 0;
}
