// The world hash covers every group of game state: for each group, a change to that group alone changes
// the hash, and an unchanged world hashes the same every time.
#include "runtime/step/world_hash.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "project/kt_danmak.h"
#include "project/kt_music.h"
#include "runtime/object/hn_body.h"
#include "runtime/object/hn_joint.h"
#include "runtime/object/hn_object_eff.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/stage/hn_barrage.h"
#include "runtime/stage/hn_scroll.h"
#include "runtime/stage/hn_spawn.h"

using tess::test::RuntimeFixture;

namespace {

// A running physics stage with one character that has a body, a joint chain and a draw effect, one
// player, one emitter, one queued spawn, one scroll controller and a current music record.
struct HashFixture : RuntimeFixture {
    // Pointers into the fixture's world, kept so that each case can reach the one part it changes.
    HN_OBJECT* character = nullptr;
    HN_PLAYER* player = nullptr;
    HN_BARRAGE* barrage = nullptr;
    HN_SPAWN* spawn = nullptr;
    KT_MUSIC* music = nullptr;

    // The stage is started before anything is spawned. Each part built below exists so that at
    // least one case in EachStateGroupAloneChangesTheHash has a field to change.
    HashFixture() {
        // Physics must be enabled at the project level. Together with B2_ENABLE on the template,
        // this gives the character a body, which the loop asserts through pBody and HasBody before
        // the body cases run.
        project->BOX2DUSE = true;
        project->VELOCITYIT = 8;
        project->POSITIONIT = 3;
        world->StartStage(stage, 0);
        // SubState is set to 1 here so that the "mode" case, which sets it to 2, is a real change.
        world->Mode = MODE_GAME;
        world->SubState = 1;
        KT_OBJECT* t = Template(MF_NO_SELF_DESTRUCT);
        t->B2_ENABLE = true;
        // A single shape with 16 in SX[0] and SY[0] is enough for the spawned body to have
        // something to step and move.
        KT_OBJECT_SHAPE box;
        box.TYPE = 0;
        box.SX[0] = box.SY[0] = 16;
        t->Shapes = {box};
        character = Spawn(t, 100, 100);
        // The joint list has two entries because the "joint" case writes Joints[1].
        auto joints = std::make_unique<HN_JOINT>();
        joints->Joints.resize(2);
        character->pJoints = joints.release();  // owned by the character from here on
        // One effect is added so that Effects[0] exists for the "draw effect" case.
        character->Effects.push_back(std::make_unique<HN_OBJECT_EFF>());
        player = HN_PLAYER::Create(*world, nullptr);
        world->Players.Push(player);
        // The emitter uses a freshly made pattern record and the character as owner. Its pointer
        // is kept for the "emitter" cases and for the non-null assertion.
        auto* pattern = static_cast<KT_DANMAK*>(project->NewRecord(KT_KIND_DANMAK));
        barrage = world->AddBarrage(pattern, t, character);
        // The queued spawn lists the character's serial as a member. The "spawn queue" case
        // changes only its Countdown.
        spawn = new HN_SPAWN();
        spawn->Members.Push(character->Serial);
        world->SpawnQueue.Push(spawn);
        auto* scroll = new HN_SCROLL();  // owned through the layer, as a stage start makes it
        stage->Layers[0]->pScroll = scroll;
        world->Scrolls.Push(scroll);
        // A music record is made current so that the "music fade" case has a FadeLevel to change.
        music = static_cast<KT_MUSIC*>(project->NewRecord(KT_KIND_MUSIC));
        world->Music = music;
        // With the seed fixed at (5, 6, 7), the "generator B" case changes only the second value
        // to 9, and "generator C" changes only the third. "Generator A" instead advances Random[0]
        // by one draw.
        project->Random.Seed(5, 6, 7);
    }
};

// Pairs a readable group name, used in failure messages, with the one change that should alter the
// hash.
struct GROUP_CASE {
    std::string group;
    std::function<void(HashFixture&)> change;
};

}  // namespace

