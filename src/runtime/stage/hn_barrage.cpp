#include "runtime/stage/hn_barrage.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "project/kt_danmak.h"
#include "project/kt_project.h"
#include "project/kt_range.h"
#include "runtime/object/hn_object.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr double kIntLimit = 2147483648.0;  // 2^31

// A range value truncated to an integer, held to [low, high]; NaN gives `low` (pattern values come from
// the project file and are never trusted to fit).
int32_t TruncClamped(float v, int32_t low, int32_t high) {
    if (std::isnan(v)) return low;
    const double d = std::trunc(static_cast<double>(v));
    if (d <= static_cast<double>(low)) return low;
    if (d >= static_cast<double>(high)) return high;
    return static_cast<int32_t>(d);
}

// An angle in angle units truncated to an integer. Values beyond 32 bits wrap by whole turns first (the
// same direction); NaN gives 0.
int32_t TruncAngle(float v) {
    double d = static_cast<double>(v);
    if (!std::isfinite(d)) return 0;
    if (d >= kIntLimit || d <= -kIntLimit) d = std::fmod(d, 65536.0);
    return static_cast<int32_t>(d);
}

// j x step for a per-bullet increment, without 32-bit overflow.
float PerBullet(int32_t j, int32_t step) {
    return static_cast<float>(static_cast<int64_t>(j) * step);
}
}  // namespace

void HN_BARRAGE::Restart() {
    Age = 0;
    Finished = false;
    AimTaken = false;
}

bool HN_BARRAGE::Step() {
    if (Finished) return true;
    // The owner must still be the live character the emitter was made for; otherwise the emitter ends
    // and lets go of itself (the world's step then deletes it).
    HN_OBJECT* owner = World != nullptr ? World->FindBySerial(OwnerSerial) : nullptr;
    if (Pattern == nullptr || owner == nullptr || owner != Owner) {
        Finished = true;
        Released = true;
        return true;
    }
    const KT_DANMAK& p = *Pattern;

    const float a = static_cast<float>(owner->World.angle) * kTwoPiF / 65536.0f;
    const float s = static_cast<float>(owner->World.scale) / 65536.0f;
    const float cosA = std::cos(a), sinA = std::sin(a);
    const float ox = owner->World.x, oy = owner->World.y;
    // A life of 0 or below has a single step; its time is taken as 0.
    const float t = p.LIFEFRAME > 0 ? static_cast<float>(Age) / static_cast<float>(p.LIFEFRAME) : 0.0f;

    bool onScreen = FireOffScreen;
    if (!onScreen) {
        const float px = OffsetX * cosA * s - OffsetY * sinA * s + ox - World->ScrollOffsetX;
        const float py = OffsetX * sinA * s + OffsetY * cosA * s + oy - World->ScrollOffsetY;
        const HN_RECT& r = World->PlayRect;
        onScreen = static_cast<float>(r.x) <= px && px <= static_cast<float>(r.w) &&
                   static_cast<float>(static_cast<int64_t>(r.y) - ABOVE_FIELD_ALLOWANCE) <= py &&
                   py <= static_cast<float>(r.h);
    }
    if (onScreen) {
        if (Countdown > std::numeric_limits<int32_t>::min()) --Countdown;
        if (Countdown <= 0) {
            LastVolley = Volley(*owner, t, cosA, sinA, s);
            if (LastVolley > 0) World->PlaySe(FireSound);
            // An interval of 0 or below fires every step; held at 0 so the countdown never underflows.
            Countdown = TruncClamped(KT_RANGE::Evaluate(p.INTERVAL, World->Project->Random[0], t), 0,
                                     std::numeric_limits<int32_t>::max());
        }
    }
    if (Age < std::numeric_limits<int32_t>::max()) ++Age;
    if (Age >= p.LIFEFRAME) Finished = true;
    return Finished;
}

int32_t HN_BARRAGE::Volley(const HN_OBJECT& owner, float t, float cosA, float sinA, float s) {
    const KT_DANMAK& p = *Pattern;
    Mt19937& random = World->Project->Random[0];
    const int32_t n = TruncClamped(KT_RANGE::Evaluate(p.SHOOTNUM, random, t), 0, MAX_VOLLEY);
    const HN_OBJECT* ship = p.TARGETMODE == 0 ? World->FirstShip() : nullptr;
    int32_t made = 0;
    for (int32_t j = 0; j < n; ++j) {
        // A full pool (or no bullet template) ends the volley; the bullets made so far stay.
        HN_OBJECT* b = World->SpawnObject(Bullet, nullptr);
        if (b == nullptr) break;
        const float w = KT_RANGE::Evaluate(p.OFFSETX, random, t) + PerBullet(j, p.ADDPOSX) + OffsetX;
        const float h = KT_RANGE::Evaluate(p.OFFSETY, random, t) + PerBullet(j, p.ADDPOSY) + OffsetY;
        const float bx = w * cosA * s - h * sinA * s + owner.World.x;
        const float by = w * sinA * s + h * cosA * s + owner.World.y;
        const float d = (static_cast<float>(p.TARGETANGLE) + KT_RANGE::Evaluate(p.ANGLE, random, t) +
                         PerBullet(j, p.ADDANGLE)) *
                        kDegreesToUnitsF;
        if (!(p.LOCK && AimTaken)) {
            switch (p.TARGETMODE) {
                case 0:
                    // Without a ship the aim keeps its value (0 for a new emitter: straight down).
                    if (ship != nullptr) {
                        const float aim =
                            -std::atan2(ship->World.x - bx, ship->World.y - by) * kRadiansToUnitsF;
                        if (std::isfinite(aim)) Aim = aim;
                    }
                    break;
                case 1:
                    Aim = static_cast<float>(owner.MoveDirection);
                    break;
                case 2:
                    Aim = 0.0f;
                    break;
                case 3:
                    Aim = static_cast<float>(owner.World.angle);
                    break;
                default:
                    break;
            }
            AimTaken = true;
        }
        const float g = (KT_RANGE::Evaluate(p.SPEED, random, t) + PerBullet(j, p.ADDSPEED)) * 0.01f;
        const float theta = (d + Aim) * kTwoPiF / 65536.0f;
        b->Local.x = bx;
        b->Local.y = by;
        b->Local.vx = -std::sin(theta) * g;
        b->Local.vy = std::cos(theta) * g;
        b->MoveDirection = TruncAngle(d + Aim);
        b->pPlayer = owner.pPlayer;
        b->World = b->Local;
        b->ParamA = ParamA;
        b->ParamB = ParamB;
        ++made;
    }
    return made;
}
