// A character at run time: every enemy, bullet, ship, option, item and outside-of-game character. It
// lives in a fixed slot of one of the world's two pools (hn_pool.h) and is made from a KT_OBJECT template
// (HN_WORLD::SpawnObject). Relations to other characters (parent, children made by commands, homing
// target) are kept as serial numbers, so a released character is simply not found again.
//
// Units: positions in float pixels, velocities in pixels per step, angles in 65536ths of a turn (0 down,
// growing clockwise), scales 16.16, colours as float multipliers.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/kt_array.h"
#include "runtime/object/hn_anim.h"
#include "runtime/object/hn_hitbox.h"
#include "runtime/object/hn_transform.h"
#include "runtime/object/kt_llist.h"
#include "runtime/script/hn_script.h"

class HN_WORLD;
class HN_PLAYER;
class HN_JOINT;
class HN_BODY;
class HN_OBJECT_EFF;
struct HN_VIDEO;
class KT_OBJECT;
class KT_SCRIPT;
struct HN_SLOT;

// MAIN_FLAG bits (the template's ATTRIB, changed at run time).
enum HN_MAIN_FLAG : uint32_t {
    MF_CAN_ATTACK = 1u << 0,
    MF_CAN_DEFEND = 1u << 1,
    MF_SYNC_BACKGROUND = 1u << 2,
    MF_TURN_TO_MOVEMENT = 1u << 3,
    MF_ENABLE_JOINTS = 1u << 4,
    MF_OUTSIDE_OF_GAME = 1u << 5,
    MF_TIME_STOP = 1u << 6,
    MF_NO_SELF_DESTRUCT = 1u << 7,
    MF_NO_RENDER = 1u << 8,
    MF_GOD_MODE = 1u << 9,
    MF_CONTROL_PLAYER = 1u << 10,
    MF_NO_PARENT_ANGLE = 1u << 11,
    MF_DRAW_SHADOW = 1u << 12,
    MF_REACT_TO_FLASH = 1u << 13,
    MF_LIFE_GAUGE = 1u << 14,
    MF_OPTIMIZE_RENDER = 1u << 15,
    MF_NO_PLAYER_ANIM = 1u << 16,
    MF_NO_PARENT_COORD = 1u << 17,
    MF_NO_PARENT_COLOR = 1u << 18,
    MF_SPAWN_QUICKLY = 1u << 19,
    MF_NO_HOMING = 1u << 20,
    MF_IMPORTANT = 1u << 21,
    MF_NO_PARENT_PRIORITY = 1u << 22,
};

// State word bits (run-time only).
enum HN_STATE_BIT : uint32_t {
    ST_ANIM_CHANGED = 1u << 0,
    ST_DESTROYED = 1u << 1,
    ST_BODY_NO_PRESYNC = 1u << 2,
    // A player's option: it follows the ship's trail anywhere, so it is never destroyed off screen.
    ST_PLAYER_OPTION = 1u << 3,
    ST_ATTACK_ALLOWED = 1u << 22,
    ST_DEFENCE_ALLOWED = 1u << 23,
    ST_PLAYER_SHIP = 1u << 24,
    ST_ON_SCREEN = 1u << 25,
    ST_WAS_ON_SCREEN = 1u << 26,
    ST_EFFECT_ENABLED = 1u << 27,
    ST_INACTIVE = 1u << 28,
    ST_FOLLOWS = 1u << 29,
    ST_FORMATION = 1u << 30,
    ST_WALL_HIT = 1u << 31,
};

// Relation bits.
inline constexpr uint32_t REL_CHILD = 1u << 0;  // synchronised to its parent
inline constexpr uint32_t REL_JOINT = 1u << 1;  // entity on a joint of its parent

// Relation numbers of FindRelated.
enum HN_RELATION : int32_t {
    RELATED_SHIP = 0,
    RELATED_PARENT = 1,
    RELATED_CHILD = 2,
    RELATED_HOMING_AERIAL = 3,
    RELATED_HOMING_GROUND = 4,
    RELATED_HOMING_ANY = 5,
};

