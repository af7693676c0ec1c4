// One queued spawn of the stage timeline: a single character fired by a placement (it lives until the
// queued spawns of the same step), or a formation fired by a placement or by a script's ATTACK Formation
// cell (it lives until every member is gone after all were spawned, or until the stage ends). The same
// record serves both of the world's queues, HN_WORLD::SpawnQueue and HN_WORLD::FormationQueue, which own
// their entries.
//
// Members are remembered by serial number, never by pointer: a member released in any way is simply not
// found again. The entry never owns the records it names.
#pragma once

#include <cstdint>

#include "data/kt_array.h"

class HN_WORLD;
class HN_OBJECT;
class KT_GROUP;
class KT_OBJECT;
struct KT_STAGE_PLACE;
struct KT_SCRIPT_LOGIC;

class HN_SPAWN {
public:
    // A formation looks at no more members than this; a larger group is cut (and the cut reported once
    // per entry), so neither the member list nor one step's work can grow without bound.
    static constexpr int32_t MAX_MEMBERS = 65536;
    // Parameters of an ATTACK Formation cell read by the formation (beside PARAM000, the group, and
    // PARAM007, the bonus object): the spawn offset from the queuing character, and the members'
    // parameters A (low 16 bits) and B (high 16 bits).
    static constexpr int32_t CELL_OFFSET_X = 3;
    static constexpr int32_t CELL_OFFSET_Y = 4;
    static constexpr int32_t CELL_MEMBER_PARAMS = 12;

    HN_SPAWN() = default;
    HN_SPAWN(const HN_SPAWN&) = delete;
    HN_SPAWN& operator=(const HN_SPAWN&) = delete;

    // The formation's group: the placement's GROUPGUID group, else the source cell's PARAM000 group;
    // null when neither resolves to a group.
    const KT_GROUP* Group() const;
    // Sets every member serial equal to `serial` to 0; true when one was listed.
    bool RemoveMember(int32_t serial);
    // True when `serial` (non-zero) is one of the members.
    bool HasMember(int32_t serial) const;
    // Number of non-zero member serials.
    int32_t RemainingMembers() const;

    // What fired it: a placement (single spawns and placed formations), or a script cell with the
    // character whose script queued it (its serial; 0 none).
    const KT_STAGE_PLACE* pPlace = nullptr;
    const KT_SCRIPT_LOGIC* pCell = nullptr;
    int32_t OriginSerial = 0;
    // The waiting script task's "remembered formation" field, or null. Deleting the entry clears it while
    // the origin character still lives and the field still names this entry (HnDeleteSpawn).
    HN_SPAWN** pOwner = nullptr;

    int32_t NextMember = 0;          // index of the next group member to spawn
    int32_t Countdown = 0;           // steps until that member may spawn
    float OffsetX = 0, OffsetY = 0;  // added to every spawn position of the entry, pixels
    bool AllSpawned = false;
    bool Broken = false;  // a member was lost without being destroyed by an attack: no bonus
    bool CutReported = false;
    int32_t ScoreBonus = 0;  // the group's SCORE once a member has spawned
    // The bonus object: a placement's ITEMGUID object, a script formation's PARAM007 object.
    const KT_OBJECT* pBonus = nullptr;
    // Serial numbers of the spawned members; 0 where a member is gone.
    KT_ARRAY<int32_t> Members;
};

// ---- The world's queues ----

// Deletes `entry`, first clearing its owner's back reference (when the origin still lives and the
// reference still names the entry). Null does nothing. The caller removes the entry from its queue.
void HnDeleteSpawn(HN_WORLD& world, HN_SPAWN* entry);
// Deletes FormationQueue entry `index` and leaves a null slot (squeezed by the next queued-spawn pass).
// Out-of-range indices and null slots do nothing.
void HnDeleteFormation(HN_WORLD& world, int32_t index);
// Appends a formation queued by a script: cell `cell`, origin `origin` (may be null), the task field
// `owner` that remembers it (may be null), bonus object = the cell's PARAM007 record when it is a
// character template. Null without a cell. The entry is owned by the world's formation queue.
HN_SPAWN* HnQueueFormation(HN_WORLD& world, const KT_SCRIPT_LOGIC* cell, const HN_OBJECT* origin,
                           HN_SPAWN** owner);
// A member leaves its formations: its serial is removed from every formation that lists it (those are
// marked broken when `broken`), it stops being a formation member, and a formation that is all spawned and
// has no member left is deleted without a bonus.
void HnLeaveFormations(HN_WORLD& world, HN_OBJECT& member, bool broken);
