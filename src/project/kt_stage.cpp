/*
 * Holds a stage record: drawing layers, placed events and references to the stage's music and
 * layouts, read from and written to node trees. Read converts version-0 layer sets to the current
 * numbering, and Link resolves every stored reference against the project. CollectObjects walks
 * the placements into a Preload list. Acquire, Release, IsReady and Build forward to the layouts
 * and that list under a PASS_GUARD. SplitEvents divides the events into a time-sorted list and a
 * position-sorted list and resets both cursors.
 */
#include "project/kt_stage.h"

#include <utility>

#include "data/kt_node.h"
#include "project/kt_collect_walk.h"
#include "project/kt_exchange_order.h"
#include "project/kt_group.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_write_trace.h"

namespace {

// A layer with only KIND set; every other field keeps its default.
std::unique_ptr<KT_STAGE_PRIO> NewLayer(int32_t kind) {
    auto layer = std::make_unique<KT_STAGE_PRIO>();
    layer->KIND = kind;
    return layer;
}

// The order of the exchange sort the timeline depends on (for each j, for each later k, swap when k's key
// is below j's), without its quadratic time.
template <typename Key>
void ExchangeSort(std::vector<KT_STAGE_PLACE*>& list, Key key) {
    std::vector<int64_t> keys(list.size());
    for (size_t i = 0; i < list.size(); ++i) keys[i] = key(*list[i]);
    const std::vector<size_t> order = KtExchangeSortOrder(keys);
    std::vector<KT_STAGE_PLACE*> sorted(list.size());
    // order[i] is the index of the input element that goes to place i. Equal keys follow the
    // exchange sort, which need not keep input order: keys 1, 1, 0 come out as the third, second,
    // first.
    for (size_t i = 0; i < order.size(); ++i) sorted[i] = list[order[i]];
    list = std::move(sorted);
}

}  // namespace

// ---- KT_STAGE_PRIO ------------------------------------------------------------------------------------

void KT_STAGE_PRIO::Read(KT_NODE& node) {
    ID = node.ReadInt("ID", 0);
    KIND = node.ReadInt("KIND", 0);
    SCROLLGUID = KT_REF(node.ReadInt("SCROLLGUID", 0));
    INITPOSX = node.ReadInt("INITPOSX", 0);
    INITPOSY = node.ReadInt("INITPOSY", 0);
    SCROLLSPDX = node.ReadInt("SCROLLSPDX", 0);
    SCROLLSPDY = node.ReadInt("SCROLLSPDY", 0);
    // Stored as a signed int; the cast keeps the bits, so a stored -1 reads back as 0xFFFFFFFF and
    // Write casts it back to -1.
    DRAWCOLOR = static_cast<uint32_t>(node.ReadInt("DRAWCOLOR", 0));
    DRAWFUNC = node.ReadInt("DRAWFUNC", 0);
    WRAPAROUND = node.ReadBool("WRAPAROUND", false);
    IGNORETIMESTOP = node.ReadBool("IGNORETIMESTOP", false);
    FREEX = node.ReadBool("FREEX", false);
    HITMY = node.ReadInt("HITMY", 0);
    HITENE = node.ReadInt("HITENE", 0);
    HITTAMA = node.ReadInt("HITTAMA", 0);
    POWER = node.ReadInt("POWER", 0);
}

void KT_STAGE_PRIO::Write(KT_NODE& node) const {
    KtWriteInt(node, "ID", ID);
    KtWriteInt(node, "KIND", KIND);
    KtWriteInt(node, "SCROLLGUID", SCROLLGUID.GUID);
    KtWriteInt(node, "INITPOSX", INITPOSX);
    KtWriteInt(node, "INITPOSY", INITPOSY);
    KtWriteInt(node, "SCROLLSPDX", SCROLLSPDX);
    KtWriteInt(node, "SCROLLSPDY", SCROLLSPDY);
    KtWriteInt(node, "DRAWCOLOR", static_cast<int32_t>(DRAWCOLOR));
    KtWriteInt(node, "DRAWFUNC", DRAWFUNC);
    KtWriteInt(node, "HITMY", HITMY);
    KtWriteInt(node, "HITENE", HITENE);
    KtWriteInt(node, "HITTAMA", HITTAMA);
    KtWriteInt(node, "POWER", POWER);
    KtWriteBool(node, "WRAPAROUND", WRAPAROUND);
    KtWriteBool(node, "IGNORETIMESTOP", IGNORETIMESTOP);
    KtWriteBool(node, "FREEX", FREEX);
}

