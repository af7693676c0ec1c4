// The joint chain of a character (template MAIN_FLAG bit 4 with joints): a sequence of joints placed
// every step by one of five control modes and drawn as patterns of the character's sprite, solid or
// skinned. A joint may carry a character of its own (its entity), spawned with the chain as a child of
// the chain's owner and placed on the joint by the entity's own update.
//
// Units: angles in angle units (65536 a turn, 0 down the screen, growing clockwise) where they are i32,
// radians where they are f32; positions in float pixels. The chain is owned by its character
// (HN_OBJECT::pJoints) and freed with it; the entities are freed as the character's children.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/object/hn_anim.h"
#include "runtime/object/hn_joint_budget.h"

class HN_OBJECT;
class KT_OBJECT;
class KT_DEVICE;
struct HN_SPRITE_DRAW;

// The control modes (the template's CONTROL).
enum HN_JOINT_MODE : int32_t {
    JOINT_IK = 0,      // turn towards a target point, a limited step per joint and step
    JOINT_FK = 1,      // hold a pose, with timed transitions and follow-through of the joints before
    JOINT_HOMING = 2,  // every joint on the owner's path some steps ago
    JOINT_DELAY = 3,   // a relaxed chain from the owner to its parent
    JOINT_LINE = 4,    // a straight line from the parent to the owner
};

// One joint.
struct HN_JOINT_NODE {
    // FK transition.
    bool FkActive = false;
    int32_t FkFrames = 0, FkCounter = 0;
    float AngleA = 0;     // radians: the IK lower limit, the FK start angle
    float AngleB = 0;     // radians: the IK upper limit, the FK target angle
    float StepLimit = 0;  // radians: the IK turn per step
    float DistanceA = 0;  // the IK and drawing segment length, the FK start distance
    float DistanceB = 0;  // the FK target distance
    HN_ANIM Anim;
    int32_t PatternRequest = 0, CurrentPattern = 0;
    int32_t TraceSpan = 0;  // homing: steps behind the joint before (kept within 0..MAX_SPAN)
    const KT_OBJECT* EntityTemplate = nullptr;
    int32_t EntitySerial = 0;  // 0 none
    int32_t AbsoluteAngle = 0, RelativeAngle = 0;
    float Distance = 0;
    float OwnerAngle = 0;  // joint 0 only: the owner's angle at the previous FK update, radians
    float FkAngleLag = 0, FkDistanceLag = 0, FkFollow = 0, FkDamping = 0;
    float X = 0, Y = 0;              // world position (where an entity is placed)
    float OffsetX = 0, OffsetY = 0;  // relative to joint 0 (modes 0, 1) or the world position (2-4)
};

class HN_JOINT {
public:
    // A chain longer than this is cut (one draw handles this many joints).
    static constexpr int32_t MAX_JOINTS = 256;
    // A homing span above this counts as this (the trail history stays a bounded size).
    static constexpr int32_t MAX_SPAN = 4096;
    // Entities whose templates carry chains again are made at most this deep inside one spawn, so
    // templates that name each other cannot recurse without end.
    static constexpr int32_t MAX_NESTING = 8;

    struct HISTORY_ENTRY {
        float x = 0, y = 0;
        int32_t angle = 0;
    };

    // The chain of `owner` from its template (MAIN_FLAG bit 4 with joints, else null), with its
    // entities spawned and linked as the owner's children. The owner must have its serial number.
    // A homing chain in a world takes its trail history from the world's allowance (HN_JOINT_BUDGET):
    // when the whole trail does not fit it gets the longest that does, down to none, and its joints
    // bunch up at the oldest entry kept (with none, on the character itself).
    static std::unique_ptr<HN_JOINT> Create(HN_OBJECT& owner);

    // One step with the owner's world angle `angle`, world position (px, py) and target (tx, ty), then
    // every joint's animation.
    void Update(int32_t angle, float px, float py, float tx, float ty);
    // The chain after its owner's sprite, with the owner's request `req` (its screen position, depth,
    // scale, colours and the drawing state it just set) and the field scroll offset (fx, fy).
    void Draw(KT_DEVICE& device, const HN_SPRITE_DRAW& req, float fx, float fy) const;

    // Ends every running FK transition, each joint holding the angle and distance it has reached.
    void StopTransitions();
    // The Joint FK command: joint `index` moves to `angle` (radians) and `distance` over `frames` steps,
    // each relative to the joint's pose when `relative*` is set; every joint from `index` on gets the
    // follow factor and damping (damping kept within 0..1). False when there is no such joint.
    bool StartTransition(int32_t index, int32_t frames, float angle, bool relativeAngle, float distance,
                         bool relativeDistance, float follow, float damping);
    // Joint `index`'s position and angle, for its entity; false for a joint the chain lacks.
    bool Place(int32_t index, float& x, float& y, int32_t& angle) const;

    int32_t Count() const { return static_cast<int32_t>(Joints.size()); }
    // History entry n (0 the newest) of homing mode; n within 0..HistoryLength - 1.
    const HISTORY_ENTRY& HistoryAt(int32_t n) const;

    std::vector<HN_JOINT_NODE> Joints;
    int32_t ControlMode = JOINT_IK;
    int32_t DrawType = 0;  // 1 skinned, any other value solid
    int32_t BaseAngle = 0;
    bool Initialised = false;
    // Homing history, a ring: entry n lives at (HistoryHead + n) % HistoryLength.
    std::vector<HISTORY_ENTRY> History;
    int32_t HistoryLength = 0;
    int32_t HistoryHead = 0;
    HN_OBJECT* pOwner = nullptr;
    // The history's share of the world's allowance (none outside a world), given back with the chain.
    HN_JOINT_RESERVATION HistoryReserved;

    // The forward pass: from the base angle and (x, y), each joint's absolute angle, position and offset
    // from joint 0, segment lengths distance A (useDistance false) or distance.
    void ForwardPass(float x, float y, bool useDistance);

private:
    // Makes the history of `wanted` entries, or the longest part of it the allowance grants.
    void MakeHistory(int64_t wanted, HN_JOINT_BUDGET* budget);
    void UpdateIk(float px, float py, float tx, float ty);
    void UpdateFk(int32_t angle, float px, float py);
    void UpdateHoming(int32_t angle, float px, float py);
    void UpdateDelay(int32_t angle, float px, float py);
    void UpdateLine(float px, float py);
    const HN_OBJECT* LivingParent() const;
};

// Seam helpers for the character (hn_object_parts.cpp) and its draw.
// Draws `object`'s chain (MAIN_FLAG bit 4 and a chain) after its sprite.
void HnDrawJointChain(KT_DEVICE& device, HN_OBJECT& object, const HN_SPRITE_DRAW& req, float fx, float fy);
