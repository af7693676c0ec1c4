// A barrage emitter: shoots the bullets of one bullet pattern (KT_DANMAK) from a point attached to a
// character, its owner, for the pattern's LIFEFRAME game steps. Every shot parameter of the pattern is a
// range evaluated anew for each volley and bullet (with the project's game generator), so a pattern can
// widen, speed up or turn over its life.
//
// The world owns its emitters (HN_WORLD::Barrages); HN_WORLD::AddBarrage makes one and
// HN_WORLD::RemoveBarrages deletes those of an owner (the owner's release calls it), so an emitter never
// outlives its owner's slot. The emitter also keeps the owner's serial number and checks it every step:
// should the owner ever be gone without its emitters being removed, the emitter finishes and lets go of
// itself instead of touching a freed slot.
//
// Units: angles in 65536ths of a turn (0 down the screen, growing clockwise), the pattern's angles in
// degrees and its speeds in hundredths of a pixel per step; positions in field pixels.
#pragma once

#include <cstdint>

class HN_WORLD;
class HN_OBJECT;
class KT_DANMAK;
class KT_OBJECT;
class KT_MNG;

class HN_BARRAGE {
public:
    // One volley never spawns more bullets than this, whatever the pattern's SHOOTNUM says (the pools
    // refuse spawns long before that anyway; this only bounds the loop).
    static constexpr int32_t MAX_VOLLEY = 65536;
    // How far above the play area (pixels) the emitting point may be and still fire.
    static constexpr int32_t ABOVE_FIELD_ALLOWANCE = 64;

    // Every field zero or none; HN_WORLD::AddBarrage fills in pattern, bullet, owner and world.
    HN_BARRAGE() = default;
    HN_BARRAGE(const HN_BARRAGE&) = delete;
    HN_BARRAGE& operator=(const HN_BARRAGE&) = delete;

    // One game step: on screen (or firing off screen), count down and shoot a volley when the countdown
    // runs out; then age + 1, finished at LIFEFRAME. Returns the finished flag. A finished emitter does
    // nothing (its age stays).
    bool Step();
    // The test run's restart: age 0, finished and aim taken cleared (the countdown is kept).
    void Restart();

    // Set by the script command that made the emitter once it lets go of it; the world's step deletes an
    // emitter that is both finished and released.
    bool Released = false;
    bool Finished = false;
    bool AimTaken = false;           // an aim has been taken at least once (LOCK keeps it)
    bool FireOffScreen = false;      // fire even when the emitting point is outside the play area
    float OffsetX = 0, OffsetY = 0;  // emitting point in the owner's frame (turned and scaled with it)
    int32_t Age = 0;                 // steps lived
    int32_t Countdown = 0;           // steps until the next volley (0: the first step fires)
    int32_t ParamA = 0, ParamB = 0;  // handed to every bullet
    float Aim = 0;                   // angle units
    const KT_DANMAK* Pattern = nullptr;
    const KT_OBJECT* Bullet = nullptr;  // template of every bullet; none: no bullet is made
    KT_MNG* FireSound = nullptr;        // played once per volley that made a bullet (a KT_SOUND, or none)
    HN_WORLD* World = nullptr;
    HN_OBJECT* Owner = nullptr;
    int32_t OwnerSerial = 0;  // the owner's serial number when the emitter was made

    // The emitter's number, unique within the world (HN_WORLD::AddBarrage hands them out): a script that
    // started the emitter finds it again by this number.
    int32_t Id = 0;

    // Bullets made by the most recent volley (0 before the first).
    int32_t LastVolley = 0;

private:
    int32_t Volley(const HN_OBJECT& owner, float t, float cosA, float sinA, float scale);
};