struct HN_SIGNAL {
    uint8_t Received = 0;
    int32_t Value = 0;
};

class HN_OBJECT {
public:
    static constexpr int32_t CHILD_SLOTS = 16;
    static constexpr int32_t SIGNALS = 16;
    static constexpr int32_t LOCALS = 64;
    static constexpr int32_t OFFSCREEN_LIMIT = 60;  // steps a character may spend never having been seen

    // The reset state of a freshly taken slot: every field 0 or empty, then display priority 3, homing
    // target -1, local scale 65536, local colour and second colour (1, 1, 1, 1). `script` is the fresh
    // runner in the slot's cold part (hn_pool.h); it lives as long as the character.
    explicit HN_OBJECT(HN_SCRIPT& script);
    // A character outside the pools (a draw-list test's): it owns a runner of its own.
    HN_OBJECT();
    ~HN_OBJECT();
    HN_OBJECT(const HN_OBJECT&) = delete;
    HN_OBJECT& operator=(const HN_OBJECT&) = delete;

    // One step of the character (see hn_object_update.cpp for the order). True while it lives on; false
    // when it stopped in this step (destroyed or left the game): the world then places it in no draw list.
    bool Update();
    // Combines the local transform with parent p's world transform (nothing when p is null).
    void SyncToParent(const HN_OBJECT* p);
    // 0 the first player's ship, 1 the parent, 2 the character in child slot `index`, 3-5 a homing target
    // (aerial, ground, either); anything else none.
    HN_OBJECT* FindRelated(int32_t relation, int32_t index);
    // Frees what the character owns and releases its children (called by HN_WORLD::FreeBatch, which takes
    // the whole batch off the players' lists and deletes its emitters afterwards).
    void Release();

    bool Has(uint32_t mainFlag) const { return (MainFlag & mainFlag) != 0; }
    bool HasState(uint32_t bit) const { return (State & bit) != 0; }

    // The fields come in two groups. First what a step reads or writes for every character (the update,
    // the layer lists, the collision and draw passes), kept together so the step touches few cache lines
    // per character; then what only some characters or commands use.
    int32_t EntryKind = 0;  // always 0: tells a character from a stage layer in a draw list
    float Z = 0;
    int32_t Serial = 0;
    bool KillMark = false;
    int32_t DisplayPriority = 3;  // the stage layer KIND the character is placed in
    uint32_t MainFlag = 0;
    uint32_t State = 0;
    uint32_t Relation = 0;
    int32_t JointIndex = 0;
    int32_t ChildPriority = 0;
    int32_t HomingTarget = -1;  // serial, -1 none
    int32_t ParentSerial = 0;   // 0 none
    int32_t MoveDirection = 0;
    int32_t TravelDirection = 0;
    HN_TRANSFORM Local;
    HN_TRANSFORM World;
    HN_TRANSFORM Previous;
    HN_TRANSFORM MovedFrom;
    float ShadowX = 0, ShadowY = 0;
    float Age = 0;  // seconds
    float ShadowZ = 0;
    int32_t ZOffset = 0;
    int32_t Life = 0, MaxLife = 0, Attack = 0, Defence = 0;
    int32_t Invincible = 0;
    int32_t Score = 0;
    int32_t TexFilter = 0, Blend = 0, TexAddress = 0;
    int32_t SpriteIndex = 0;
    int32_t PatternRequest = 0;
    int32_t OffScreenCount = 0;
    int32_t BarrageCount = 0;
    HN_ANIM Anim;
    int32_t CurrentPattern = 0;
    int32_t AttackMask = 0, DefenceCategory = 0;
    const KT_OBJECT* DestroyObject = nullptr;
    int32_t ParamA = 0, ParamB = 0;
    int32_t FormationIndex = 0;  // the member index in its formation's group (state bit 30)
    HN_WORLD* pWorld = nullptr;
    const KT_OBJECT* pTemplate = nullptr;
    const KT_OBJECT* pItem = nullptr;
    // The script the runner runs (none: no script).
    const KT_SCRIPT* pScriptRecord = nullptr;
    // The script runner, kept in the slot's cold part (set up by HN_WORLD::SpawnObject, stopped by
    // Release).
    HN_SCRIPT& Script;
    HN_JOINT* pJoints = nullptr;  // owned (the joint subsystem frees it through its release seam)
    HN_PLAYER* pPlayer = nullptr;
    HN_OBJECT* pFollow = nullptr;
    uint32_t FollowBits = 0;
    HN_BODY* pBody = nullptr;          // owned (the physics subsystem frees it through its release seam)
    std::unique_ptr<HN_VIDEO> pVideo;  // made at spawn when the template has a video
    HN_SLOT* pSlot = nullptr;          // the pool slot this character lives in

