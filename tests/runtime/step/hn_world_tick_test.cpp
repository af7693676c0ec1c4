#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "device/kt_pad_codes.h"
#include "project/kt_script.h"
#include "project/kt_scroll.h"
#include "runtime/player/hn_player_view.h"
#include "runtime/runtime_test_util.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/step/world_hash.h"

using tess::test::RuntimeFixture;

namespace {
struct TickStageFixture : RuntimeFixture {
    TickStageFixture() {
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;
        world->SubState = 1;  // a running game stage: the mode handling leaves it alone
    }
    void Step(uint32_t trigger = 0) {
        device->Trigger = trigger;
        world->Tick();
        device->Trigger = 0;
    }
};
}  // namespace

TEST(HnWorldTick, PauseAndItsTwoStepRelease) {
    TickStageFixture f;
    const uint32_t pause = PadCodeBits(f.project->BUTTON[0]);
    ASSERT_NE(pause, 0u);
    f.Step();
    EXPECT_EQ(f.world->FrameCount, 1);
    f.Step(pause);  // the step runs, then the pause starts
    EXPECT_EQ(f.world->FrameCount, 2);
    EXPECT_EQ(f.world->Paused, 1);
    f.device->Hold = 0x1;
    f.Step();
    f.Step();
    EXPECT_EQ(f.world->FrameCount, 2);
    EXPECT_EQ(f.world->Hold, 0u);  // no input reaches the recorder while paused
    f.Step(pause);                 // the press that ends it
    EXPECT_EQ(f.world->Paused, 1);
    EXPECT_EQ(f.world->PauseStep, 1);
    f.Step();  // clears the pause and does nothing else
    EXPECT_EQ(f.world->Paused, 0);
    EXPECT_EQ(f.world->FrameCount, 2);
    f.Step();
    EXPECT_EQ(f.world->FrameCount, 3);
    EXPECT_EQ(f.world->Hold, 0x1u);
}

TEST(HnWorldTick, PauseRefusedByStageAndOutsideGameModes) {
    TickStageFixture f;
    const uint32_t pause = PadCodeBits(f.project->BUTTON[0]);
    f.stage->PAUSE = true;
    f.Step(pause);
    EXPECT_EQ(f.world->Paused, 0);
    f.stage->PAUSE = false;
    f.world->Mode = MODE_TITLE;
    f.Step(pause);
    EXPECT_EQ(f.world->Paused, 0);
    f.world->Mode = MODE_TEST;
    f.Step(pause);
    EXPECT_EQ(f.world->Paused, 1);
}

TEST(HnWorldTick, TimeStopCharacterHoldsTheFrameCounter) {
    TickStageFixture f;
    f.Step();
    EXPECT_EQ(f.world->FrameCount, 1);
    HN_OBJECT* stopper = f.Spawn(f.Template(MF_TIME_STOP | MF_NO_SELF_DESTRUCT), 10, 10);
    EXPECT_EQ(f.world->TimeStop, 1);
    f.Step();
    f.Step();
    EXPECT_EQ(f.world->FrameCount, 1);
    EXPECT_EQ(f.world->TimeStop, 1);
    f.world->Kill(stopper);
    f.Step();  // released at the start: no stopper processed in this step
    EXPECT_EQ(f.world->FrameCount, 2);
    EXPECT_EQ(f.world->TimeStop, 0);
}

