// The weapons of a player record: five kinds (main, sub, bomb, option weapon, counter), each weapon with
// levels 0..MAXPOWER and a list of bullet definitions, each belonging to one level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "project/kt_ref.h"

class KT_NODE;

struct KT_PLAYER_BULLET {
    static constexpr int32_t MAX_LEVEL = 7;
    static constexpr int32_t MAX_GAUGESEL = 3;

    KT_REF OBJGUID;      // the shot's character template
    KT_REF SNDGUID;      // sound played per shot
    int32_t LEVEL = 0;   // weapon level 0..7
    int32_t REPEAT = 0;  // next shot REPEAT + 2 steps later while held; -1 no repeated fire
    int32_t DELAY = 0;   // first shot: in the step of the press for 0 or 1, else DELAY steps later
    int32_t PTNNO = 0;
    int32_t OFFSETX = 0, OFFSETY = 0;  // pixels from the firer
    int32_t SPEEDX = 0, SPEEDY = 0;    // hundredths of a pixel per step
    int32_t WINDER = 0;                // follow bits: 1 x, 2 y
    int32_t POWER = 0;
    int32_t SWING = 0;               // 0 none, 1 one way, 2 there and back, 3 and 4 repeating
    int32_t SWINGS = 0, SWINGE = 0;  // degrees
    int32_t SWINGTIME = 0;
    int32_t SHOTMAX = 0, SHOTMIN = 0;
    int32_t GAUGE = 0;
    int32_t GAUGESEL = 0;  // gauge 1..3 whose value must reach GAUGE; 0 none
    // Derived when read: the offset and speed turned for a horizontal stage.
    int32_t TurnedOffsetX = 0, TurnedOffsetY = 0;
    int32_t TurnedSpeedX = 0, TurnedSpeedY = 0;

    // The twenty keys (missing 0), then the derived pairs. GAUGESEL outside 0..3 reads 0.
    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
    // (-OFFSETY, OFFSETX) and (-SPEEDY, SPEEDX), in 64-bit so that INT32_MIN cannot overflow (it gives
    // INT32_MAX).
    void UpdateTurned();
};

struct KT_PLAYER_WEAPON {
    static constexpr int32_t KIND_MAIN = 0;
    static constexpr int32_t KIND_SUB = 1;
    static constexpr int32_t KIND_BOMB = 2;
    static constexpr int32_t KIND_OPTION = 3;
    static constexpr int32_t KIND_COUNTER = 4;
    static constexpr int32_t KIND_COUNT = 5;

    std::string NAME;
    int32_t MAXPOWER = 0;  // highest level, 0..7
    int32_t KIND = 0;      // 0..4
    int32_t SUBTYPE = 0;   // sub weapon: 0 normal, 1 charged (fires on release), 2 charged (on press)
    int32_t OPTIONID = 0;  // stored only
    bool SKIP = false;     // unavailable at level 0
    std::vector<KT_PLAYER_BULLET> Bullets;

    // Bullets replaced; NAME, MAXPOWER (kept within 0..7), KIND, SUBTYPE, OPTIONID, SKIP; BULLETNUM bullets
    // from BULLET:n. A bullet whose LEVEL is outside 0..7 is dropped (no level can fire it).
    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
    // True when KIND names one of the five kinds; the player record drops other weapons.
    bool HasValidKind() const { return KIND >= 0 && KIND < KIND_COUNT; }
};
