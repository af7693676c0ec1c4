// One game step of a player, in this order: body sync, wait timers, hold counters, animation, weapon
// switching, speed level, movement, clamp, direction pattern, firing, gauges, graze, trails, options,
// option weapon, sweeps. Without player control (MAIN_FLAG bit 10) the ship is left to its script and
// the step goes on at the trails.
#include <algorithm>
#include <cstring>

#include "project/kt_object.h"
#include "project/kt_player.h"
#include "project/kt_stage.h"
#include "runtime/object/hn_object.h"
#include "runtime/player/hn_player.h"
#include "runtime/world/hn_world.h"

namespace {

void StepHoldCounter(int32_t& counter, int32_t setting, bool held) {
    if (setting < 1)
        counter = -1;
    else if (held)
        counter = std::max(counter - 1, 0);
    else
        counter = setting;
}
}  // namespace

void HN_PLAYER::Update() {
    // 1. The ship.
    HN_OBJECT* ship = Ship;
    if (ship == nullptr) return;
    // 2. The body's state is taken into the ship before the ship is moved.
    if (ship->pBody != nullptr) HnBodyPreSync(*ship);
    // 3. Wait timers.
    if (MainWait > 0) --MainWait;
    if (SubWait > 0) --SubWait;
    if (OptionWait > 0) --OptionWait;
    if (IdleSteps < INT32_MAX) ++IdleSteps;
    // 4. Hold counters.
    StepHoldCounters();
    // 5. Idle pattern.
    const bool animate = !ship->Has(MF_NO_PLAYER_ANIM) && Record != nullptr;
    if (animate) ship->PatternRequest = Record->PATTERN[0];
    // 6. Control.
    const bool control = ship->Has(MF_CONTROL_PLAYER) && Record != nullptr;
    uint32_t directions = 0;
    if (!control) {
        MoveDir = 0;
    } else {
        // 7. Weapon switch.
        SwitchWeapons();
        // 8. Speed level.
        ship->Local.vx = ship->Local.vy = 0;
        MoveStep = {0, 0};
        ChangeSpeedLevel();
        // 9-10. Move and clamp.
        directions = (Hold >> 12) & 15u;
        Move(directions);
        ClampShip();
        // 11. The pattern follows the stage's direction even when the ship is not turned.
        if (animate) {
            const int32_t dir = World->Stage != nullptr ? World->Stage->STAGEDIR : StageDir;
            const auto& slots =
                dir == KT_STAGE::DIR_HORIZONTAL ? hn_player_dir::kSlotHorizontal : hn_player_dir::kSlot;
            ship->PatternRequest = Record->PATTERN[static_cast<size_t>(slots[directions])];
        }
        // 12-14. Fire, gauges, graze.
        Fire();
        StepGauges();
        StepGraze();
    }
    // 15. The ship may have been released by a firing (a shot cannot free its firer, but stay safe).
    ship = Ship;
    if (ship == nullptr) return;
    PushTrails(directions != 0);
    // 16. Options.
    const bool hasControl = ship->Has(MF_CONTROL_PLAYER);
    for (int32_t i = 0; i < OptionSlotCount(); ++i) UpdateOptions(i, hasControl);
    // 17. Option weapon.
    if (hasControl && OptionWait <= 0 && Ship != nullptr)
        FireWeapon(KT_PLAYER_WEAPON::KIND_OPTION, Ship, false, NewlyPressed(kBtnOptionWeapon),
                   Held(kBtnOptionWeapon));
    // 18. Sweeps.
    AdvanceSweeps();
}

void HN_PLAYER::StepHoldCounters() {
    if (Record == nullptr) return;
    StepHoldCounter(MainHoldCount, Record->BTNPRESS, Held(kBtnMain));
    StepHoldCounter(SlowHoldCount, Record->BTNSLOW, Held(kBtnSlow));
    StepHoldCounter(FastHoldCount, Record->BTNBURST, Held(kBtnFast));
}

