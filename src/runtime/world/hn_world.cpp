#include "runtime/world/hn_world.h"

#include <box2d/box2d.h>

#include <algorithm>

#include "device/kt_device.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_script.h"
#include "project/kt_stage.h"
#include "runtime/saves/hn_replay.h"
#include "runtime/saves/hn_score.h"
#include "runtime/world/debug_error.h"
#include "runtime/world/hn_ramp.h"

HN_PHYSICS::HN_PHYSICS() = default;
HN_PHYSICS::~HN_PHYSICS() = default;

void HN_FADE::Reset(int32_t rx, int32_t ry, int32_t rw, int32_t rh) {
    x = rx;
    y = ry;
    w = rw;
    h = rh;
    counter = 1;
    frames = 1;
    start = target = current = 0;
}

void HN_FADE::Step() {
    if (counter == frames) return;
    if (frames <= 0 || counter >= frames) {
        // A fade with no length (or a counter past it) lands on its target at once.
        counter = frames;
        current = target;
        return;
    }
    ++counter;
    current =
        start + static_cast<int32_t>(static_cast<float>(target - start) * RampProgress(counter, frames));
}

HN_WORLD::HN_WORLD(KT_PROJECT& project, KT_DEVICE& device)
    : Project(&project), device_(&device), pool0_(0, project.MAXNORMAL), pool1_(1, project.MAXCRITICAL) {
    bySerial_.reserve(static_cast<size_t>(pool0_.Size()) + static_cast<size_t>(pool1_.Size()) + 16);
    TestSpawn = std::make_unique<KT_STAGE_PLACE>();
    TestSpawn->Absolute = true;
    Replay = std::make_unique<HN_REPLAY>();
    Score = std::make_unique<HN_SCORE>(*this);
    ScriptInterpreter = HnMakeScriptInterpreter();
    ScriptHost = ScriptInterpreter.get();
}

HN_WORLD::~HN_WORLD() {
    FreeAll();
    PhysicsWorld.reset();
}

void HN_WORLD::FreeAll() {
    if (Stage != nullptr) Stage->Release();
    for (HN_LAYOUT* layout : Layouts) DeleteLayout(layout);
    Layouts.Reset();
    Layout = nullptr;
    std::vector<HN_OBJECT*> all;
    for (HN_OBJECT* o : Objects)
        if (o != nullptr) all.push_back(o);
    // One batch: releasing them one by one would rebuild the child index per character (quadratic).
    FreeBatch(all.data(), static_cast<int32_t>(all.size()));
    Objects.Reset();
    KillList.Reset();
    if (Stage != nullptr)
        for (auto& layer : Stage->Layers)
            if (layer) DeleteScroll(*layer);
    Scrolls.Reset();
    DeletePlayers();
    DeleteBarrages();
    ClearSpawnQueues();
    Stage = nullptr;
    MainLayer = nullptr;
}

HN_OBJECT* HN_WORLD::AllocObject(int32_t pool) {
    HN_POOL& p = Pool(pool);
    HN_OBJECT* o = p.Take();
    if (o == nullptr) {
        if (p.Id() == 1) WriteDebugError(DEBUG_ERROR::KIND_POOL_FULL, -1, 0, this);
        return nullptr;
    }
    o->pWorld = this;
    o->Serial = SerialCounter;
    // Serial numbers stay positive: a stage cannot hand out 2^31 of them, but wrap safely if it did.
    SerialCounter = SerialCounter == INT32_MAX ? 1 : SerialCounter + 1;
    bySerial_[o->Serial] = o;
    Objects.Push(o);
    return o;
}

HN_OBJECT* HN_WORLD::SpawnObject(const KT_OBJECT* t, const KT_SCRIPT* script) {
    if (t == nullptr) return nullptr;
    HN_OBJECT* o = AllocObject((t->ATTRIB & MF_IMPORTANT) != 0 ? 1 : 0);
    if (o == nullptr) return nullptr;
    o->pTemplate = t;
    o->PatternRequest = t->PARAM[0];
    o->MainFlag = t->ATTRIB;
    o->Life = o->MaxLife = t->PARAM[1];
    o->Attack = t->PARAM[2];
    o->Defence = t->PARAM[3];
    o->Score = t->PARAM[4];
    if (o->Has(MF_LIFE_GAUGE)) GaugeObject = o;
    if (o->Has(MF_TIME_STOP)) TimeStop = 1;
    if (script != nullptr)
        o->pScriptRecord = script;
    else if (!t->Scripts.empty())
        o->pScriptRecord = t->Scripts[0].As<KT_SCRIPT>();
    o->Script.Attach(o, this, o->pScriptRecord);
    HnCreateSpawnParts(*o);
    static constexpr int32_t kMasks[12][3] = {{16, 1, 3},   {0, 2, 7},   {16, 4, 3},   {16, 8, 3},
                                              {512, 16, 3}, {1, 32, 3},  {11, 192, 3}, {2, 128, 3},
                                              {15, 256, 3}, {0, 512, 3}, {9, 64, 3},   {25, 29, 3}};
    if (t->MAINKIND >= 0 && t->MAINKIND < 12) {
        o->AttackMask = kMasks[t->MAINKIND][0];
        o->DefenceCategory = kMasks[t->MAINKIND][1];
        o->DisplayPriority = kMasks[t->MAINKIND][2];
    } else if (t->MAINKIND == 12) {
        o->AttackMask = t->KINDATK;
        o->DefenceCategory = t->KINDDEF;
        o->DisplayPriority = t->KINDPRIO;
    }
    return o;
}

