// One game step of the world, in its fixed order: pause, input, music fade, game over, fades, modes,
// kill list, layouts, lists, players, scroll controllers, barrage emitters, stage layers, characters,
// collision and timeline, flash, physics, step totals, pause request, replay speed. The numbers in Tick are
// those of src/runtime/README.md ("One world step").
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "device/kt_device.h"
#include "device/kt_pad_codes.h"
#include "project/kt_object.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/world/hn_numbers.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr uint32_t kShopCloseBits = 0x3;  // buttons 0 (decide) and 1 (cancel)

// The character pass misses the caches once the characters outgrow them: each one sits in its own pool
// slot, a page or more from the next. The fields the step uses are fetched a few characters ahead
// (prefetches only: they change nothing).
constexpr int32_t kPrefetchAhead = 4;
constexpr int32_t kScriptPrefetchAhead = 2;  // its address is read from a character fetched earlier
constexpr ptrdiff_t kCacheLine = 64;

void PrefetchRange(const void* from, const void* to) {
#if defined(__GNUC__) || defined(__clang__)
    for (const char* p = static_cast<const char*>(from); p < static_cast<const char*>(to); p += kCacheLine)
        __builtin_prefetch(p);
#else
    (void)from;
    (void)to;
#endif
}

uint32_t PauseBit(const KT_PROJECT* project) {
    return project != nullptr ? PadCodeBits(project->BUTTON[0]) : 0u;
}
}  // namespace

bool HN_WORLD::TickPause() {
    if (!Paused) return false;
    if (PauseStep == 0) {
        if ((device_->Trigger & PauseBit(Project)) != 0) {
            ResumeMusic();
            PauseStep = 1;
        }
    } else {
        PauseStep = 0;
        Paused = 0;
    }
    return true;
}

void HN_WORLD::TickInput() {
    // The player reads no analog input: a recording keeps 0, and a recorded pair plays back into Analog.
    const uint32_t m = SampleReplay(device_->Hold, 0, 0);
    Pressed = m & ~PrevHold;
    Hold = m;
    PrevHold = m;
    PassInputToFirstPlayer(m);
}

void HN_WORLD::TickKillList() {
    FlashRequest = 0;
    // The collision and draw lists are emptied by the next steps, before anything reads them again.
    FreeBatch(KillList.Items, KillList.Count, false);
    KillList.Count = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < Objects.Count; ++i)
        if (Objects[i] != nullptr) Objects[n++] = Objects[i];
    Objects.Count = n;
}

void HN_WORLD::TickFreeScroll() {
    HN_OBJECT* ship = FirstShip();
    if (ship == nullptr || MainLayer == nullptr || !MainLayer->FREEX || Project == nullptr ||
        Stage == nullptr)
        return;
    ScrollOffsetX = ScrollOffsetY = 0;
    if (Stage->STAGEDIR == KT_STAGE::DIR_VERTICAL) {
        const int32_t W = FieldRect.w;
        if (W == 0) return;
        // Both widths come from outside data: their difference is taken in 64 bits.
        const float o =
            static_cast<float>(int64_t{W} - Project->PLAYW) * (ship->World.x / static_cast<float>(W));
        if (o >= 0 && o < 2147483520.0f) ScrollOffsetX = static_cast<float>(static_cast<int32_t>(o));
    } else {
        const int32_t H = FieldRect.h;
        if (H == 0) return;
        const float o =
            static_cast<float>(int64_t{H} - Project->PLAYH) * (ship->World.y / static_cast<float>(H));
        if (o >= 0 && o < 2147483520.0f) ScrollOffsetY = static_cast<float>(static_cast<int32_t>(o));
    }
}

void HN_WORLD::PlaceInLayers(HN_OBJECT* o) {
    const KT_OBJECT& t = *o->pTemplate;
    if (o->Has(MF_OUTSIDE_OF_GAME)) {
        // The template's Z and a script's offset may each lie anywhere in int32: summed in 64 bits and
        // held to the int32 range.
        o->Z = static_cast<float>(SaturateToInt32(int64_t{t.PARAM[7]} + o->ZOffset + 100));
        (o->Z <= 100.0f ? FrontList : FrontBackList).push_back(o);
        return;
    }
    if (o->Relation != 0 && !o->Has(MF_NO_PARENT_PRIORITY)) {
        if (HN_OBJECT* parent = FindBySerial(o->ParentSerial); parent != nullptr)
            parent->Children.Insert(o, o->ChildPriority);
        return;
    }
    for (auto& layer : Stage->Layers) {
        if (!layer || layer->KIND != o->DisplayPriority) continue;
        o->Z = static_cast<float>(SaturateToInt32(int64_t{t.PARAM[7]} + o->ZOffset)) + layer->CharaZ;
        o->ShadowZ = layer->ShadowZ;
        if (o->Has(MF_OPTIMIZE_RENDER)) {
            FastList.push_back(o);
            layer->FastList.Push(o);
        } else {
            FieldList.push_back(o);
            layer->NormalList.Push(o);
        }
    }
}

