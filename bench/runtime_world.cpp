// The runtime world's step on a generated project, headless: (a) 5,000 enemy bullets moving and one ship,
// (b) 2,000 parented children, (c) 300 spawns and 300 releases every step, (d) a stage end with full
// pools; (e) the step cost per character at 1,000 to 40,000 moving characters with and without a script;
// (f) world creation with large pools. Prints microseconds per step and the world's character memory.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "device/kt_device.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/world/hn_world.h"

namespace {
using Clock = std::chrono::steady_clock;

// Builds a project with one sprite and one endless stage, and a world already running that stage
// in game mode; Template then adds the character records that are spawned.
struct Setup {
    std::unique_ptr<KT_PROJECT> project = std::make_unique<KT_PROJECT>();
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();
    std::unique_ptr<HN_WORLD> world;
    KT_STAGE* stage = nullptr;
    KT_SPRITE* sprite = nullptr;

    // The pool sizes are stored in the project before the world is constructed; the defaults of
    // 5,000 and 1,000 give the 6,000 slots used in figure a.
    explicit Setup(int32_t maxNormal = 5000, int32_t maxCritical = 1000) {
        project->MAXNORMAL = maxNormal;
        project->MAXCRITICAL = maxCritical;
        sprite = static_cast<KT_SPRITE*>(project->NewRecord(KT_KIND_SPRITE));
        KT_SPRITE_PTN p;
        p.RW = p.RH = 16;
        p.CX = p.CY = 8;
        // Both hit rectangles are 6x6, centred on the pattern's centre, from -3 to +3.
        p.AttackRaw.Append(KT_HITRECT{-3, -3, 6, 6});
        p.DefenceRaw.Append(KT_HITRECT{-3, -3, 6, 6});
        sprite->Patterns.push_back(p);
        stage = static_cast<KT_STAGE*>(project->NewRecord(KT_KIND_STAGE));
        stage->TOTALTIME = 1 << 30;  // the stage never times out during a measurement
        world = std::make_unique<HN_WORLD>(*project, *device);
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
        world->SubState = 1;
    }
    // Each call adds a new character record with the given ATTRIB and MAINKIND, PARAM[0] set to 1,
    // and one reference to the sprite; the reference's pRecord is filled in by hand, since nothing
    // here calls Link.
    KT_OBJECT* Template(uint32_t attrib, int32_t kind) {
        auto* t = static_cast<KT_OBJECT*>(project->NewRecord(KT_KIND_OBJECT));
        t->ATTRIB = attrib;
        t->MAINKIND = kind;
        t->PARAM[0] = 1;
        KT_REF ref(sprite->GUID);
        ref.pRecord = sprite;
        t->Sprites.push_back(ref);
        return t;
    }
};

// Passes each step its index and returns the mean wall-clock microseconds per step.
template <typename F>
double MicrosPerStep(int steps, F&& step) {
    const auto t0 = Clock::now();
    for (int i = 0; i < steps; ++i) step(i);
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / steps;
}

// A script whose first task stays on one CTRL Nop cell for ever (the runner's cheapest steady state).
KT_SCRIPT* IdleScript(KT_PROJECT& project) {
    auto* script = static_cast<KT_SCRIPT*>(project.NewRecord(KT_KIND_SCRIPT));
    // Every sheet is emptied and its gate set to -1 first; then only sheet 0 is given its single
    // cell.
    for (KT_SCRIPT_SHEET& sheet : script->Sheet) {
        sheet.Cells.clear();
        sheet.LOGICNUM = 0;
        sheet.GATEX = -1;
    }
    KT_SCRIPT_SHEET& main = script->Sheet[0];
    main.SIZEX = main.SIZEY = 1;
    main.GATEX = main.GATEY = 0;
    main.Cells.assign(1, KT_SCRIPT_LOGIC{});
    main.Cells[0].GROUP = KT_SCRIPT_CTRL;
    main.Cells[0].INDEX = 0;  // Nop
    main.Cells[0].WAIT = 3;   // a wait it never ends
    main.LOGICNUM = 1;
    // Called after the cells have been edited.
    script->RebuildGates();
    return script;
}

// Nanoseconds per character and step with n moving characters (pool n + 1) and one ship to hit; the
// median of five runs of about 2.4 million character steps each.
double NanosPerCharacter(int32_t n, bool withScript) {
    // The normal pool holds exactly the n bullets plus the ship, and the critical pool holds 16.
    Setup s(n + 1, 16);
    const KT_OBJECT* ship = s.Template(MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT | MF_IMPORTANT, 4);
    KT_OBJECT* bullet = s.Template(MF_CAN_ATTACK | MF_NO_SELF_DESTRUCT, 2);
    const KT_SCRIPT* script = withScript ? IdleScript(*s.project) : nullptr;
    HN_OBJECT* o = s.world->SpawnObject(ship, nullptr);
    o->Local.x = 192;
    o->Local.y = 400;
    for (int32_t i = 0; i < n; ++i) {
        HN_OBJECT* b = s.world->SpawnObject(bullet, script);
        // Spawning stops at the first failure, so fewer than n bullets may move.
        if (b == nullptr) break;
        b->Local.x = static_cast<float>(i % 384);
        // The bullets are laid out in rows of 384 across 480 rows; velocities vary from -0.03 to
        // 0.03 in x and from -0.02 to 0.02 in y.
        b->Local.y = static_cast<float>((i / 384) % 480);
        b->Local.vx = static_cast<float>(i % 7 - 3) * 0.01f;
        b->Local.vy = static_cast<float>(i % 5 - 2) * 0.01f;
    }
    // For n = 1,000 this gives 2,400 steps and for n = 40,000 it gives 60; above 120,000
    // characters the floor of 20 steps applies.
    const int steps = std::max(20, 2400000 / n);
    // One untimed step before the five timed runs.
    s.world->Tick();
    std::vector<double> runs;
    for (int r = 0; r < 5; ++r) runs.push_back(MicrosPerStep(steps, [&](int) { s.world->Tick(); }));
    std::sort(runs.begin(), runs.end());
    // The median of the five sorted runs, converted from microseconds to nanoseconds and divided
    // by n + 1, which counts the ship as well.
    return runs[2] * 1000.0 / (n + 1);
}

// The second field of statm, resident pages, counted at 4 KiB a page; the result is 0 if the file
// cannot be opened or read.
long ResidentKiB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}
}  // namespace