TEST(WorldHash, EachStateGroupAloneChangesTheHash) {
    const std::vector<GROUP_CASE> cases = {
        {"mode", [](HashFixture& f) { f.world->SubState = 2; }},
        {"stage index", [](HashFixture& f) { f.world->StageIndex = 1; }},
        {"player type", [](HashFixture& f) { f.world->PlayerType = 1; }},
        {"game over", [](HashFixture& f) { f.world->GameOverTimer = 30; }},
        {"fade", [](HashFixture& f) { f.world->FieldFade.current = 128; }},
        {"input", [](HashFixture& f) { f.world->PrevHold = 1; }},
        {"work variable", [](HashFixture& f) { f.world->Work[7] = 1; }},
        {"global flag", [](HashFixture& f) { f.world->GlobalFlag[200] = 1; }},
        {"character position", [](HashFixture& f) { f.character->Local.x += 1; }},
        {"character colour", [](HashFixture& f) { f.character->Local.color.a = 0.5f; }},
        {"character scale", [](HashFixture& f) { f.character->World.scale = 2 << 16; }},
        {"character local", [](HashFixture& f) { f.character->Locals[63] = 9; }},
        {"character signal", [](HashFixture& f) { f.character->Signals[3].Received = 1; }},
        {"character child", [](HashFixture& f) { f.character->ChildSlots[1] = 44; }},
        {"character invincible", [](HashFixture& f) { f.character->Invincible = 10; }},
        {"character animation", [](HashFixture& f) { f.character->Anim.Countdown = 3; }},
        {"character task", [](HashFixture& f) { f.character->Script.Tasks[4].Wait = 7; }},
        {"character mover", [](HashFixture& f) { f.character->Script.Path.Counter = 2; }},
        {"character hit area",
         [](HashFixture& f) {
             // Pushing a single box onto an area that had none changes its count as well as its
             // contents.
             f.character->DefenceArea.Boxes.Push(HN_BOX{1, 2, 3, 4});
         }},
        {"joint", [](HashFixture& f) { f.character->pJoints->Joints[1].Distance = 12; }},
        {"draw effect", [](HashFixture& f) { f.character->Effects[0]->Param[2] = 0.25f; }},
        {"body position",
         [](HashFixture& f) { f.character->pBody->Body()->SetTransform(b2Vec2(3, 4), 0.5f); }},
        {"body velocity", [](HashFixture& f) { f.character->pBody->Body()->SetAngularVelocity(1.0f); }},
        {"kill list", [](HashFixture& f) { f.world->Kill(f.character); }},
        {"player lives", [](HashFixture& f) { f.player->Lives = 2; }},
        {"player bombs", [](HashFixture& f) { f.player->Bombs = 2; }},
        {"player score", [](HashFixture& f) { f.player->Score = 100; }},
        {"player gauge", [](HashFixture& f) { f.player->Gauge[2] = 5; }},
        {"player combo", [](HashFixture& f) { f.player->Combo = 3; }},
        {"player weapon timer", [](HashFixture& f) { f.player->MainWait = 4; }},
        {"player weapon", [](HashFixture& f) { f.player->Weapons[1].Current = 1; }},
        {"player option", [](HashFixture& f) { f.player->Options[2].Spin = 1; }},
        {"player power-up cursor", [](HashFixture& f) { f.player->PowCursor = 0; }},
        {"player trail", [](HashFixture& f) { f.player->TrailAll[10].x = 5; }},
        {"emitter", [](HashFixture& f) { f.barrage->Countdown = 6; }},
        {"emitter aim", [](HashFixture& f) { f.barrage->Aim = 100; }},
        {"spawn queue", [](HashFixture& f) { f.spawn->Countdown = 8; }},
        {"scroll", [](HashFixture& f) { f.world->Scrolls[0]->SpeedY = 1; }},
        {"music fade", [](HashFixture& f) { f.music->FadeLevel = 0.5f; }},
        {"generator A", [](HashFixture& f) { f.project->Random[0].Next(); }},
        {"generator B", [](HashFixture& f) { f.project->Random.Seed(5, 9, 7); }},
        {"generator C", [](HashFixture& f) { f.project->Random.Seed(5, 6, 9); }},
    };
    // Each case gets a newly built fixture. This way every change is measured against an untouched
    // world, and no case depends on what an earlier case changed.
    for (const GROUP_CASE& c : cases) {
        HashFixture f;
        // These preconditions stop the loop before a case would dereference a missing character,
        // body or emitter.
        ASSERT_NE(f.character, nullptr);
        ASSERT_NE(f.character->pBody, nullptr);
        ASSERT_TRUE(f.character->pBody->HasBody());
        ASSERT_NE(f.barrage, nullptr);
        const uint64_t before = WorldHash(*f.world);
        // Hashing twice before any change checks that WorldHash gives the same value for the same
        // state and leaves the state unchanged.
        EXPECT_EQ(WorldHash(*f.world), before) << c.group << ": an unchanged world hashes the same";
        c.change(f);
        EXPECT_NE(WorldHash(*f.world), before) << c.group << " is not in the hash";
    }
}

