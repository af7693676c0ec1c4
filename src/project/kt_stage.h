// The stage record (kind 6): drawing layers (tile-map backgrounds and character layers), a timeline of
// placements, music, dedicated layouts, scroll direction and length, character shadows and two switches.
// For the runtime it also keeps the split of its placements into a time list and a position list with
// their cursors, and a preload list of every record its placements can spawn, over which the asset life
// cycle passes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "data/kt_array.h"
#include "project/kt_mng.h"
#include "project/kt_ref.h"

class HN_SCROLL;
class HN_OBJECT;

// One drawing layer.
struct KT_STAGE_PRIO {
    // Always non-zero: tells a layer from a character in a draw list.
    int32_t Marker = 1;
    float TileZ = 0;   // drawing depth, set at every stage start
    int32_t ID = 0;    // the number scripts refer to the layer by
    int32_t KIND = 0;  // 0 tile-map background (SCROLLGUID); 1-9 character layer
    KT_REF SCROLLGUID;
    int32_t INITPOSX = 0, INITPOSY = 0;      // start scroll position, pixels
    int32_t SCROLLSPDX = 0, SCROLLSPDY = 0;  // hundredths of a pixel per step
    uint32_t DRAWCOLOR = 0xFFFFFFFFu;        // ARGB of the tile layer
    int32_t DRAWFUNC = 0;                    // blend kind of the tile layer
    bool WRAPAROUND = false, IGNORETIMESTOP = false, FREEX = false;
    int32_t HITMY = 0, HITENE = 0, HITTAMA = 0;  // HITMY: the map takes part in background collision
    int32_t POWER = 1;                           // damage of a damaging tile

    // Runtime state (never stored).
    float CharaZ = 0, ShadowZ = 0;
    HN_SCROLL* pScroll = nullptr;  // the layer's scroll controller; owned by the runtime
    KT_ARRAY<HN_OBJECT*> NormalList, FastList;

    // Keys ID .. POWER; a missing key reads 0 (also DRAWCOLOR and POWER).
    void Read(KT_NODE& node);
    void Write(KT_NODE& node) const;
};

// One placement of the timeline.
struct KT_STAGE_PLACE {
    static constexpr int32_t VERSION = 1;
    int32_t VER = VERSION;
    int32_t DIR = 0;
    int32_t TYPE = 0;   // 0 fires at TIME; otherwise when the main layer's scroll reaches POSX / POSY
    int32_t MODE = 0;   // 0 spawns OBJECTGUID; otherwise the formation GROUPGUID
    int32_t QUICK = 0;  // 1: not while 'Spawn enemy quickly' characters are on screen
    int32_t TIME = 0;   // frame
    int32_t POSX = 0, POSY = 0;
    int32_t PARAMA = 0, PARAMB = 0;  // handed to the spawned character
    KT_REF OBJECTGUID, GROUPGUID;
    KT_REF ITEMGUID;  // the item the spawned character carries
    // Spawn at POSX, POSY itself (only a test run's own placement sets it).
    bool Absolute = false;

    void ClearRefs();
    // ClearRefs, then the keys (missing 0).
    void Read(KT_NODE& node);
    // VER is written as 1 and stored back.
    void Write(KT_NODE& node);
};

class KT_STAGE : public KT_MNG {
public:
    static constexpr int32_t KIND = KT_KIND_STAGE;
    // The stage version this writer stores; without it the old five-kind layer set is upgraded.
    static constexpr int32_t VERSION = 1;
    static constexpr int32_t DIR_VERTICAL = 0;
    static constexpr int32_t DIR_HORIZONTAL = 1;

    // Empty stage with the new-record values (MAINPRIO -1, TOTALTIME 3600, shadows on 128/50/40/40), no
    // layers.
    KT_STAGE();
    // A new stage as the project makes it: nine character layers of KIND 1 to 9.
    static std::unique_ptr<KT_STAGE> CreateNew();
    ~KT_STAGE() override;

    // GUIDs 0; layers and placements deleted; every list emptied.
    void Clear();
    // Clear, the base keys, the stage keys, PRIONUM layers and PLACENUM placements; a stage without VERSION
    // gets its layers upgraded to the nine character layers.
    void Read(KT_NODE& node) override;
    void Write(KT_NODE& node) override;
    // MAINBGM, LAYOUT, LAYOUTV, every SCROLLGUID, every placement's three references.
    void Link() override;
    // Passed on to LAYOUT, LAYOUTV and every resolved Preload record, in that order.
    void Acquire() override;
    void Release() override;
    bool IsReady() override;
    void Build() override;

    // Inserts a new layer of KIND `kind` in front of the first layer whose KIND is `before` (nothing when
    // there is none). MAINPRIO follows the layer it names: it grows by one when it is at or after the
    // insertion position.
    void InsertLayer(int32_t kind, int32_t before);
    // Rebuilds TimeEvents and PositionEvents for a start at startFrame with the main layer at (x0, y0),
    // ordered by the exchange sort (equal keys need not keep their stored order), cursors 0.
    void SplitEvents(int32_t startFrame, int32_t x0, int32_t y0);
    // Rebuilds Preload: each placement's object or formation members and item (walked), each KIND 0 layer's
    // map, and the test-play character when there is one.
    void CollectObjects();
    // The walk step from one reference (shared with the player record).
    static void CollectObjectsFrom(const KT_REF& ref, int32_t depth, std::vector<KT_REF>& out);
    // The main layer, or null when MAINPRIO names no layer.
    KT_STAGE_PRIO* MainLayer();

    std::vector<std::unique_ptr<KT_STAGE_PRIO>> Layers;
    std::vector<std::unique_ptr<KT_STAGE_PLACE>> Events;
    int32_t MAINPRIO = -1;  // index in Layers of the main layer; -1 none (check with MainLayer)
    int32_t STAGEDIR = DIR_VERTICAL;
    int32_t TOTALTIME = 3600;  // game steps
    KT_REF MAINBGM, LAYOUT, LAYOUTV;
    bool SHADOWED = true;
    int32_t SHADOWALPHA = 128, SHADOWSCALE = 50, SHADOWPOSX = 40, SHADOWPOSY = 40;
    bool PAUSE = false;                                       // 'Disable pause'
    bool BUTTON = false;                                      // 'Disable buttons'
    std::vector<KT_STAGE_PLACE*> TimeEvents, PositionEvents;  // borrowed from Events
    int32_t TimeCursor = 0, PositionCursor = 0;
    int32_t SNAP = 0, OFFSET = 0;
    std::vector<KT_REF> Preload;  // may hold a record several times
};
