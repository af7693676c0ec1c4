// Stage start and end: pools, layout and play rectangle, play-field render targets, layers with their Z
// values and scroll controllers, timeline lists, stage assets, players, music; and taking it all down.
#include <box2d/box2d.h>

#include <algorithm>

#include "device/kt_device.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/system/sleep.h"
#include "project/kt_layout.h"
#include "project/kt_project.h"
#include "project/kt_stage.h"
#include "runtime/hud/hn_layout.h"
#include "runtime/world/hn_world.h"

namespace {
constexpr int32_t kMaxTargetSize = 8192;

int32_t ClampZ(int64_t z) {
    return static_cast<int32_t>(std::clamp<int64_t>(z, 0, 65535));
}
}  // namespace

void HN_WORLD::StartStage(KT_STAGE* stage, int32_t startFrame) {
    // A stage still running is ended first, so no character outlives the pools being cleared.
    EndStage();
    if (!Objects.Empty()) {
        std::vector<HN_OBJECT*> all(Objects.begin(), Objects.end());
        FreeBatch(all.data(), static_cast<int32_t>(all.size()));
        Objects.Count = 0;
    }
    // 1-2. Empty pools and serial index; step lists sized for them.
    pool0_.Clear();
    pool1_.Clear();
    bySerial_.clear();
    const size_t room = static_cast<size_t>(pool0_.Size()) + static_cast<size_t>(pool1_.Size()) + 100;
    FieldList.reserve(room);
    FastList.reserve(room);
    // 3. Normal game speed.
    device_->GameSpeed = 1;
    device_->FrameAdd = 1.0;
    // 4. Stage flow flags.
    JumpTo = -1;
    JumpPending = 0;
    FirstStep = startFrame == 0 ? 1 : 0;
    Frozen = 0;
    DrawEnabled = 1;
    SerialCounter = 1;
    Stage = stage;
    MainLayer = nullptr;
    GaugeObject = nullptr;
    NextStage = -1;
    QuickCount = 0;
    ScrollOffsetX = ScrollOffsetY = 0;
    LoadTotal = 0;
    ShakeX = ShakeY = 0;
    // 5. The built-in stage when none is given.
    if (Stage == nullptr && Project != nullptr) {
        KT_MNG* r = Project->FindByGuid(KT_GUID_SYSTEM_STAGE);
        if (r != nullptr && r->ClassKind() == KT_KIND_STAGE) Stage = static_cast<KT_STAGE*>(r);
    }
    if (Stage == nullptr) return;
    KT_PROJECT& project = *Project;
    // 6. Physics world.
    if (project.BOX2DUSE) {
        PhysicsWorld = std::make_unique<HN_PHYSICS>();
        PhysicsWorld->World = this;
        PhysicsWorld->Project = &project;
        PhysicsWorld->GravityX = project.GRAVITYX / 32.0f;
        PhysicsWorld->GravityY = project.GRAVITYY / 32.0f;
        PhysicsWorld->B2 = std::make_unique<b2World>(b2Vec2(PhysicsWorld->GravityX, PhysicsWorld->GravityY));
        PhysicsWorld->B2->SetContinuousPhysics(false);
    }
    // 7. The layout: portrait first when the project is portrait, then the landscape chain.
    KT_LAYOUT* record = nullptr;
    if (project.PORTRAIT) {
        record = Stage->LAYOUTV.As<KT_LAYOUT>();
        if (record == nullptr) record = project.MAINLAYOUTV.As<KT_LAYOUT>();
    }
    if (record == nullptr) record = Stage->LAYOUT.As<KT_LAYOUT>();
    if (record == nullptr) record = project.MAINLAYOUT.As<KT_LAYOUT>();
    if (record == nullptr) {
        KT_MNG* builtIn = project.FindByGuid(KT_GUID_SYSTEM_LAYOUT);
        if (builtIn != nullptr && builtIn->ClassKind() == KT_KIND_LAYOUT)
            record = static_cast<KT_LAYOUT*>(builtIn);
    }
    // CreateLayout appends the instance to Layouts.
    Layout = record != nullptr ? CreateLayout(record) : nullptr;
    // 8. The play rectangle of the layout instance: its last MAIN part, (0, 0, 640, 480) without one.
    // Without an instance the project's rectangle stays.
    HN_RECT play{PlayRect.x, PlayRect.y, project.PLAYW, project.PLAYH};
    if (Layout != nullptr) play = Layout->PlayRect;
    PlayRect = play;
    project.PlayX = play.x;
    project.PlayY = play.y;
    project.PLAYW = play.w;
    project.PLAYH = play.h;
    // 9. Field render targets, sized 1..8192 whatever the layout says. Without a renderer (a headless
    // run that only steps the game) there is nothing to draw into and none are made.
    if (plat::Renderer::Current() != nullptr) {
        const int32_t tw = std::clamp(play.w, 1, kMaxTargetSize), th = std::clamp(play.h, 1, kMaxTargetSize);
        device_->pRenderTarget = CreateGameRenderTexture(tw, th);
        device_->pRenderTargetPrev = CreateGameRenderTexture(tw, th);
    }
    // 10-11. Main layer and its scroll position at the start frame.
    MainLayer = Stage->MainLayer();
    int32_t x0 = 0, y0 = 0;
    if (MainLayer != nullptr) {
        x0 = static_cast<int32_t>(MainLayer->INITPOSX -
                                  static_cast<int64_t>(startFrame) * MainLayer->SCROLLSPDX / 100);
        y0 = static_cast<int32_t>(MainLayer->INITPOSY -
                                  static_cast<int64_t>(startFrame) * MainLayer->SCROLLSPDY / 100);
    }
    // 12. Timeline lists and assets, loaded at once.
    Stage->SplitEvents(startFrame, x0, y0);
    Stage->CollectObjects();
    Stage->LoadNow();
    // 13. Layers.
    HitMaps.Count = 0;
    for (size_t i = 0; i < Stage->Layers.size(); ++i) {
        KT_STAGE_PRIO* layer = Stage->Layers[i].get();
        if (layer == nullptr) continue;
        const int64_t n = static_cast<int64_t>(i);
        layer->TileZ = static_cast<float>(ClampZ(1200 + 300 * n));
        layer->CharaZ = static_cast<float>(ClampZ(1000 + 300 * n));
        layer->ShadowZ = static_cast<float>(1100 + 300 * n);
        layer->NormalList.Count = 0;
        layer->FastList.Count = 0;
        if (layer->KIND == 0 && layer->SCROLLGUID.Get(KT_KIND_SCROLL) != nullptr) {
            CreateScroll(*layer, startFrame);
            if (layer->pScroll != nullptr) {
                Scrolls.Push(layer->pScroll);
                HitMaps.Push(layer->pScroll);
            }
        }
    }
    // 14. Field rectangle and its fade.
    FieldRect = HN_RECT{0, 0, play.w, play.h};
    FieldFade.x = FieldRect.x;
    FieldFade.y = FieldRect.y;
    FieldFade.w = FieldRect.w;
    FieldFade.h = FieldRect.h;
    // 15. Players.
    RespawnPlayers();
    // 16. Free scroll widens the field to the main map.
    int32_t mapW = 0, mapH = 0;
    if (MainLayer != nullptr && MainLayer->FREEX && FreeScrollMapSize(mapW, mapH)) {
        if (Stage->STAGEDIR == KT_STAGE::DIR_VERTICAL)
            FieldRect.w = mapW;
        else
            FieldRect.h = mapH;
    }
    // 17-18. Stage music and the frame counter.
    PlayBgm(Stage->MAINBGM.Raw());
    TimeStop = 0;
    FrameCount = startFrame;
}