// ---- KT_STAGE_PLACE -----------------------------------------------------------------------------------

void KT_STAGE_PLACE::ClearRefs() {
    OBJECTGUID = KT_REF();
    GROUPGUID = KT_REF();
    ITEMGUID = KT_REF();
}

void KT_STAGE_PLACE::Read(KT_NODE& node) {
    ClearRefs();
    VER = node.ReadInt("VER", 0);
    DIR = node.ReadInt("DIR", 0);
    TYPE = node.ReadInt("TYPE", 0);
    QUICK = node.ReadInt("QUICK", 0);
    MODE = node.ReadInt("MODE", 0);
    TIME = node.ReadInt("TIME", 0);
    POSX = node.ReadInt("POSX", 0);
    POSY = node.ReadInt("POSY", 0);
    PARAMA = node.ReadInt("PARAMA", 0);
    PARAMB = node.ReadInt("PARAMB", 0);
    OBJECTGUID = KT_REF(node.ReadInt("OBJECTGUID", 0));
    GROUPGUID = KT_REF(node.ReadInt("GROUPGUID", 0));
    ITEMGUID = KT_REF(node.ReadInt("ITEMGUID", 0));
}

void KT_STAGE_PLACE::Write(KT_NODE& node) {
    // Write stamps VER with the current VERSION, so the placement's own VER changes and the stored
    // value is always current, whatever Read found.
    VER = VERSION;
    KtWriteInt(node, "VER", VER);
    KtWriteInt(node, "DIR", DIR);
    KtWriteInt(node, "TYPE", TYPE);
    KtWriteInt(node, "QUICK", QUICK);
    KtWriteInt(node, "MODE", MODE);
    KtWriteInt(node, "TIME", TIME);
    KtWriteInt(node, "POSX", POSX);
    KtWriteInt(node, "POSY", POSY);
    KtWriteInt(node, "PARAMA", PARAMA);
    KtWriteInt(node, "PARAMB", PARAMB);
    KtWriteInt(node, "OBJECTGUID", OBJECTGUID.GUID);
    KtWriteInt(node, "GROUPGUID", GROUPGUID.GUID);
    KtWriteInt(node, "ITEMGUID", ITEMGUID.GUID);
}

// ---- KT_STAGE -----------------------------------------------------------------------------------------

KT_STAGE::KT_STAGE() : KT_MNG(KT_KIND_STAGE, KT_KIND_STAGE) {}

std::unique_ptr<KT_STAGE> KT_STAGE::CreateNew() {
    auto stage = std::make_unique<KT_STAGE>();
    // A new stage gets nine layers of kinds 1 through 9, in that order.
    for (int32_t kind = 1; kind <= 9; ++kind) stage->Layers.push_back(NewLayer(kind));
    return stage;
}

KT_STAGE::~KT_STAGE() {
    Clear();
}

// Clears references, lists and cursors only; the scalar settings stay until Read overwrites them.
void KT_STAGE::Clear() {
    MAINBGM = KT_REF();
    LAYOUT = KT_REF();
    LAYOUTV = KT_REF();
    TimeEvents.clear();
    PositionEvents.clear();
    Preload.clear();
    Layers.clear();
    Events.clear();
    TimeCursor = PositionCursor = 0;
}