// Characters spawned during the pass are updated in the same step (the loop reads the count anew);
// a character released during the pass leaves a null entry that the next kill-list step squeezes out.
void HN_WORLD::TickObjects(int64_t& loadTotal, int32_t& quickCount, bool& timeStopped) {
    for (int32_t i = 0; i < Objects.Count; ++i) {
        if (i + kPrefetchAhead < Objects.Count)
            if (const HN_OBJECT* next = Objects[i + kPrefetchAhead]) PrefetchRange(next, &next->GrazeArea);
        if (i + kScriptPrefetchAhead < Objects.Count)
            if (const HN_OBJECT* next = Objects[i + kScriptPrefetchAhead];
                next != nullptr && next->pScriptRecord != nullptr)
                PrefetchRange(&next->Script, &next->Script.Tasks);
        HN_OBJECT* o = Objects[i];
        if (o == nullptr) continue;
        if (o->pTemplate != nullptr) loadTotal += o->pTemplate->PARAM[10];
        if (!o->Update()) continue;
        // Update may have released characters (never this one while it returned true).
        if (o->Has(MF_TIME_STOP)) timeStopped = true;
        if (o->Has(MF_SPAWN_QUICKLY)) ++quickCount;
        if (o->pTemplate != nullptr) PlaceInLayers(o);
    }
}

void HN_WORLD::TickFlash() {
    if (!FlashRequest || FlashObject == nullptr) return;
    const int32_t live = Objects.Count;
    for (int32_t i = 0; i < live && i < Objects.Count; ++i) {
        HN_OBJECT* o = Objects[i];
        if (o == nullptr || !o->Has(MF_REACT_TO_FLASH) || o->KillMark) continue;
        Kill(o);
        const float x = o->Local.x, y = o->Local.y;
        HN_PLAYER* player = o->pPlayer;
        HN_OBJECT* r = SpawnObject(FlashObject, nullptr);
        if (r == nullptr) continue;
        r->Local.x = r->World.x = x;
        r->Local.y = r->World.y = y;
        r->pPlayer = player;
    }
}

void HN_WORLD::TickPauseRequest() {
    if (Mode != MODE_GAME && Mode != MODE_TEST) return;
    if ((device_->Trigger & PauseBit(Project)) == 0 || PauseStep != 0) return;
    if (Stage != nullptr && Stage->PAUSE) return;
    if (Project != nullptr) PlaySe(Project->SEPAUSE.Raw());
    PauseMusic();
    Paused = 1;
}

void HN_WORLD::TickReplaySpeed() {
    if (!ReplayPlaying() || DemoPlayback) return;
    int32_t s = device_->ReplaySpeed;
    if ((device_->Trigger & 0x4000u) != 0) s = s > 4 ? s - 2 : (s > 1 ? s - 1 : s);
    if ((device_->Trigger & 0x8000u) != 0) s = s < 4 ? s + 1 : (s < 16 ? s + 2 : s);
    device_->ReplaySpeed = std::clamp(s, 1, MAX_REPLAY_SPEED);
}

void HN_WORLD::Tick() {
    // 1. Pause.
    if (TickPause()) return;
    // 2. Input.
    TickInput();
    // 3. Music fade.
    UpdateBgmFade();
    // 4. Game over and the shop freeze; a frozen world stops here.
    if (GameOverActive) {
        ShopFreeze = 0;
        GameOver();
    } else if (ShopFreeze) {
        // There is no shop screen: a decide or cancel press of the step's recorded input (so a replay
        // closes the shop where the game did) ends the freeze. The press is the shop's: the game moves on
        // from the next step.
        if ((Pressed & kShopCloseBits) != 0) {
            ShopFreeze = 0;
            Frozen = 0;
            return;
        }
        Frozen = 1;
    }
    if (Frozen) return;
    // 5. Field and front fades.
    FieldFade.Step();
    FrontFade.Step();
    // 6. Modes.
    RunModes();
    // 7. Kill list.
    TickKillList();
    // 8. Front lists emptied; layouts updated with this step's input.
    FrontList.clear();
    FrontBackList.clear();
    UpdateLayouts();
    // 9. Collision and field lists emptied; without a stage the step ends here.
    Attackers.Count = 0;
    Defenders.Count = 0;
    BgHitObjects.Count = 0;
    FieldList.clear();
    FastList.clear();
    if (Stage == nullptr) return;
    // 10. Layer lists.
    for (auto& layer : Stage->Layers)
        if (layer) {
            layer->NormalList.Count = 0;
            layer->FastList.Count = 0;
        }
    // 11. Players, then the free-scroll offset.
    UpdatePlayers();
    TickFreeScroll();
    // 12. Scroll controllers, then barrage emitters.
    UpdateScrolls();
    StepBarrages();
    // 13. Layers into the field list, last to first.
    for (auto it = Stage->Layers.rbegin(); it != Stage->Layers.rend(); ++it)
        if (*it) FieldList.push_back(it->get());
    // 14. Characters.
    int64_t loadTotal = 0;  // every live character's load factor: held to int32 once summed
    int32_t quickCount = 0;
    bool timeStopped = false;
    TickObjects(loadTotal, quickCount, timeStopped);
    // 15. Collision, the timeline, queued spawns.
    Collide();
    RunTimeline();
    SpawnQueued();
    // 16. Flash.
    TickFlash();
    // 17. Physics.
    StepPhysics();
    // 18. Totals, the pause request and the replay speed.
    LoadTotal = SaturateToInt32(loadTotal);
    QuickCount = quickCount;
    TimeStop = timeStopped ? 1 : 0;
    if (!timeStopped) ++FrameCount;
    TickPauseRequest();
    TickReplaySpeed();
}
