// The bullet-pattern record (kind 8): how a barrage emitter shoots volleys over its life. Each shot
// parameter is a KT_RANGE evaluated anew for every volley.
#pragma once

#include <cstdint>

#include "project/kt_mng.h"
#include "project/kt_range.h"

class KT_DANMAK : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_DANMAK;

    // The values of a new pattern: SPEED 200..200, ANGLE -10..10, INTERVAL 10, SHOOTNUM 1, LIFEFRAME 60,
    // every range MODE 0 (a random value between MIN and MAX).
    KT_DANMAK();

    // The base keys, then every own key; a missing key reads 0 (a missing range child 0, 0, 0), so a
    // stored pattern without keys differs from a new one.
    void Read(KT_NODE& node) override;
    // The base keys, the integers and LOCK (traced), then each range into a child of its name.
    void Write(KT_NODE& node) override;

    KT_RANGE OFFSETX;                  // shot x relative to the emitter, pixels
    KT_RANGE OFFSETY;                  // shot y, pixels
    KT_RANGE SPEED{0, 200, 200};       // hundredths of a pixel per game step
    KT_RANGE ANGLE{0, -10, 10};        // degrees
    KT_RANGE INTERVAL{0, 10, 10};      // game steps until the next volley
    KT_RANGE SHOOTNUM{0, 1, 1};        // bullets per volley
    int32_t ADDPOSX = 0, ADDPOSY = 0;  // added per bullet of a volley
    int32_t ADDANGLE = 0;              // degrees, added per bullet
    int32_t ADDSPEED = 0;              // added per bullet
    int32_t TARGETMODE = 0;            // 0 player, 1 movement direction, 2 fixed, 3 emitter's angle
    int32_t TARGETANGLE = 0;           // degrees, added to every shot
    int32_t LIFEFRAME = 60;            // life of the emitter in game steps
    bool LOCK = false;                 // keep the aim of the first bullet
};