TEST(HnWorldTick, DrawListPlacement) {
    TickStageFixture f;
    HN_OBJECT* front = f.Spawn(f.Template(MF_OUTSIDE_OF_GAME | MF_NO_SELF_DESTRUCT), 0, 0);  // Z exactly 100
    HN_OBJECT* behindHud = f.Spawn(f.Template(MF_OUTSIDE_OF_GAME | MF_NO_SELF_DESTRUCT), 0, 0);
    behindHud->ZOffset = 1;
    HN_OBJECT* field = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 10, 10);  // priority 3: layer 2 (KIND 3)
    HN_OBJECT* fast = f.Spawn(f.Template(MF_OPTIMIZE_RENDER | MF_NO_SELF_DESTRUCT), 10, 10);
    HN_OBJECT* nowhere = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 10, 10);
    nowhere->DisplayPriority = 9;
    f.Step();
    ASSERT_EQ(f.world->FrontList.size(), 1u);
    EXPECT_EQ(f.world->FrontList[0], front);
    EXPECT_EQ(f.world->FrontBackList.size(), 1u);
    EXPECT_EQ(behindHud->Z, 101.0f);
    // Field list: the three layers (last to first), then the field character.
    ASSERT_EQ(f.world->FieldList.size(), 4u);
    EXPECT_EQ(f.world->FieldList[0], f.stage->Layers[2].get());
    EXPECT_EQ(f.world->FieldList[3], field);
    EXPECT_EQ(field->Z, 1000.0f + 2 * 300.0f);
    EXPECT_EQ(field->ShadowZ, 1100.0f + 2 * 300.0f);
    ASSERT_EQ(f.world->FastList.size(), 1u);
    EXPECT_EQ(f.world->FastList[0], fast);
    EXPECT_EQ(f.stage->Layers[2]->FastList.Count, 1);

    // A second layer of the same KIND places the character twice.
    f.world->EndStage();
    auto extra = std::make_unique<KT_STAGE_PRIO>();
    extra->KIND = 3;
    f.stage->Layers.push_back(std::move(extra));
    f.world->StartStage(f.stage, 0);
    f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 10, 10);
    f.Step();
    EXPECT_EQ(f.stage->Layers[2]->NormalList.Count, 1);
    EXPECT_EQ(f.stage->Layers[3]->NormalList.Count, 1);
    EXPECT_EQ(f.world->FieldList.size(), 4u + 2u);
}

TEST(HnWorldTick, ReplaySpeedKeys) {
    TickStageFixture f;
    f.world->Playback = 1;
    f.world->Replay->SetMode(HN_REPLAY::PLAYBACK);
    f.device->ReplaySpeed = 1;
    std::vector<int32_t> seen;
    for (int i = 0; i < 10; ++i) {
        f.Step(0x8000);
        seen.push_back(f.device->ReplaySpeed);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 6, 8, 10, 12, 14, 16, 16}));
    const int32_t left[][2] = {{16, 14}, {4, 3}, {1, 1}, {6, 4}, {40, 16}, {-3, 1}};
    for (const auto& c : left) {
        f.device->ReplaySpeed = c[0];
        f.Step(0x4000);
        EXPECT_EQ(f.device->ReplaySpeed, c[1]) << "from " << c[0];
    }
    f.world->DemoPlayback = 1;
    f.device->ReplaySpeed = 4;
    f.Step(0x8000);
    EXPECT_EQ(f.device->ReplaySpeed, 4);
}

TEST(HnWorldTick, StepWithoutStageStillRunsTheEarlySteps) {
    RuntimeFixture f;
    f.world->FieldFade.frames = 4;
    f.world->FieldFade.counter = 0;
    f.world->FieldFade.target = 255;
    f.device->Hold = 0x3;
    f.world->Tick();
    EXPECT_EQ(f.world->Hold, 0x3u);
    EXPECT_EQ(f.world->Pressed, 0x3u);
    EXPECT_EQ(f.world->FieldFade.current, 63);
    f.world->Tick();
    EXPECT_EQ(f.world->Pressed, 0u);
    EXPECT_EQ(f.world->FrameCount, 0);
}

TEST(HnFade, StepsAndDegenerateLengths) {
    struct Case {
        int32_t counter, frames, start, target;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {0, 4, 0, 255, {63, 127, 191, 255, 255}},  {0, 2, 255, 0, {128, 0, 0, 0, 0}},
        {1, 0, 0, 200, {200, 200, 200, 200, 200}},  // zero length: lands on the target
        {1, -5, 10, 90, {90, 90, 90, 90, 90}},      // negative length
        {9, 3, 0, 100, {100, 100, 100, 100, 100}},  // counter past the length
        {1, 1, 0, 100, {0, 0, 0, 0, 0}},            // finished fade: untouched
    };
    for (const Case& c : cases) {
        HN_FADE fade;
        fade.counter = c.counter;
        fade.frames = c.frames;
        fade.start = fade.current = c.start;
        fade.target = c.target;
        std::vector<int32_t> seen;
        for (int i = 0; i < 5; ++i) {
            fade.Step();
            seen.push_back(fade.current);
        }
        EXPECT_EQ(seen, c.expected) << "frames " << c.frames;
    }
}