void KT_STAGE::Read(KT_NODE& node) {
    Clear();
    KT_MNG::Read(node);
    // The stored version is used only for the conversion below; Write always writes the current
    // VERSION.
    const int32_t version = node.ReadInt("VERSION", 0);
    MAINBGM = KT_REF(node.ReadInt("MAINBGM", 0));
    LAYOUT = KT_REF(node.ReadInt("LAYOUT", 0));
    LAYOUTV = KT_REF(node.ReadInt("LAYOUTV", 0));
    MAINPRIO = node.ReadInt("MAINPRIO", 0);
    TOTALTIME = node.ReadInt("TOTALTIME", 0);
    STAGEDIR = node.ReadInt("STAGEDIR", 0);
    SNAP = node.ReadInt("SNAP", 0);
    OFFSET = node.ReadInt("OFFSET", 0);
    SHADOWED = node.ReadBool("SHADOWED", false);
    SHADOWALPHA = node.ReadInt("SHADOWALPHA", 0);
    SHADOWSCALE = node.ReadInt("SHADOWSCALE", 0);
    SHADOWPOSX = node.ReadInt("SHADOWPOSX", 0);
    SHADOWPOSY = node.ReadInt("SHADOWPOSY", 0);
    PAUSE = node.ReadBool("PAUSE", false);
    BUTTON = node.ReadBool("BUTTON", false);

    const int32_t layerCount = KtCappedCount(node.ReadInt("PRIONUM", 0), "KT_STAGE PRIONUM");
    for (int32_t n = 0; n < layerCount; ++n) {
        auto layer = NewLayer(0);
        layer->Read(*node.FindIndexedChild("PRIO", n));
        // Remaps each old layer once: 2, 3, 4 and 5 become 4, 5, 8 and 9, and kind 1 stays. The
        // switch runs once per layer, so a 2 that became 4 is not then moved on to 8.
        if (version == 0) {
            // The old layer set had five character kinds.
            switch (layer->KIND) {
                case 2:
                    layer->KIND = 4;
                    break;
                case 3:
                    layer->KIND = 5;
                    break;
                case 4:
                    layer->KIND = 8;
                    break;
                case 5:
                    layer->KIND = 9;
                    break;
                default:
                    break;
            }
        }
        Layers.push_back(std::move(layer));
    }
    // Fills the gaps left by the remapping, placing each new kind before the first layer of its
    // anchor kind: 1, 4, 5, 8, 9 becomes 1, 2, 3, 4, 5, 6, 7, 8, 9. Without a layer of the anchor
    // kind, the insert adds nothing.
    if (version == 0) {
        InsertLayer(2, 4);
        InsertLayer(3, 4);
        InsertLayer(6, 8);
        InsertLayer(7, 8);
    }

    const int32_t placeCount = KtCappedCount(node.ReadInt("PLACENUM", 0), "KT_STAGE PLACENUM");
    for (int32_t n = 0; n < placeCount; ++n) {
        // Only stored placements become events: a count alone must not make thousands of empty ones.
        KT_NODE& child = *node.FindIndexedChild("PLACE", n);
        // Empty children are skipped, so Events may hold fewer than PLACENUM; Write then stores
        // the smaller count and renumbers the PLACE children from 0.
        if (child.IsEmptyNode()) continue;
        auto place = std::make_unique<KT_STAGE_PLACE>();
        place->Read(child);
        Events.push_back(std::move(place));
    }
}

void KT_STAGE::Write(KT_NODE& node) {
    KT_MNG::Write(node);
    KtWriteInt(node, "VERSION", VERSION);
    KtWriteInt(node, "MAINBGM", MAINBGM.GUID);
    KtWriteInt(node, "LAYOUT", LAYOUT.GUID);
    KtWriteInt(node, "LAYOUTV", LAYOUTV.GUID);
    KtWriteInt(node, "MAINPRIO", MAINPRIO);
    KtWriteInt(node, "TOTALTIME", TOTALTIME);
    KtWriteInt(node, "STAGEDIR", STAGEDIR);
    KtWriteInt(node, "SNAP", SNAP);
    KtWriteInt(node, "OFFSET", OFFSET);
    KtWriteBool(node, "SHADOWED", SHADOWED);
    KtWriteInt(node, "SHADOWALPHA", SHADOWALPHA);
    KtWriteInt(node, "SHADOWSCALE", SHADOWSCALE);
    KtWriteInt(node, "SHADOWPOSX", SHADOWPOSX);
    KtWriteInt(node, "SHADOWPOSY", SHADOWPOSY);
    KtWriteBool(node, "PAUSE", PAUSE);
    KtWriteBool(node, "BUTTON", BUTTON);
    KtWriteInt(node, "PRIONUM", static_cast<int32_t>(Layers.size()));
    for (size_t n = 0; n < Layers.size(); ++n)
        Layers[n]->Write(*node.CreateIndexedChild("PRIO", static_cast<int32_t>(n)));
    KtWriteInt(node, "PLACENUM", static_cast<int32_t>(Events.size()));
    for (size_t n = 0; n < Events.size(); ++n)
        Events[n]->Write(*node.CreateIndexedChild("PLACE", static_cast<int32_t>(n)));
}