void HN_PLAYER::SwitchWeapons() {
    const int32_t supAll = Record->SUPALL;
    auto next = [this](int32_t row) { NextWeapon(row, Weapons[static_cast<size_t>(row)].Current + 1, true); };
    if (NewlyPressed(kBtnNextMain)) {
        next(KT_PLAYER_WEAPON::KIND_MAIN);
        MainWait = supAll;
    }
    if (NewlyPressed(kBtnNextSub)) {
        next(KT_PLAYER_WEAPON::KIND_SUB);
        SubWait = supAll;
    }
    if (NewlyPressed(kBtnNextOption)) {
        next(KT_PLAYER_WEAPON::KIND_OPTION);
        OptionWait = supAll;
    }
    if (NewlyPressed(kBtnNextBomb)) next(KT_PLAYER_WEAPON::KIND_BOMB);
    if (NewlyPressed(kBtnPowerUp)) UsePowerUp();
}

void HN_PLAYER::ChangeSpeedLevel() {
    const int32_t maxSpeed = MaxSpeedLevel();
    // A level written from outside (a script) is brought into the record's levels when a button changes it.
    if (NewlyPressed(kBtnSpeedUp)) {
        const int32_t level = std::clamp(SpeedLevel, 0, maxSpeed);
        if (Record->SPEEDLOOP)
            SpeedLevel = (level + 1) % (maxSpeed + 1);
        else
            SpeedLevel = std::min(level + 1, maxSpeed);
    }
    if (NewlyPressed(kBtnSpeedDown)) {
        const int32_t level = std::clamp(SpeedLevel, 0, maxSpeed);
        if (Record->SPEEDLOOP)
            SpeedLevel = (level + maxSpeed) % (maxSpeed + 1);
        else
            SpeedLevel = std::max(level - 1, 0);
    }
}

void HN_PLAYER::Move(uint32_t d) {
    HN_OBJECT& ship = *Ship;
    const auto level = static_cast<size_t>(std::clamp(SpeedLevel, 0, KT_PLAYER::SPEED_LEVELS - 1));
    int32_t base = Record->SPDNOR[level];
    const bool fast = FastHoldCount <= 0 && Held(kBtnFast);
    const bool slow = SlowHoldCount <= 0 && Held(kBtnSlow);
    if (fast)
        base = Record->SPDMAX[level];
    else if (slow)
        base = Record->SPDMIN[level];
    const int32_t ratio = Record->SPDRATIO[static_cast<size_t>(hn_player_dir::kSlot[d])];
    // Percent x hundredths of a pixel, in 64 bits so that no stored pair can overflow.
    const float s = static_cast<float>(static_cast<int64_t>(ratio) * base) * 0.0001f;
    float dx = 0, dy = 0;
    if ((d & 1u) != 0) dy = -s;
    if ((d & 2u) != 0) dy = s;
    if ((d & 4u) != 0) dx = -s;
    if ((d & 8u) != 0) dx = s;
    PrevPos = {ship.Local.x, ship.Local.y};
    ship.Local.x += dx;
    ship.Local.y += dy;
    MoveStep = {dx, dy};
    if (d != 0) MoveDir = hn_player_dir::kAngle[d];
}

void HN_PLAYER::ClampShip() {
    HN_OBJECT& ship = *Ship;
    const HN_RECT& f = World->FieldRect;
    const float top = static_cast<float>(f.y) + SHIP_MARGIN;
    const float bottom = static_cast<float>(static_cast<int64_t>(f.y) + f.h) - SHIP_MARGIN;
    const float left = static_cast<float>(f.x) + SHIP_MARGIN;
    const float right = static_cast<float>(static_cast<int64_t>(f.x) + f.w) - SHIP_MARGIN;
    if (ship.Local.y < top) ship.Local.y = top;
    if (ship.Local.y > bottom) ship.Local.y = bottom;
    if (ship.Local.x < left) ship.Local.x = left;
    if (ship.Local.x > right) ship.Local.x = right;
}

