#include "runtime/stage/hn_timeline.h"

#include <algorithm>
#include <cmath>

#include "data/debug.h"
#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/stage/hn_spawn.h"
#include "runtime/world/hn_world.h"

namespace {

// Template corrections added to every spawn position.
constexpr int32_t kCorrectX = 8;  // PARAM08
constexpr int32_t kCorrectY = 9;  // PARAM09
// Spawns come in this far beyond the field's leading edge.
constexpr int32_t kEdge = 32;

// A scroll position truncated towards zero; NaN gives 0 and values beyond 32 bits are held at the limit.
int64_t TruncPos(float v) {
    if (std::isnan(v)) return 0;
    const double d = std::trunc(static_cast<double>(v));
    return static_cast<int64_t>(std::clamp(d, -2147483648.0, 2147483647.0));
}

float ToFloat(int64_t v) {
    return static_cast<float>(v);
}

int16_t Low16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFFu);
}
int16_t High16(int32_t v) {
    return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16);
}

// The main controller's position truncated to integers; (0, 0) without one.
void MainAB(const HN_MAIN_SCROLL& main, int64_t& a, int64_t& b) {
    a = main.Present ? TruncPos(main.X) : 0;
    b = main.Present ? TruncPos(main.Y) : 0;
}

HN_SPAWN* Fire(HN_WORLD& world, const KT_STAGE_PLACE* place, float offsetX, float offsetY) {
    auto* entry = new HN_SPAWN;
    entry->pPlace = place;
    entry->OffsetX = offsetX;
    entry->OffsetY = offsetY;
    KT_ARRAY<HN_SPAWN*>* queue = &world.SpawnQueue;
    if (place->MODE != 0) {
        entry->pBonus = place->ITEMGUID.As<KT_OBJECT>();
        queue = &world.FormationQueue;
    }
    try {
        queue->Push(entry);
    } catch (...) {
        delete entry;
        throw;
    }
    return entry;
}

// The cursor of a list, held inside it (a negative cursor starts from the beginning).
int32_t& Cursor(int32_t& cursor) {
    if (cursor < 0) cursor = 0;
    return cursor;
}

// Fires the time placements due at the world's frame. `quick`: hold back QUICK 1 placements while
// quickly-spawning characters are on screen (skipped for good).
void FireTimes(HN_WORLD& world, KT_STAGE& stage, bool quick) {
    const auto& list = stage.TimeEvents;
    int32_t& cursor = Cursor(stage.TimeCursor);
    while (cursor < static_cast<int32_t>(list.size())) {
        const KT_STAGE_PLACE* p = list[static_cast<size_t>(cursor)];
        if (p != nullptr && p->TIME > world.FrameCount) break;
        ++cursor;
        if (p == nullptr) continue;
        if (quick && p->QUICK == 1 && world.QuickCount > 0) continue;
        Fire(world, p, 0.0f, 0.0f);
    }
}

// Fires the position placements the main controller has reached. `first`: the stage's first step, where
// a placement already inside the view is put where it stands (and QUICK is ignored).
void FirePositions(HN_WORLD& world, KT_STAGE& stage, const HN_MAIN_SCROLL& main, bool first) {
    const auto& list = stage.PositionEvents;
    int32_t& cursor = Cursor(stage.PositionCursor);
    const int32_t dir = stage.STAGEDIR, w = world.FieldRect.w;
    while (cursor < static_cast<int32_t>(list.size())) {
        const KT_STAGE_PLACE* p = list[static_cast<size_t>(cursor)];
        if (p != nullptr && !HnPlacementReached(dir, p->POSX, p->POSY, main.X, main.Y, w)) break;
        ++cursor;
        if (p == nullptr) continue;
        if (first) {
            if (dir == KT_STAGE::DIR_VERTICAL)
                Fire(world, p, 0.0f, static_cast<float>(p->POSY) - main.Y + static_cast<float>(kEdge));
            else
                Fire(world, p, static_cast<float>(p->POSX) - main.X - static_cast<float>(w) - kEdge, 0.0f);
            continue;
        }
        if (p->QUICK == 1 && world.QuickCount > 0) continue;
        Fire(world, p, 0.0f, 0.0f);
    }
}

// Where a single spawn of template t from placement p appears (before the entry's offset); false when
// the stage direction gives no position.
bool SinglePosition(const HN_WORLD& world, const KT_STAGE_PLACE& p, const KT_OBJECT& t,
                    const HN_MAIN_SCROLL& main, float& x, float& y) {
    const int64_t cx = t.PARAM[kCorrectX], cy = t.PARAM[kCorrectY];
    int64_t a = 0, b = 0;
    MainAB(main, a, b);
    const int64_t w = world.FieldRect.w;
    if (p.Absolute) {
        x = ToFloat(cx + p.POSX);
        y = ToFloat(cy + p.POSY);
        return true;
    }
    switch (world.Stage->STAGEDIR) {
        case KT_STAGE::DIR_VERTICAL:
            x = ToFloat(cx + p.POSX - a);
            y = ToFloat(cy - kEdge);
            return true;
        case KT_STAGE::DIR_HORIZONTAL:
            x = ToFloat(cx + w + kEdge);
            y = ToFloat(cy + p.POSY - b);
            return true;
        default:
            return false;
    }
}

