// The physics body of a character: a Box2D body with one fixture per shape of the character's template,
// kept in agreement with the character every step. Either the character drives its body (the default:
// the body is moved to the character after each update) or the body drives the character (full physics:
// the character takes the body's place, velocity and angle before its script runs).
//
// Units: the physics world works in metres of 32 pixels and in radians. A character velocity of v pixels
// per step is handed to Box2D as v / 32 metres per second and comes back as w * 32 pixels per step (no
// other scaling, so the two worlds run at their own speeds on purpose).
#pragma once

#include <cstdint>
#include <string>

#include "runtime/world/hn_numbers.h"

class b2Body;
class b2Fixture;
class b2World;
class HN_OBJECT;
class HN_WORLD;
class KT_OBJECT;
struct KT_OBJECT_SHAPE;

// Parameter block of the PHYSICS Params command; each flag bit selects one change.
struct HN_BODY_PARAMS {
    static constexpr uint32_t DENSITY = 1u << 0;
    static constexpr uint32_t FRICTION = 1u << 1;
    static constexpr uint32_t RESTITUTION = 1u << 2;
    static constexpr uint32_t GRAVITY_SCALE = 1u << 3;
    static constexpr uint32_t GROUP = 1u << 5;
    static constexpr uint32_t MASK = 1u << 6;
    static constexpr uint32_t CATEGORY = 1u << 7;
    static constexpr uint32_t DRIVES = 1u << 8;

    uint32_t Flags = 0;
    int16_t Group = 0;
    float Density = 0;
    float Friction = 0;
    float Restitution = 0;
    float GravityScale = 0;
    uint16_t Category = 0;
    uint16_t Mask = 0;
    int32_t DrivesCharacter = 0;
};

class HN_BODY {
public:
    static constexpr float PIXELS_PER_METRE = 32.0f;
    static constexpr float UNITS_TO_RADIANS = kUnitsToRadiansF;
    static constexpr float RADIANS_TO_UNITS = kRadiansToUnitsF;
    static constexpr float DEGREES_TO_RADIANS = 0.017453292f;
    static constexpr float START_POSITION = 1000.0f;  // metres: far from the play field until placed

    // Makes the body of `owner` in the world's physics world from the template's settings and shapes.
    // Without a physics world (or when Box2D gives no body) the result has no body and does nothing.
    // Shapes that cannot be built safely (unknown TYPE, sizes of 0 or less, coordinates beyond 2^20
    // pixels, polygons that are not strictly convex or have fewer than 3 or more than 8 points, shapes
    // that would leave a rotating dynamic body without a positive rotational inertia) get no fixture;
    // each is written to the debug output. Polygons wound the other way round are taken reversed.
    // Material values that are not finite (and negative density or friction) take the record defaults.
    static HN_BODY* Create(HN_WORLD* world, const KT_OBJECT* tmpl, HN_OBJECT* owner);
    // Destroys the Box2D body (when its physics world still exists).
    ~HN_BODY();
    HN_BODY(const HN_BODY&) = delete;
    HN_BODY& operator=(const HN_BODY&) = delete;

    // Before the character's script: the first call places a driving body at the character; later calls
    // copy the body's position, velocity and angle into the character's local transform.
    void Sync();
    // After the update of a character that drives its body: the body takes the character's world
    // position, angle and velocity.
    void SyncFromCharacter();
    // Background scrolling of a body that drives its character: moves the body by (dx, dy) pixels.
    void Shift(float dx, float dy);
    // PHYSICS Params: material, gravity scale, filter and mode changes selected by the flag bits. A
    // density change gives the body the mass of its new densities at once.
    void SetParams(const HN_BODY_PARAMS& params);

    // For the PHYSICS commands. Forces, impulses and torques act only on dynamic bodies and wake them;
    // the point is in pixels from the body's position, force and impulse in Box2D units.
    void ApplyForce(float pointX, float pointY, float fx, float fy);
    void ApplyLinearImpulse(float pointX, float pointY, float ix, float iy);
    void ApplyTorque(float torque);
    // Velocity in pixels per step (as Box2D sets it: nothing for a static body).
    void SetVelocity(float vx, float vy);

    bool DrivesCharacter() const { return drives_; }
    bool PlacementPending() const { return pending_; }
    bool HasBody() const { return body_ != nullptr; }
    b2Body* Body() const { return body_; }
    b2Fixture* LastFixture() const { return lastFixture_; }
    int32_t FixtureCount() const { return fixtures_; }

    // True when `shape` can become a fixture; otherwise `why` (when given) tells the reason.
    static bool ShapeIsUsable(const KT_OBJECT_SHAPE& shape, std::string* why = nullptr);

private:
    HN_BODY() = default;
    bool Alive() const;

    HN_WORLD* world_ = nullptr;
    const KT_OBJECT* template_ = nullptr;
    HN_OBJECT* owner_ = nullptr;
    b2Body* body_ = nullptr;
    b2Fixture* lastFixture_ = nullptr;
    bool pending_ = false;
    bool drives_ = false;
    b2World* b2World_ = nullptr;  // the Box2D world the body lives in
    int32_t fixtures_ = 0;
};

// Physics world gravity in pixels per second squared (the PHYSICS Gravity command); nothing without one.
void HnSetPhysicsGravity(HN_WORLD& world, float gx, float gy);