TEST(HnWorldTick, FrozenWorldStopsAfterGameOverHandling) {
    TickStageFixture f;
    f.world->ShopFreeze = 1;
    f.Step();
    EXPECT_EQ(f.world->Frozen, 1);
    EXPECT_EQ(f.world->FrameCount, 0);
    f.world->StartStage(f.stage, 0);  // a stage start unfreezes
    EXPECT_EQ(f.world->Frozen, 0);
}

TEST(HnWorldTick, ShopFreezeEndsOnARecordedDecideOrCancelPress) {
    for (const uint32_t close : {0x1u, 0x2u}) {
        // Live play, recorded: other buttons leave the shop frozen; the press that closes it is the shop's,
        // and the game moves on from the next step.
        TickStageFixture live;
        live.world->Replay->SetMode(HN_REPLAY::RECORDING);
        live.world->ShopFreeze = live.world->Frozen = 1;
        std::vector<int32_t> frames;
        for (const uint32_t mask : {0u, 0x4u, close, close, 0u}) {
            live.device->Hold = mask;
            live.world->Tick();
            frames.push_back(live.world->FrameCount);
        }
        EXPECT_EQ(frames, (std::vector<int32_t>{0, 0, 0, 1, 2})) << close;
        EXPECT_EQ(live.world->ShopFreeze, 0);
        EXPECT_EQ(live.world->Frozen, 0);
        live.world->Replay->Finish();

        // Played back: the recorded press closes the shop in the same step, whatever is pressed live.
        TickStageFixture replay;
        std::swap(replay.world->Replay, live.world->Replay);
        replay.world->Replay->SetMode(HN_REPLAY::PLAYBACK);
        replay.world->ShopFreeze = replay.world->Frozen = 1;
        std::vector<int32_t> replayed;
        for (const uint32_t mask : {0x3u, 0x3u, 0u, 0u, 0x3u}) {
            replay.device->Hold = mask;
            replay.world->Tick();
            replayed.push_back(replay.world->FrameCount);
        }
        EXPECT_EQ(replayed, frames) << close;
    }
}

TEST(WorldHash, StableAcrossTwoRunsAndSensitiveToState) {
    auto run = [](float vx, std::vector<uint64_t>& hashes) {
        RuntimeFixture f;
        f.world->StartStage(f.stage, 0);
        f.world->Mode = MODE_GAME;  // a running game stage: the mode handling leaves it alone
        f.world->SubState = 1;
        const KT_OBJECT* t = f.Template(MF_CAN_DEFEND | MF_NO_SELF_DESTRUCT, -1);
        for (int i = 0; i < 5; ++i) {
            HN_OBJECT* o = f.Spawn(t, 20.0f * static_cast<float>(i), 10);
            o->Local.vx = vx;
            o->Local.vy = 1.5f;
        }
        HN_OBJECT* hunter = f.Spawn(t, 0, 0);
        for (int s = 0; s < 30; ++s) {
            f.world->Tick();
            hunter->FindRelated(RELATED_HOMING_AERIAL, 0);
            hashes.push_back(WorldHash(*f.world));
        }
    };
    std::vector<uint64_t> a, b, c;
    run(0.25f, a);
    run(0.25f, b);
    run(0.5f, c);
    EXPECT_EQ(a, b);
    EXPECT_NE(a.back(), c.back());
    EXPECT_NE(a[0], a[1]);
}

namespace {
// Stands in for the script interpreter: records which characters ran, and lets the first character
// spawn another one from inside its own script step.
struct SpawningScriptHost : HN_SCRIPT_HOST {
    HN_WORLD* world = nullptr;
    const KT_OBJECT* childTemplate = nullptr;
    const KT_SCRIPT* script = nullptr;
    int32_t spawnerSerial = 0;
    std::vector<int32_t> ran;
    bool Run(HN_OBJECT& object) override {
        ran.push_back(object.Serial);
        if (object.Serial == spawnerSerial && ran.size() == 1) {
            HN_OBJECT* child = world->SpawnObject(childTemplate, script);
            if (child != nullptr) child->Local.x = child->World.x = 50;
        }
        return false;
    }
};
}  // namespace