    // The velocity MoveDirection was last computed from (the direction is recomputed only when it changes).
    float DirVx = 0, DirVy = 0;

    // The travel step (bits of its x and y) TravelStepDirection was last computed from; not game state,
    // the direction is recomputed whenever the step differs.
    uint32_t TravelStepX = 0, TravelStepY = 0;
    int32_t TravelStepDirection = 0;
    bool TravelStepKnown = false;

    // Stop-at-end request of the script runner's X.Y. movement.
    bool MoveStopRequest = false;
    bool MoveRunning = false;

    KT_LLIST Children;  // rebuilt every step by the world
    // Draw effects: the plain mesh first, then one per enabled stored effect (made at spawn).
    std::vector<std::unique_ptr<HN_OBJECT_EFF>> Effects;
    HN_HITBOX AttackArea, DefenceArea;

    // ---- Used by some characters only ----
    HN_HITBOX GrazeArea;  // a ship's
    std::array<int32_t, CHILD_SLOTS> ChildSlots{};
    std::array<HN_SIGNAL, SIGNALS> Signals{};
    std::array<int32_t, LOCALS> Locals{};

private:
    explicit HN_OBJECT(std::unique_ptr<HN_SCRIPT> own);

    std::unique_ptr<HN_SCRIPT> ownScript_;  // only outside the pools
};

// ---- Call sites filled by later subsystems (hn_object_parts.cpp holds what is there today) ----
// Runs the character's script for one step; true when the script ended the character's update.
bool HnRunScript(HN_OBJECT& object);
// Starts (or, with keepPosition, resumes) task `task` of the character's script: 9 attack hit, 10 hit,
// 11 destroyed or collected, 14 touched the background. Nothing without a script.
void HnStartScriptTask(HN_OBJECT& object, int32_t task, bool keepPosition = false);
// Draw effects: updates effect i; true when it is enabled afterwards.
bool HnUpdateEffect(HN_OBJECT& object, int32_t index);
// Joint chain: one step towards (tx, ty).
void HnUpdateJoints(HN_OBJECT& object, float tx, float ty);
// Joint position and angle of joint `index` of `parent`; false when there is none.
bool HnJointPlace(const HN_OBJECT& parent, int32_t index, float& x, float& y, int32_t& angle);
// Physics: body to character before the script, and character to body after the update.
void HnBodyPreSync(HN_OBJECT& object);
void HnBodyPostSync(HN_OBJECT& object);
bool HnBodyDrives(const HN_OBJECT& object);
// Background scrolling of a character whose body drives it: the body moves by (dx, dy) pixels.
void HnBodyShift(HN_OBJECT& object, float dx, float dy);
// Frees the owned parts a later subsystem made (effects, joints, body, video, command work blocks).
void HnReleaseOwnedParts(HN_OBJECT& object);
// At spawn: draw effects, joint chain with its entities, physics body and video state from the template.
void HnCreateSpawnParts(HN_OBJECT& object);