void KT_STAGE::Link() {
    // Without a project nothing is linked and every reference stays as Read left it.
    if (pProject == nullptr) return;
    KT_PROJECT& p = *pProject;
    MAINBGM.Link(p);
    LAYOUT.Link(p);
    LAYOUTV.Link(p);
    for (auto& layer : Layers) layer->SCROLLGUID.Link(p);
    for (auto& place : Events) {
        place->OBJECTGUID.Link(p);
        place->GROUPGUID.Link(p);
        place->ITEMGUID.Link(p);
    }
}

void KT_STAGE::Acquire() {
    // Forwards to LAYOUT, LAYOUTV, then each Preload entry in order, skipping references that
    // resolve to nothing; a record listed twice in Preload is acquired twice.
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    if (KT_MNG* r = LAYOUT.Raw()) r->Acquire();
    if (KT_MNG* r = LAYOUTV.Raw()) r->Acquire();
    for (KT_REF& ref : Preload)
        if (KT_MNG* r = ref.Raw()) r->Acquire();
}

// Mirrors Acquire entry for entry, so each acquire it forwarded is matched by one release.
void KT_STAGE::Release() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    if (KT_MNG* r = LAYOUT.Raw()) r->Release();
    if (KT_MNG* r = LAYOUTV.Raw()) r->Release();
    for (KT_REF& ref : Preload)
        if (KT_MNG* r = ref.Raw()) r->Release();
}

bool KT_STAGE::IsReady() {
    PASS_GUARD guard(*this);
    // A pass the guard does not let in reports ready, so it never holds up the caller.
    if (!guard.Entered()) return true;
    if (KT_MNG* r = LAYOUT.Raw(); r != nullptr && !r->IsReady()) return false;
    if (KT_MNG* r = LAYOUTV.Raw(); r != nullptr && !r->IsReady()) return false;
    for (KT_REF& ref : Preload)
        if (KT_MNG* r = ref.Raw(); r != nullptr && !r->IsReady()) return false;
    return true;
}

void KT_STAGE::Build() {
    PASS_GUARD guard(*this);
    if (!guard.Entered()) return;
    if (KT_MNG* r = LAYOUT.Raw()) r->Build();
    if (KT_MNG* r = LAYOUTV.Raw()) r->Build();
    for (KT_REF& ref : Preload)
        if (KT_MNG* r = ref.Raw()) r->Build();
}

// Inserts before the first layer of kind `before` only. MAINPRIO follows its layer: main 3 with an
// insert at 1 becomes 4. When main equals the insert point it also shifts, because that layer
// moved one place down.
void KT_STAGE::InsertLayer(int32_t kind, int32_t before) {
    for (size_t i = 0; i < Layers.size(); ++i) {
        if (Layers[i]->KIND != before) continue;
        Layers.insert(Layers.begin() + static_cast<std::ptrdiff_t>(i), NewLayer(kind));
        if (MAINPRIO >= static_cast<int32_t>(i)) ++MAINPRIO;
        return;
    }
}