// A character spawned by a script during the object pass is updated in that same pass (after every
// character that was live before it), and the world hash sees it the same way on every run.
TEST(HnWorldTick, CharacterSpawnedDuringThePassUpdatesInTheSameStep) {
    auto run = [](std::vector<int32_t>& ran, uint64_t& hash) {
        TickStageFixture f;
        auto* script = static_cast<KT_SCRIPT*>(f.project->NewRecord(KT_KIND_SCRIPT));
        SpawningScriptHost host;
        host.world = f.world.get();
        host.childTemplate = f.Template(MF_NO_SELF_DESTRUCT);
        host.script = script;
        f.world->ScriptHost = &host;
        HN_OBJECT* spawner = f.world->SpawnObject(f.Template(MF_NO_SELF_DESTRUCT), script);
        ASSERT_NE(spawner, nullptr);
        HN_OBJECT* bystander = f.world->SpawnObject(f.Template(MF_NO_SELF_DESTRUCT), script);
        ASSERT_NE(bystander, nullptr);
        host.spawnerSerial = spawner->Serial;
        f.Step();
        ASSERT_EQ(host.ran.size(), 3u);
        EXPECT_EQ(host.ran[0], spawner->Serial);
        EXPECT_EQ(host.ran[1], bystander->Serial);
        HN_OBJECT* child = f.world->FindBySerial(host.ran[2]);
        ASSERT_NE(child, nullptr);
        EXPECT_NE(child, spawner);
        EXPECT_NE(child, bystander);
        EXPECT_GT(child->Age, 0.0f);  // its whole update ran, not only the script
        EXPECT_EQ(f.world->FieldList.size() + f.world->FastList.size() > 0, true);
        ran = host.ran;
        hash = WorldHash(*f.world);
        f.world->ScriptHost = nullptr;
    };
    std::vector<int32_t> a, b;
    uint64_t ha = 0, hb = 0;
    run(a, ha);
    run(b, hb);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ha, hb);
}

namespace {
// Raises the flash from inside the object pass, as a script command does.
struct FlashingScriptHost : HN_SCRIPT_HOST {
    HN_WORLD* world = nullptr;
    const KT_OBJECT* flashObject = nullptr;
    bool Run(HN_OBJECT&) override {
        world->FlashRequest = 1;
        world->FlashObject = flashObject;
        return false;
    }
};
}  // namespace

// A flash turns every character that reacts to it into the flash object at its position; the others and
// the characters the flash creates are left alone.
TEST(HnWorldTick, FlashTurnsReactingCharactersIntoTheFlashObject) {
    TickStageFixture f;
    auto* script = static_cast<KT_SCRIPT*>(f.project->NewRecord(KT_KIND_SCRIPT));
    const KT_OBJECT* flashObject = f.Template(MF_NO_SELF_DESTRUCT | MF_REACT_TO_FLASH);
    FlashingScriptHost host;
    host.world = f.world.get();
    host.flashObject = flashObject;
    f.world->ScriptHost = &host;
    HN_OBJECT* trigger = f.world->SpawnObject(f.Template(MF_NO_SELF_DESTRUCT), script);
    HN_OBJECT* a = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT | MF_REACT_TO_FLASH), 40, 50);
    HN_OBJECT* b = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT | MF_REACT_TO_FLASH), 70, 80);
    HN_OBJECT* keeper = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 100, 100);
    ASSERT_TRUE(trigger && a && b && keeper);
    const int32_t serialA = a->Serial, serialB = b->Serial, serialKeeper = keeper->Serial;
    f.Step();
    EXPECT_EQ(f.world->KillList.Count, 2);
    std::vector<std::pair<float, float>> flashes;
    for (HN_OBJECT* o : f.world->Objects)
        if (o != nullptr && o->pTemplate == flashObject) flashes.emplace_back(o->World.x, o->World.y);
    const std::vector<std::pair<float, float>> expected{{40.0f, 50.0f}, {70.0f, 80.0f}};
    EXPECT_EQ(flashes, expected);
    f.world->ScriptHost = nullptr;
    f.Step();  // the reacting characters go at the start of the next step
    EXPECT_EQ(f.world->FindBySerial(serialA), nullptr);
    EXPECT_EQ(f.world->FindBySerial(serialB), nullptr);
    EXPECT_NE(f.world->FindBySerial(serialKeeper), nullptr);
    EXPECT_EQ(f.world->LiveCount(), 4);  // trigger, keeper and the two flash objects
}