void HN_PLAYER::Fire() {
    // 12.1 Main weapon (stops once the main button was held BTNPRESS steps).
    if (MainWait <= 0 && MainHoldCount != 0 && Ship != nullptr) {
        if (FireWeapon(KT_PLAYER_WEAPON::KIND_MAIN, Ship, true, NewlyPressed(kBtnMain), Held(kBtnMain)) != 0)
            IdleSteps = 0;
    }
    // 12.2 Sub weapon: on the main button once it was held long enough, else on its own button.
    const HN_PLAYER_WEAPON& sub = Weapons[KT_PLAYER_WEAPON::KIND_SUB];
    if (SubWait <= 0 && sub.Weapon != nullptr && Ship != nullptr) {
        if (sub.Weapon->SUBTYPE == 0) {
            const int32_t button = MainHoldCount == 0 ? kBtnMain : kBtnSub;
            if (FireWeapon(KT_PLAYER_WEAPON::KIND_SUB, Ship, true, NewlyPressed(button), Held(button)) != 0) {
                MainWait = Record->SUPMAIN;
                IdleSteps = 0;
                for (int32_t g = 0; g < GAUGES; ++g)
                    if (Record->Gauges[static_cast<size_t>(g)].ENABLED)
                        AddXp(g, Record->Gauges[static_cast<size_t>(g)].INCREMENT[1]);
            }
        } else if (sub.Weapon->SUBTYPE == 1 || sub.Weapon->SUBTYPE == 2) {
            FireChargedSub();
        }
    }
    // 12.3 Bomb: not while the last bomb's shot still lives.
    if (Bombs > 0 && Ship != nullptr && World->FindBySerial(BombSerial) == nullptr) {
        BombSerial =
            FireWeapon(KT_PLAYER_WEAPON::KIND_BOMB, Ship, false, NewlyPressed(kBtnBomb), Held(kBtnBomb));
        if (BombSerial != 0) {
            if (Ship != nullptr) Ship->Invincible = Record->BOMBMUTEK;
            --Bombs;
        }
    }
    // 12.4 Counter: fires when the ship starts grazing.
    if (Ship != nullptr && FireWeapon(KT_PLAYER_WEAPON::KIND_COUNTER, Ship, false,
                                      Graze != 0 && PrevGraze == 0, Graze != 0) != 0)
        IdleSteps = 0;
}

void HN_PLAYER::StepGauges() {
    for (int32_t g = 0; g < GAUGES; ++g) {
        const KT_PLAYER_GAUGE& gauge = Record->Gauges[static_cast<size_t>(g)];
        if (!gauge.ENABLED) continue;
        if (!(gauge.SUPPRESSDEC && HitTimer > 0)) AddXp(g, gauge.INCREMENT[0]);
        AddXp(g, Held(kBtnMain) ? gauge.INCREMENT[6] : gauge.INCREMENT[7]);
        AddXp(g, Held(kBtnSub) ? gauge.INCREMENT[8] : gauge.INCREMENT[9]);
    }
}

void HN_PLAYER::StepGraze() {
    if (HitTimer > 0) --HitTimer;
    PrevGraze = Graze;
    if (Graze > 0) {
        for (int32_t g = 0; g < GAUGES; ++g) {
            const KT_PLAYER_GAUGE& gauge = Record->Gauges[static_cast<size_t>(g)];
            if (gauge.ENABLED && (GrazeGauges & (1u << g)) != 0) AddXp(g, gauge.INCREMENT[2]);
        }
    }
    GrazeGauges = 0;
    Graze = 0;
}

void HN_PLAYER::PushTrails(bool moved) {
    const HN_TRAIL_POINT here{Ship->Local.x, Ship->Local.y};
    std::memmove(&TrailAll[1], &TrailAll[0], sizeof(HN_TRAIL_POINT) * (TRAIL - 1));
    TrailAll[0] = here;
    if (moved || !(here == TrailMoved[0])) {
        std::memmove(&TrailMoved[1], &TrailMoved[0], sizeof(HN_TRAIL_POINT) * (TRAIL - 1));
        TrailMoved[0] = here;
    }
}