void HN_WORLD::EndStage() {
    if (Stage == nullptr) return;
    // 1. Step lists emptied.
    KillList.Count = 0;
    FrontList.clear();
    FrontBackList.clear();
    HitMaps.Count = 0;
    Attackers.Count = 0;
    Defenders.Count = 0;
    BgHitObjects.Count = 0;
    ClearSpawnQueues();
    // 2. Ships keep their life.
    KeepShipLives();
    // 3. Every character freed.
    if (!Objects.Empty()) {
        std::vector<HN_OBJECT*> all;
        for (HN_OBJECT* o : Objects)
            if (o != nullptr) all.push_back(o);
        FreeBatch(all.data(), static_cast<int32_t>(all.size()));
    }
    Objects.Count = 0;
    DeleteBarrages();
    // 4. Layer lists emptied.
    for (auto& layer : Stage->Layers) {
        if (!layer) continue;
        layer->NormalList.Count = 0;
        layer->FastList.Count = 0;
        if (layer->pScroll != nullptr) {
            HN_SCROLL* s = layer->pScroll;
            int32_t n = 0;
            for (int32_t i = 0; i < Scrolls.Count; ++i)
                if (Scrolls[i] != s) Scrolls[n++] = Scrolls[i];
            Scrolls.Count = n;
            DeleteScroll(*layer);
        }
    }
    // 5. Stage layout.
    if (Layout != nullptr) {
        int32_t n = 0;
        for (int32_t i = 0; i < Layouts.Count; ++i)
            if (Layouts[i] != Layout) Layouts[n++] = Layouts[i];
        Layouts.Count = n;
        DeleteLayout(Layout);
        Layout = nullptr;
    }
    // 6. Stage released.
    Stage->Release();
    Stage = nullptr;
    // 7. Physics world.
    PhysicsWorld.reset();
    // 8. Music and sounds stop.
    PlayBgm(nullptr);
    StopAllSounds();
    // 9. Render targets and stage state.
    device_->pRenderTarget.reset();
    device_->pRenderTargetPrev.reset();
    MainLayer = nullptr;
    TimeStop = 0;
}