// Z from the template and a script's offset, both anywhere in int32: the sum is held to the int32 range
// instead of wrapping into the other end (which would move a character to the wrong list and depth).
TEST(HnWorldTick, DrawDepthOfExtremeOffsetsSaturates) {
    struct Case {
        int32_t templateZ, offset;
        bool outside;
        float z;
    };
    const float fieldZ = 1000.0f + 2 * 300.0f;  // a priority-3 character on the third layer
    const Case cases[] = {
        {INT32_MAX, INT32_MAX, true, static_cast<float>(INT32_MAX)},
        {INT32_MAX, 1, true, static_cast<float>(INT32_MAX)},
        {INT32_MIN, INT32_MIN, true, static_cast<float>(INT32_MIN)},
        {INT32_MIN, -100, true, static_cast<float>(INT32_MIN)},
        {INT32_MAX, INT32_MAX, false, static_cast<float>(INT32_MAX) + fieldZ},
        {INT32_MIN, -1, false, static_cast<float>(INT32_MIN) + fieldZ},
        {7, -3, false, 4.0f + fieldZ},
    };
    for (const Case& c : cases) {
        TickStageFixture f;
        KT_OBJECT* t = f.Template((c.outside ? MF_OUTSIDE_OF_GAME : 0u) | MF_NO_SELF_DESTRUCT);
        t->PARAM[7] = c.templateZ;
        HN_OBJECT* o = f.Spawn(t, 10, 10);
        o->ZOffset = c.offset;
        f.Step();
        EXPECT_EQ(o->Z, c.z) << c.templateZ << " + " << c.offset;
        if (c.outside) {
            EXPECT_EQ(f.world->FrontList.empty(), c.z > 100.0f) << c.templateZ << " + " << c.offset;
        }
    }
}

// The load total sums every live character's load factor; many large factors hold at the int32 ends.
TEST(HnWorldTick, LoadTotalSaturates) {
    struct Case {
        int32_t factor;
        int count;
        int32_t total;
    };
    const Case cases[] = {
        {INT32_MAX, 2, INT32_MAX},
        {INT32_MIN, 3, INT32_MIN},
        {1 << 30, 2, INT32_MAX},
        {5, 3, 15},
        {-5, 2, -10},
    };
    for (const Case& c : cases) {
        TickStageFixture f;
        KT_OBJECT* t = f.Template(MF_NO_SELF_DESTRUCT);
        t->PARAM[10] = c.factor;
        for (int i = 0; i < c.count; ++i) f.Spawn(t, 10, 10);
        f.Step();
        EXPECT_EQ(f.world->LoadTotal, c.total) << c.factor << " x " << c.count;
    }
}

// Free scroll follows the ship across the part of the field wider than the play area. A play size at the
// far end of int32 makes that difference larger than int32: it is taken in 64 bits, not wrapped to a
// negative width that would pin the view.
TEST(HnWorldTick, FreeScrollOffsetOfAnExtremePlaySize) {
    for (const int32_t dir : {KT_STAGE::DIR_VERTICAL, KT_STAGE::DIR_HORIZONTAL}) {
        TickStageFixture f;
        f.world->EndStage();
        auto* map = static_cast<KT_SCROLL*>(f.project->NewRecord(KT_KIND_SCROLL));
        map->SIZEX = map->SIZEY = 10;
        map->TIPSIZEX = map->TIPSIZEY = 32;
        auto layer = std::make_unique<KT_STAGE_PRIO>();
        layer->SCROLLGUID = KT_REF(map->GUID);
        layer->SCROLLGUID.pRecord = map;
        layer->FREEX = true;
        f.stage->Layers.push_back(std::move(layer));
        f.stage->MAINPRIO = 3;
        f.stage->STAGEDIR = dir;
        f.project->PLAYW = f.project->PLAYH = INT32_MIN;
        f.world->StartStage(f.stage, 0);
        tess::test::OneShipPlayers players;
        f.world->PlayerView = &players;
        const bool vertical = dir == KT_STAGE::DIR_VERTICAL;
        const int32_t size = vertical ? f.world->FieldRect.w : f.world->FieldRect.h;
        ASSERT_EQ(size, 320);
        players.ship = f.Spawn(f.Template(MF_NO_SELF_DESTRUCT), 160, 160);  // half way across
        f.Step();
        const float offset = vertical ? f.world->ScrollOffsetX : f.world->ScrollOffsetY;
        EXPECT_FLOAT_EQ(offset, 0.5f * (320.0f + 2147483648.0f)) << dir;
        f.world->PlayerView = nullptr;
    }
}