void SpawnSingle(HN_WORLD& world, const HN_SPAWN& entry, const HN_MAIN_SCROLL& main) {
    const KT_STAGE_PLACE* p = entry.pPlace;
    if (p == nullptr) return;
    const KT_OBJECT* t = p->OBJECTGUID.As<KT_OBJECT>();
    if (t == nullptr) return;
    HN_OBJECT* o = world.SpawnObject(t, nullptr);
    if (o == nullptr) return;
    world.TestSerial[0] = o->Serial;
    float x = 0, y = 0;
    if (SinglePosition(world, *p, *t, main, x, y)) {
        o->Local.x = x + entry.OffsetX;
        o->Local.y = y + entry.OffsetY;
    }
    // The placement's item is left behind when the character is destroyed.
    if (const KT_OBJECT* item = p->ITEMGUID.As<KT_OBJECT>()) o->DestroyObject = item;
    o->ParamA = p->PARAMA;
    o->ParamB = p->PARAMB;
    o->World = o->Local;
}

// Places a freshly spawned formation member of template t (group member m); false when no position is
// given (the member keeps the one spawning gave it).
bool PlaceMember(HN_WORLD& world, HN_SPAWN& entry, const KT_GROUP& group, const KT_GROUP_FORM& m,
                 const KT_OBJECT& t, const HN_MAIN_SCROLL& main, HN_OBJECT& o) {
    const int64_t cx = t.PARAM[kCorrectX], cy = t.PARAM[kCorrectY];
    const int64_t ox = m.OFFSETX, oy = m.OFFSETY;
    int64_t a = 0, b = 0;
    MainAB(main, a, b);
    const int64_t w = world.FieldRect.w;
    const int32_t dir = world.Stage->STAGEDIR;
    float x = 0, y = 0;
    if (const KT_STAGE_PLACE* p = entry.pPlace) {
        o.ParamA = p->PARAMA;
        o.ParamB = p->PARAMB;
        if (p->Absolute) {
            x = ToFloat(cx + p->POSX + ox);
            y = ToFloat(cy + p->POSY + oy);
        } else if (dir != KT_STAGE::DIR_VERTICAL && dir != KT_STAGE::DIR_HORIZONTAL) {
            return false;
        } else if (p->TYPE != 0 && group.SYNCBG) {
            // The formation's spawn point is fixed when its first member comes in; from then on it
            // drifts with the background (the entry's offset), and the members are placed around it.
            if (entry.Members.Empty()) {
                if (dir == KT_STAGE::DIR_VERTICAL) {
                    entry.OffsetX = ToFloat(p->POSX - a);
                    entry.OffsetY = -static_cast<float>(kEdge);
                } else {
                    entry.OffsetX = ToFloat(w + kEdge);
                    entry.OffsetY = ToFloat(p->POSY - b);
                }
            }
            x = ToFloat(cx + ox);
            y = ToFloat(cy + oy);
        } else if (dir == KT_STAGE::DIR_VERTICAL) {
            x = ToFloat(cx + p->POSX + ox - a);
            y = ToFloat(cy - kEdge + oy);
        } else {
            x = ToFloat(cx + w + ox + kEdge);
            y = ToFloat(cy + p->POSY - b + oy);
        }
    } else {
        const HN_OBJECT* origin = world.FindBySerial(entry.OriginSerial);
        if (entry.pCell == nullptr || origin == nullptr) return false;
        const auto& param = entry.pCell->PARAM;
        x = ToFloat(param[HN_SPAWN::CELL_OFFSET_X] + ox) + origin->World.x;
        y = ToFloat(param[HN_SPAWN::CELL_OFFSET_Y] + oy) + origin->World.y;
        o.ParamA = Low16(param[HN_SPAWN::CELL_MEMBER_PARAMS]);
        o.ParamB = High16(param[HN_SPAWN::CELL_MEMBER_PARAMS]);
    }
    o.Local.x = x + entry.OffsetX;
    o.Local.y = y + entry.OffsetY;
    return true;
}

// Drops the members that are no longer alive (released without passing through their formation, e.g.
// replaced by a flash); such a loss breaks the formation's bonus.
void ForgetLostMembers(const HN_WORLD& world, HN_SPAWN& entry) {
    for (int32_t& s : entry.Members)
        if (s != 0 && world.FindBySerial(s) == nullptr) {
            s = 0;
            entry.Broken = true;
        }
}

