// Small projects built in memory for the runtime tests: a project with tiny pools, a sprite with one
// 16x16 pattern (centre 8, 8; attack and defence rectangles) and animations, character templates and a
// stage with character layers.
#pragma once

#include <memory>

#include "device/kt_device.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_sprite.h"
#include "project/kt_stage.h"
#include "runtime/world/hn_world.h"

namespace tess::test {

// Direction bits of a player's input mask.
inline constexpr uint32_t kUp = 0x1000, kDown = 0x2000, kLeft = 0x4000, kRight = 0x8000;

// A resolved reference to `record` (GUID 0 for null).
inline KT_REF RefTo(KT_MNG* record) {
    KT_REF ref(record != nullptr ? record->GUID : 0);
    ref.pRecord = record;
    return ref;
}

// The players as the world sees them: one player whose ship is `ship` (none while it is null).
struct OneShipPlayers : HN_PLAYER_VIEW {
    HN_OBJECT* ship = nullptr;
    int32_t sinceAttack = 0;
    HN_OBJECT* FirstShip() override { return ship; }
    int32_t PlayerOfShip(const HN_OBJECT* o) override { return o != nullptr && o == ship ? 0 : -1; }
    int32_t StepsSinceAttack() override { return sinceAttack; }
    bool IsHorizontal(const HN_PLAYER*) override { return false; }
};

struct RuntimeFixture {
    std::unique_ptr<KT_PROJECT> project = std::make_unique<KT_PROJECT>();
    std::unique_ptr<KT_DEVICE> device = std::make_unique<KT_DEVICE>();
    std::unique_ptr<HN_WORLD> world;
    KT_SPRITE* sprite = nullptr;
    KT_STAGE* stage = nullptr;

    explicit RuntimeFixture(int32_t maxNormal = 10, int32_t maxCritical = 4) {
        project->MAXNORMAL = maxNormal;
        project->MAXCRITICAL = maxCritical;
        project->PLAYW = 384;
        project->PLAYH = 480;
        sprite = static_cast<KT_SPRITE*>(project->NewRecord(KT_KIND_SPRITE));
        KT_SPRITE_PTN p;
        p.RW = p.RH = 16;
        p.CX = p.CY = 8;
        p.AttackRaw.Append(KT_HITRECT{-4, -4, 8, 8});
        p.DefenceRaw.Append(KT_HITRECT{-4, -4, 8, 8});
        sprite->Patterns.push_back(p);
        sprite->Patterns.push_back(p);
        sprite->Patterns.push_back(p);
        for (int loop = 0; loop < 2; ++loop) {
            KT_SPRITE_ANIM a;
            a.LOOP = loop;
            for (int f = 1; f <= 3; ++f) a.Frames.Append(KT_SPRITE_FRAME{f, 3});
            sprite->Anims.push_back(a);
        }
        stage = static_cast<KT_STAGE*>(project->NewRecord(KT_KIND_STAGE));
        stage->Layers.clear();
        for (int k = 1; k <= 3; ++k) {
            auto layer = std::make_unique<KT_STAGE_PRIO>();
            layer->KIND = k;
            stage->Layers.push_back(std::move(layer));
        }
        world = std::make_unique<HN_WORLD>(*project, *device);
        world->TickSource = [] { return 0u; };  // a new game's seeds never depend on the clock in tests
    }

    // A template with pattern request `pattern` (1 = first pattern), MAIN_FLAG `attrib`, MAIN_KIND `kind`.
    KT_OBJECT* Template(uint32_t attrib = 0, int32_t pattern = 1, int32_t kind = 0) {
        auto* t = static_cast<KT_OBJECT*>(project->NewRecord(KT_KIND_OBJECT));
        t->ATTRIB = attrib;
        t->MAINKIND = kind;
        t->PARAM[0] = pattern;
        t->PARAM[1] = 10;
        KT_REF ref(sprite->GUID);
        ref.pRecord = sprite;
        t->Sprites.push_back(ref);
        return t;
    }

    HN_OBJECT* Spawn(const KT_OBJECT* t, float x, float y) {
        HN_OBJECT* o = world->SpawnObject(t, nullptr);
        if (o != nullptr) {
            o->Local.x = o->World.x = x;
            o->Local.y = o->World.y = y;
        }
        return o;
    }
};

}  // namespace tess::test