HN_OBJECT* HN_WORLD::FindBySerial(int32_t serial) const {
    if (serial <= 0) return nullptr;
    auto it = bySerial_.find(serial);
    return it == bySerial_.end() ? nullptr : it->second;
}

int32_t HN_WORLD::LiveCount() const {
    return static_cast<int32_t>(bySerial_.size());
}

void HN_WORLD::Kill(HN_OBJECT* object) {
    if (object == nullptr || object->KillMark) return;
    object->KillMark = true;
    KillList.Push(object);
}

void HN_WORLD::FreeObject(HN_OBJECT* object) {
    if (object == nullptr) return;
    HN_OBJECT* roots[1] = {object};
    FreeBatch(roots, 1);
}

void HN_WORLD::FreeBatch(HN_OBJECT* const* roots, int32_t count, bool stepLists) {
    // Serial numbers of the roots, read while every root is still live.
    std::vector<int32_t> work;
    for (int32_t i = count - 1; i >= 0; --i)
        if (roots[i] != nullptr && FindBySerial(roots[i]->Serial) == roots[i])
            work.push_back(roots[i]->Serial);
    if (work.empty()) return;
    // Parent serial -> children, built once for this release (linear in the live characters).
    std::unordered_map<int32_t, std::vector<int32_t>> childrenOf;
    for (HN_OBJECT* o : Objects)
        if (o != nullptr && o->ParentSerial > 0) childrenOf[o->ParentSerial].push_back(o->Serial);
    // Work list of serial numbers: a freed character is never touched again, and a cycle of parents ends
    // because each serial is found live at most once.
    std::vector<HN_OBJECT*> freed;
    // Only owners that still count emitters lose them: an emitter whose count was dropped notices its
    // owner's absence on its own next step.
    std::vector<HN_OBJECT*> emitterOwners;
    while (!work.empty()) {
        const int32_t serial = work.back();
        work.pop_back();
        HN_OBJECT* o = FindBySerial(serial);
        if (o == nullptr) continue;
        bySerial_.erase(serial);
        if (auto it = childrenOf.find(serial); it != childrenOf.end())
            for (int32_t child : it->second) work.push_back(child);
        ClearPlayerShip(o);
        if (o->BarrageCount > 0) emitterOwners.push_back(o);
        o->Release();
        freed.push_back(o);
        HN_SLOT* slot = o->pSlot;
        if (slot != nullptr) Pool(slot->Pool).Give(*slot);  // destroys the character
    }
    // Drop every borrowed pointer to the freed characters (compared as addresses only).
    std::sort(freed.begin(), freed.end());
    // The players' lists and the emitters lose the whole batch in one pass each (per character, a batch of
    // many shots would cost the batch size times the shots held).
    PurgeFromPlayers(freed);
    std::sort(emitterOwners.begin(), emitterOwners.end());
    RemoveBarragesOf(emitterOwners);
    auto gone = [&](const void* p) { return std::binary_search(freed.begin(), freed.end(), p); };
    for (HN_OBJECT*& o : Objects)
        if (o != nullptr && gone(o)) o = nullptr;
    for (HN_OBJECT*& o : KillList)
        if (o != nullptr && gone(o)) o = nullptr;
    auto filter = [&](KT_ARRAY<HN_OBJECT*>& list) {
        int32_t n = 0;
        for (int32_t i = 0; i < list.Count; ++i)
            if (!gone(list[i])) list[n++] = list[i];
        list.Count = n;
    };
    if (stepLists) {
        filter(Attackers);
        filter(Defenders);
        filter(BgHitObjects);
        auto filterDraw = [&](std::vector<void*>& list) {
            list.erase(std::remove_if(list.begin(), list.end(), [&](void* p) { return gone(p); }),
                       list.end());
        };
        filterDraw(FieldList);
        filterDraw(FastList);
        filterDraw(FrontList);
        filterDraw(FrontBackList);
        if (Stage != nullptr)
            for (auto& layer : Stage->Layers)
                if (layer) {
                    filter(layer->NormalList);
                    filter(layer->FastList);
                }
        for (HN_OBJECT* o : Objects)
            if (o != nullptr && o->Children.Count() > 0)
                o->Children.RemoveWhere([&](HN_OBJECT* c) { return gone(c); });
    }
    for (HN_OBJECT* o : Objects)
        if (o != nullptr && o->pFollow != nullptr && gone(o->pFollow)) {
            o->pFollow = nullptr;
            o->State &= ~ST_FOLLOWS;
        }
    if (GaugeObject != nullptr && gone(GaugeObject)) GaugeObject = nullptr;
}