// One step of formation entry `index`; the entry may be deleted (its slot left null).
void StepFormation(HN_WORLD& world, int32_t index, const HN_MAIN_SCROLL& main) {
    HN_SPAWN& entry = *world.FormationQueue[index];
    const KT_GROUP* group = entry.Group();
    if (group == nullptr) {
        HnDeleteFormation(world, index);
        return;
    }
    const int32_t count =
        static_cast<int32_t>(std::min<size_t>(group->Members.size(), HN_SPAWN::MAX_MEMBERS));
    if (group->Members.size() > static_cast<size_t>(HN_SPAWN::MAX_MEMBERS) && !entry.CutReported) {
        entry.CutReported = true;
        DebugPrintf("formation: group %d has %zu members; only the first %d come in\n", group->GUID,
                    group->Members.size(), HN_SPAWN::MAX_MEMBERS);
    }
    if (entry.NextMember < 0) entry.NextMember = 0;
    for (;;) {
        if (entry.NextMember >= count) {
            entry.AllSpawned = true;
            break;
        }
        if (entry.Countdown > 0)
            --entry.Countdown;
        else
            entry.Countdown = -1;
        if (entry.Countdown > 0) break;
        const KT_GROUP_FORM& m = group->Members[static_cast<size_t>(entry.NextMember)];
        if (const KT_OBJECT* t = m.OBJECTGUID.As<KT_OBJECT>()) {
            if (HN_OBJECT* o = world.SpawnObject(t, m.SCRIPTGUID.As<KT_SCRIPT>())) {
                world.TestSerial[1] = o->Serial;
                PlaceMember(world, entry, *group, m, *t, main, *o);
                entry.ScoreBonus = group->SCORE;
                entry.Members.Push(o->Serial);
                o->FormationIndex = entry.NextMember;
                o->State |= ST_FORMATION;
                o->World = o->Local;
            }
        }
        // A delay of 0 or 1 brings the next member in the same step; d >= 2 leaves d - 1 steps between.
        entry.Countdown = std::max(m.DELAY, 0);
        ++entry.NextMember;
    }
    if (group->SYNCBG && main.Present) {
        entry.OffsetX += main.SpeedX;
        entry.OffsetY += main.SpeedY;
    }
}

}  // namespace

HN_SPAWN* HnFirePlacement(HN_WORLD& world, const KT_STAGE_PLACE* place, float offsetX, float offsetY) {
    return place != nullptr ? Fire(world, place, offsetX, offsetY) : nullptr;
}

bool HnPlacementReached(int32_t stageDir, int32_t posX, int32_t posY, float x, float y, int32_t fieldW) {
    if (stageDir == KT_STAGE::DIR_VERTICAL) return static_cast<float>(posY) >= y - 32.0f;
    if (stageDir == KT_STAGE::DIR_HORIZONTAL)
        return static_cast<float>(posX) <= static_cast<float>(fieldW) + x + 32.0f;
    return false;
}

void HnRunTimeline(HN_WORLD& world, const HN_MAIN_SCROLL& main) {
    KT_STAGE* stage = world.Stage;
    if (stage == nullptr || world.TestRun) return;
    if (world.FirstStep) {
        world.FirstStep = 0;
        FireTimes(world, *stage, false);
        if (main.Present) FirePositions(world, *stage, main, true);
    }
    FireTimes(world, *stage, true);
    if (main.Present) FirePositions(world, *stage, main, false);
}

void HnSpawnQueued(HN_WORLD& world, const HN_MAIN_SCROLL& main) {
    if (world.Stage == nullptr) return;
    // Single spawns: every entry is spawned (or dropped) and deleted; the queue ends empty.
    KT_ARRAY<HN_SPAWN*>& singles = world.SpawnQueue;
    for (int32_t i = 0; i < singles.Count; ++i) {
        HN_SPAWN* entry = singles[i];
        singles[i] = nullptr;
        if (entry == nullptr) continue;
        SpawnSingle(world, *entry, main);
        HnDeleteSpawn(world, entry);
    }
    singles.Count = 0;
    // Formations, in order; entries added while this runs wait for the next step.
    KT_ARRAY<HN_SPAWN*>& formations = world.FormationQueue;
    const int32_t n = formations.Count;
    for (int32_t i = 0; i < n; ++i) {
        HN_SPAWN* entry = formations[i];
        if (entry == nullptr) continue;
        if (!entry->AllSpawned) StepFormation(world, i, main);
        entry = formations[i];
        if (entry == nullptr || !entry->AllSpawned) continue;
        // A formation whose members are all gone without completing it (lost in ways that do not pass
        // through it, or never spawned because the pool was full) ends here, without a bonus.
        ForgetLostMembers(world, *entry);
        if (entry->RemainingMembers() == 0) HnDeleteFormation(world, i);
    }
    int32_t kept = 0;
    for (int32_t i = 0; i < formations.Count; ++i)
        if (formations[i] != nullptr) formations[kept++] = formations[i];
    formations.Count = kept;
}