// Without arguments every figure; `--characters N [--script]` only the step cost at N characters (for a
// profiler).
int main(int argc, char** argv) {
    if (argc >= 3 && std::string(argv[1]) == "--characters") {
        // A non-numeric argument makes atoi return 0, which is clamped to 1.
        const int32_t n = std::clamp(std::atoi(argv[2]), 1, 1000000);
        const bool withScript = argc >= 4 && std::string(argv[3]) == "--script";
        std::printf("e) %d characters%s: %.1f ns per character and step\n", n,
                    withScript ? " with a script" : "", NanosPerCharacter(n, withScript));
        return 0;
    }
    {
        // Figure a uses the default pools; the bullets can attack, and the ship can defend and is
        // important.
        Setup s;
        const KT_OBJECT* bullet = s.Template(MF_CAN_ATTACK | MF_NO_SELF_DESTRUCT, 2);
        const KT_OBJECT* ship = s.Template(MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT | MF_IMPORTANT, 4);
        HN_OBJECT* o = s.world->SpawnObject(ship, nullptr);
        o->Local.x = 192;
        o->Local.y = 400;
        for (int i = 0; i < 5000; ++i) {
            HN_OBJECT* b = s.world->SpawnObject(bullet, nullptr);
            if (b == nullptr) break;
            b->Local.x = static_cast<float>(i % 384);
            b->Local.y = static_cast<float>(i % 480);
            b->Local.vx = static_cast<float>(i % 7 - 3) * 0.01f;
            b->Local.vy = static_cast<float>(i % 5 - 2) * 0.01f;
        }
        const double us = MicrosPerStep(300, [&](int) { s.world->Tick(); });
        std::printf("a) 5000 bullets + 1 ship: %.1f us/step (%d live)\n", us, s.world->LiveCount());
        // Computed from the slot type sizes times the 6,000 slots of the default pools, not
        // measured.
        const double slotBytes = (sizeof(HN_SLOT) + sizeof(HN_SLOT_COLD)) * (5000.0 + 1000.0);
        std::printf(
            "   world character memory: %.2f MB (%zu bytes per slot: %zu walked, %zu cold; 6000 slots)\n",
            slotBytes / 1048576.0, sizeof(HN_SLOT) + sizeof(HN_SLOT_COLD), sizeof(HN_SLOT),
            sizeof(HN_SLOT_COLD));
    }
    {
        // Every 20th spawn, starting with the first, becomes a parent at (100, 100), and the next
        // 19 become its children, so parent is already set when a child needs it: 100 parents and
        // 1,900 children.
        Setup s;
        const KT_OBJECT* t = s.Template(MF_NO_SELF_DESTRUCT, 0);
        HN_OBJECT* parent = nullptr;
        for (int i = 0; i < 2000; ++i) {
            HN_OBJECT* o = s.world->SpawnObject(t, nullptr);
            o->Local.x = 10;
            o->Local.y = 10;
            if (i % 20 == 0) {
                parent = o;
                o->Local.x = 100;
                o->Local.y = 100;
            } else {
                o->Relation = REL_CHILD;
                o->ParentSerial = parent->Serial;
            }
        }
        const double us = MicrosPerStep(300, [&](int) { s.world->Tick(); });
        std::printf("b) 2000 characters, 1900 parented: %.1f us/step\n", us);
    }
    {
        Setup s;
        const KT_OBJECT* t = s.Template(MF_NO_SELF_DESTRUCT, 2);
        // Each step spawns up to 300 characters, skipping failed spawns, then kills the first 300
        // that are not yet kill-marked in Objects order, then steps the world once.
        const double us = MicrosPerStep(300, [&](int) {
            for (int i = 0; i < 300; ++i) {
                HN_OBJECT* o = s.world->SpawnObject(t, nullptr);
                if (o != nullptr) o->Local.x = o->Local.y = 50;
            }
            int killed = 0;
            for (HN_OBJECT* o : s.world->Objects)
                if (o != nullptr && !o->KillMark && killed < 300) {
                    s.world->Kill(o);
                    ++killed;
                }
            s.world->Tick();
        });
        std::printf("c) 300 spawns + 300 releases per step: %.1f us/step (%d live)\n", us,
                    s.world->LiveCount());
    }
    {
        Setup s;
        const KT_OBJECT* t = s.Template(MF_NO_SELF_DESTRUCT, 2);
        const KT_OBJECT* imp = s.Template(MF_NO_SELF_DESTRUCT | MF_IMPORTANT, 2);
        // Both templates are spawned until a spawn fails; only EndStage is timed.
        while (s.world->SpawnObject(t, nullptr) != nullptr) {
        }
        while (s.world->SpawnObject(imp, nullptr) != nullptr) {
        }
        const int live = s.world->LiveCount();
        const auto t0 = Clock::now();
        s.world->EndStage();
        const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
        std::printf("d) stage end with full pools (%d characters): %.1f us\n", live, us);
    }
    for (const bool withScript : {false, true})
        for (const int32_t n : {1000, 6000, 20000, 40000})
            std::printf("e) %d characters%s: %.1f ns per character and step\n", n,
                        withScript ? " with a script" : "", NanosPerCharacter(n, withScript));
    // The elapsed time includes building the project and device; the resident figure is taken
    // while the world still exists, before the Setup goes out of scope.
    for (const int32_t n : {6000, 40000}) {
        const long before = ResidentKiB();
        const auto t0 = Clock::now();
        {
            Setup s(n, 1000);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            std::printf("f) world creation with pools of %d + 1000: %.0f us, resident +%.1f MB\n", n, us,
                        static_cast<double>(ResidentKiB() - before) / 1024.0);
        }
    }
    return 0;
}
