// Barrage emitters, headless: 50 emitters firing aimed, randomly spread volleys into a 5,000-slot pool.
// (a) the emitter pass alone while the pool fills (after a warm-up fill), (b) the whole world step with
// bullets leaving the field (the pool stays saturated at this rate), (c) the emitter pass alone against a
// full pool (every volley refused at once). Prints microseconds per step.
#include <chrono>
#include <cstdio>

#include "project/kt_danmak.h"
#include "runtime/runtime_test_util.h"
#include "runtime/stage/hn_barrage.h"

namespace {
using Clock = std::chrono::steady_clock;

struct OneShip : HN_PLAYER_VIEW {
    HN_OBJECT* ship = nullptr;
    HN_OBJECT* FirstShip() override { return ship; }
    int32_t PlayerOfShip(const HN_OBJECT* o) override { return o != nullptr && o == ship ? 0 : -1; }
    int32_t StepsSinceAttack() override { return 0; }
    bool IsHorizontal(const HN_PLAYER*) override { return false; }
};

struct Setup : tess::test::RuntimeFixture {
    OneShip players;
    KT_DANMAK* pattern = nullptr;
    KT_OBJECT* bullet = nullptr;

    explicit Setup(bool bulletsLeave) : RuntimeFixture(5000, 100) {
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
        world->SubState = 1;
        stage->TOTALTIME = 1 << 30;
        players.ship = Spawn(Template(MF_NO_SELF_DESTRUCT | MF_IMPORTANT), 192, 420);
        world->PlayerView = &players;
        pattern = static_cast<KT_DANMAK*>(project->NewRecord(KT_KIND_DANMAK));
        pattern->SHOOTNUM = KT_RANGE{0, 6, 10};
        pattern->ANGLE = KT_RANGE{0, -30, 30};
        pattern->SPEED = KT_RANGE{0, 250, 400};
        pattern->INTERVAL = KT_RANGE{0, 2, 4};
        pattern->ADDPOSX = 2;
        pattern->ADDANGLE = 3;
        pattern->TARGETMODE = 0;
        pattern->LIFEFRAME = 1 << 30;
        bullet = Template(bulletsLeave ? 0u : MF_NO_SELF_DESTRUCT);
        const KT_OBJECT* host = Template(MF_NO_SELF_DESTRUCT);
        for (int i = 0; i < 50; ++i) {
            HN_OBJECT* h =
                Spawn(host, static_cast<float>(20 + (i % 10) * 38), static_cast<float>(40 + (i / 10) * 30));
            h->World = h->Local;
            world->AddBarrage(pattern, bullet, h);
        }
    }
};

template <typename F>
double MicrosPerStep(int steps, F&& step) {
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) step();
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / steps;
}
}  // namespace

int main() {
    {
        Setup s(false);
        // Warm-up: fill the pool once (first touch of its memory), then free every bullet.
        while (s.world->Pool(0).Used() < s.world->Pool(0).Size()) s.world->StepBarrages();
        for (HN_OBJECT* o : s.world->Objects)
            if (o != nullptr && o->pTemplate == s.bullet) s.world->Kill(o);
        s.world->Tick();
        int steps = 0;
        double total = 0;
        while (s.world->Pool(0).Used() < s.world->Pool(0).Size() && steps < 1000) {
            total += MicrosPerStep(1, [&] { s.world->StepBarrages(); });
            ++steps;
        }
        std::printf("a) 50 emitters filling the pool: %.1f us/step (%d steps, %d bullets)\n", total / steps,
                    steps, s.world->Pool(0).Used());
        const double full = MicrosPerStep(2000, [&] { s.world->StepBarrages(); });
        std::printf("c) 50 emitters against a full pool: %.2f us/step\n", full);
    }
    {
        Setup s(true);
        for (int i = 0; i < 300; ++i) s.world->Tick();  // reach the steady state
        const double us = MicrosPerStep(600, [&] { s.world->Tick(); });
        std::printf(
            "b) whole world step, 50 emitters, bullets leaving (pool saturated): %.1f us/step (%d live)\n",
            us, s.world->LiveCount());
    }
    return 0;
}