// Both fixtures are alive at the same time and were built separately. Anything that differs
// between them, such as where their objects were allocated, must stay out of the hash for the
// values to match.
TEST(WorldHash, TwoWorldsBuiltAlikeHashAlike) {
    HashFixture a, b;
    EXPECT_EQ(WorldHash(*a.world), WorldHash(*b.world));
}

// All of these fields are changed at once, yet the hash must stay at its first value. A recording
// and its playback can then be compared step by step.
TEST(WorldHash, WhatOnlyTellsARecordingFromItsPlaybackIsLeftOut) {
    HashFixture f;
    const uint64_t before = WorldHash(*f.world);
    f.world->Recording = 1;
    f.world->Playback = 1;
    f.world->DemoPlayback = 1;
    f.world->DemoTimer = 99;
    f.world->RecordedPlayerType = 3;
    f.world->Replay->Position = 7;
    f.world->Replay->RunCounter = 2;
    EXPECT_EQ(WorldHash(*f.world), before);
}

// The value itself, group by group, for a world where every group holds something: a change in how
// the fields are mixed (order, width, a field dropped or added) shows here, naming the group, before it
// shows as a changed golden hash of the sample game.
TEST(WorldHash, GroupValuesOfAFullWorldArePinned) {
    // The groups are listed in the order WorldHashGroups returns them. Both the names and the
    // values are checked, so a reordered or renamed group fails too.
    const std::vector<std::pair<std::string, uint64_t>> pinned = {
        {"modes", 0xb24e39b4c7962909ULL},      {"variables", 0x8bcdc649bcfc7d64ULL},
        {"characters", 0x4bdf1949824f59c7ULL}, {"players", 0xa5a10f117f10e4ccULL},
        {"barrages", 0xac62e13a42e6ff28ULL},   {"spawns", 0x0d626977b1214a39ULL},
        {"scrolls", 0x557e1ef7e7c28376ULL},    {"sound", 0xcabae2019e1b6c4fULL},
        {"generators", 0x23c4edf141c346dfULL},
    };
    HashFixture f;
    const auto groups = WorldHashGroups(*f.world);
    // A group that is added or dropped fails here, before any value is compared.
    ASSERT_EQ(groups.size(), pinned.size());
    for (size_t i = 0; i < pinned.size(); ++i) {
        EXPECT_EQ(groups[i].first, pinned[i].first);
        EXPECT_EQ(groups[i].second, pinned[i].second)
            << groups[i].first << " now hashes to 0x" << std::hex << groups[i].second;
    }
    // The combined value is pinned as well, so a change in how the groups are folded together
    // shows even when every group still matches.
    EXPECT_EQ(WorldHash(*f.world), 0x926bc01c1d271338ULL) << "0x" << std::hex << WorldHash(*f.world);
}
