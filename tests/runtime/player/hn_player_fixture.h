// A small project for the option, item and gauge tests: a ship with player control, an option template,
// an item template and a player record whose buttons 0..9 sit on the pad buttons (mask bits 0x1..0x200)
// and buttons 13 (power-up panel) and 14 (previous placement) on the second directions, so that no
// button shares a bit with the movement directions.
#pragma once

#include <cstdint>

#include "project/kt_player.h"
#include "runtime/player/hn_player.h"
#include "runtime/runtime_test_util.h"
#include "runtime/world/hn_world.h"

namespace tess::test {

struct PlayerPartsFixture : RuntimeFixture {
    KT_OBJECT* shipTemplate = nullptr;
    KT_OBJECT* optionTemplate = nullptr;
    KT_OBJECT* itemTemplate = nullptr;
    KT_PLAYER* record = nullptr;
    HN_PLAYER* player = nullptr;

    PlayerPartsFixture() : RuntimeFixture(64, 8) {
        shipTemplate = Template(MF_CONTROL_PLAYER | MF_CAN_DEFEND | MF_CAN_ATTACK, 1, 4);
        shipTemplate->PARAM[1] = 10;  // the ship's life
        optionTemplate = Template(0, 1, 0);
        itemTemplate = Template(MF_CAN_DEFEND, 1, 9);
        record = static_cast<KT_PLAYER*>(project->NewRecord(KT_KIND_PLAYER));
        record->OBJGUID = RefTo(shipTemplate);
        record->MAXSPEED = 3;
        for (int32_t i = 0; i < KT_PLAYER::SPEED_LEVELS; ++i) record->SPDNOR[i] = 200;
        record->SPDRATIO.fill(100);
        for (int32_t i = 0; i < 10; ++i) record->BUTTON[static_cast<size_t>(i)] = i + 1;
        record->BUTTON[13] = 15;
        record->BUTTON[14] = 16;
        project->Players = {RefTo(record)};
        project->PARAM = {2, 3, 1};
    }

    // The mask bit of button function `button` as the record binds it.
    static constexpr uint32_t Button(int32_t button) {
        return button < 10 ? 1u << button : (button == 13 ? 0x100000u : (button == 14 ? 0x200000u : 0u));
    }

    // Option slot i of the record: the option template, the given type and placement 0.
    KT_PLAYER_OPTION& Option(int32_t i, int32_t type, int32_t x, int32_t y) {
        KT_PLAYER_OPTION& o = record->Options[static_cast<size_t>(i)];
        o.OBJECTGUID0 = RefTo(optionTemplate);
        o.TYPE = type;
        o.Placement[0] = {x, y, 0, 0};
        o.DerivePlacements();
        return o;
    }

    // A player with its ship in a running stage, the ship placed at (x, y).
    HN_PLAYER* Start(float x = 100, float y = 200, int32_t stageDir = KT_STAGE::DIR_VERTICAL) {
        stage->STAGEDIR = stageDir;
        world->AddPlayer(0);
        if (world->Players.Count == 0) return nullptr;
        world->StartStage(stage, 0);
        world->Mode = MODE_GAME;
        world->SubState = 1;
        player = world->Players[0];
        if (player->Ship != nullptr) {
            player->Ship->Local.x = player->Ship->World.x = x;
            player->Ship->Local.y = player->Ship->World.y = y;
        }
        return player;
    }

    // One player step with `mask` held (no world step).
    void Step(uint32_t mask = 0) {
        player->TakeInput(mask);
        player->Update();
    }
};

}  // namespace tess::test