KT_STAGE_PRIO* KT_STAGE::MainLayer() {
    // A negative or past-the-end MAINPRIO gives nullptr, as does an empty layer list.
    if (MAINPRIO < 0 || MAINPRIO >= static_cast<int32_t>(Layers.size())) return nullptr;
    return Layers[static_cast<size_t>(MAINPRIO)].get();
}

void KT_STAGE::SplitEvents(int32_t startFrame, int32_t x0, int32_t y0) {
    TimeEvents.clear();
    PositionEvents.clear();
    for (auto& owned : Events) {
        KT_STAGE_PLACE* place = owned.get();
        // TYPE 0 events go to the time list, all others to the position list.
        if (place->TYPE != 0) {
            bool keep = false;
            // Starting from frame 0 keeps every position event. Otherwise vertical stages drop
            // events with POSY above y0 (with y0 500, POSY 600 is dropped and 400 kept) and
            // horizontal ones drop those with POSX under x0. Any other STAGEDIR keeps no position
            // events.
            if (STAGEDIR == DIR_VERTICAL)
                keep = !(startFrame != 0 && place->POSY > y0);
            else if (STAGEDIR == DIR_HORIZONTAL)
                keep = !(startFrame != 0 && place->POSX < x0);
            if (keep) PositionEvents.push_back(place);
        } else if (startFrame == 0 || place->TIME >= startFrame) {
            TimeEvents.push_back(place);
        }
    }
    // Keys are widened to 64 bits so that negating POSY cannot overflow for INT32_MIN.
    ExchangeSort(TimeEvents, [](const KT_STAGE_PLACE& p) { return int64_t(p.TIME); });
    if (STAGEDIR == DIR_VERTICAL)  // larger POSY first
        ExchangeSort(PositionEvents, [](const KT_STAGE_PLACE& p) { return -int64_t(p.POSY); });
    else
        ExchangeSort(PositionEvents, [](const KT_STAGE_PLACE& p) { return int64_t(p.POSX); });
    TimeCursor = 0;
    PositionCursor = 0;
}

void KT_STAGE::CollectObjectsFrom(const KT_REF& ref, int32_t depth, std::vector<KT_REF>& out) {
    KtCollectObjectsFrom(ref, depth, out);
}

void KT_STAGE::CollectObjects() {
    // Preload is rebuilt from scratch on each call and is not de-duplicated, so an object placed
    // twice is listed twice.
    Preload.clear();
    if (pProject != nullptr) KtResetWalkDepth(*pProject);
    for (auto& place : Events) {
        // A nonzero MODE places a group: each member's object is listed, followed by what the walk
        // finds from it. A GROUPGUID that is not a KT_GROUP adds nothing.
        if (place->MODE != 0) {
            if (const KT_GROUP* g = place->GROUPGUID.As<KT_GROUP>()) {
                for (const KT_GROUP_FORM& m : g->Members) {
                    Preload.push_back(m.OBJECTGUID);
                    KtCollectObjectsFrom(m.OBJECTGUID, KT_WALK_DEPTH, Preload);
                }
            }
        } else {
            // The object is listed even when it resolves to nothing; Acquire and the other
            // forwarding methods skip such entries through Raw.
            Preload.push_back(place->OBJECTGUID);
            KtCollectObjectsFrom(place->OBJECTGUID, KT_WALK_DEPTH, Preload);
        }
        // The item is listed only when it resolves to a record.
        if (place->ITEMGUID.Raw() != nullptr) {
            Preload.push_back(place->ITEMGUID);
            KtCollectObjectsFrom(place->ITEMGUID, KT_WALK_DEPTH, Preload);
        }
    }
    // Layers of KIND 0 add their scroll reference without walking from it.
    for (auto& layer : Layers)
        if (layer->KIND == 0) Preload.push_back(layer->SCROLLGUID);
    if (pProject != nullptr) {
        const KT_REF& target = pProject->TestPlay.TestTarget;
        // The test-play target is added only when it is a KT_OBJECT.
        if (target.As<KT_OBJECT>() != nullptr) {
            Preload.push_back(target);
            KtCollectObjectsFrom(target, KT_WALK_DEPTH, Preload);
        }
    }
}
