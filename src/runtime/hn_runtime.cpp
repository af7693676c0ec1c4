/*
 * Turns a loaded project into a running world and drives each displayed frame. StartRuntime links
 * the project, loads the records needed at once, replaces the global World and sets GameRunning,
 * which every later call checks. RunGameSteps adds FrameAdd to the device's frame accumulator and,
 * when a frame is due, runs StepsPerFrame ticks, each after a fresh input poll. GameStep then
 * shows the previous frame and draws the play field into pRenderTarget, DrawFront draws the front
 * into pGameScreen, and PresentGame puts the game screen on screen and swaps the two field
 * targets.
 */
#include "runtime/hn_runtime.h"

#include <algorithm>
#include <cmath>

#include "device/kt_device.h"
#include "device/kt_draw_backend.h"
#include "platform/render/color.h"
#include "platform/render/mat3x2.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/system/sleep.h"
#include "platform/window/system.h"
#include "project/kt_mng.h"
#include "project/kt_project.h"
#include "project/kt_ref.h"
#include "project/kt_script_inherit.h"
#include "project/kt_sound.h"
#include "runtime/step/hn_draw_pass.h"
#include "runtime/world/hn_world.h"

uint8_t GameRunning = 0;
HN_WORLD* World = nullptr;

namespace {
// Null records are skipped, so an unset reference or a GUID absent from the project loads nothing
// instead of failing.
void LoadNow(KT_MNG* record) {
    if (record != nullptr) record->LoadNow();
}
}  // namespace

HN_WORLD* StartRuntime(KT_PROJECT& project, KT_DEVICE& device) {
    // 1-2. References linked, script sheets inherited.
    project.Link();
    KtInheritScriptSheets(project);
    // 3. Records needed before the first frame.
    for (int32_t guid = KT_GUID_SYSTEM_FIFTH; guid <= KT_GUID_SYSTEM_SCRIPT; ++guid)
        LoadNow(project.FindByGuid(guid));
    for (KT_REF* ref : {&project.MAINLAYOUT, &project.SYSTEMFONT, &project.DEFSCRIPT, &project.DEBUGTAMA,
                        &project.DEFEXPLOSION})
        LoadNow(ref->Raw());
    for (KT_REF& ref : project.PreloadSprites) LoadNow(ref.Get(KT_KIND_SPRITE));
    // These same sound records are pushed into w.Sounds below, so every sound the world lists is
    // already loaded.
    for (const auto& r : project.Records)
        if (r && r->ClassKind() == KT_KIND_SOUND) LoadNow(r.get());
    // 4. The world (the score table lands with the score subsystem).
    delete World;
    World = new HN_WORLD(project, device);
    HN_WORLD& w = *World;
    w.ScoreSetDefaults();
    // 5. System font.
    w.SystemFont = project.SYSTEMFONT.Raw() != nullptr ? project.SYSTEMFONT.Raw()
                                                       : project.FindByGuid(KT_GUID_SYSTEM_FONT);
    w.Mute = project.TestPlay.Mute;
    w.TestTargetGuid = project.TestPlay.TestTarget.GUID;
    w.TestRecord = project.TestPlay.TestTarget.Raw();
    for (const auto& r : project.Records)
        if (r && r->ClassKind() == KT_KIND_SOUND) w.Sounds.Push(static_cast<KT_SOUND*>(r.get()));
    w.PlayRect = HN_RECT{project.PlayX, project.PlayY, project.PLAYW, project.PLAYH};
    // 6. Scores.
    w.ScoreLoad();
    // 7. Fades over the whole game screen (width and height exchanged in portrait).
    const int32_t sw = project.PORTRAIT ? project.SCREENH : project.SCREENW;
    const int32_t sh = project.PORTRAIT ? project.SCREENW : project.SCREENH;
    w.FieldFade.Reset(0, 0, sw, sh);
    w.FrontFade.Reset(0, 0, sw, sh);
    // 8. Mouse buttons.
    device.MouseButton = {project.BUTTON[1], project.BUTTON[2], project.BUTTON[3]};
    // 9. The game runs at normal speed.
    GameRunning = 1;
    // With the accumulator at 0 and FrameAdd 1.0, each frame gives 0 + 1 = 1 > 0.9999, so steps
    // run and the accumulator returns to 0.
    device.FrameAcc = 0;
    device.FrameAdd = 1.0;
    return World;
}

void StartRuntime() {
    if (CurrentProject != nullptr) StartRuntime(*CurrentProject, Device);
}

void DestroyWorld() {
    delete World;
    World = nullptr;
}

int32_t StepsPerFrame(const KT_DEVICE& device, bool playback) {
    // Each factor is bounded first, so the product cannot overflow.
    auto factor = [](int32_t v) { return static_cast<int64_t>(std::clamp(v, 1, kMaxStepsPerFrame)); };
    int64_t n = factor(device.FrameStep) * factor(device.GameSpeed);
    if (playback) n *= factor(device.ReplaySpeed);
    return static_cast<int32_t>(std::min<int64_t>(n, kMaxStepsPerFrame));
}

bool AccumulateFrame(KT_DEVICE& device) {
    // A non-finite FrameAdd counts as 0. With FrameAdd 0.5 the accumulator goes 0.5 (no steps),
    // then 1.0 (steps, back to 0), so steps run every other frame.
    const double add = std::isfinite(device.FrameAdd) ? std::clamp(device.FrameAdd, 0.0, 1.0) : 0.0;
    device.FrameAcc += add;
    if (!std::isfinite(device.FrameAcc)) device.FrameAcc = 0;
    // Testing against 0.9999 rather than 1.0 lets sums that fall just short through rounding, such
    // as ten additions of 0.1, still release a frame.
    if (device.FrameAcc > 0.9999) {
        device.FrameAcc -= 1.0;
        if (device.FrameAcc > 1.0) device.FrameAcc = 0;  // never owes more than one frame's steps
        return true;
    }
    return false;
}

void RunGameSteps(HN_WORLD* world, KT_DEVICE& device, bool runSteps) {
    if (!GameRunning || !runSteps || world == nullptr) {
        device.DropInputLatches();
        return;
    }
    // The count is taken before the accumulator test; each tick polls input first, so every step
    // reads its own input.
    const int32_t n = StepsPerFrame(device, world->Playback != 0);
    if (AccumulateFrame(device))
        for (int32_t i = 0; i < n; ++i) {
            device.PollInput();
            world->Tick();
        }
}

void RunGameSteps(bool runSteps) {
    RunGameSteps(World, Device, runSteps);
}

void GameStep(HN_WORLD* world, KT_DEVICE& device, bool runSteps) {
    RunGameSteps(world, device, runSteps);
    // The previous frame goes to the display once the steps are done: the GL drew its last passes while
    // they ran.
    if (plat::System* system = plat::System::Current()) system->ShowFrame();
    // Without a play-field target, the steps still ran and the previous frame was still shown;
    // only the drawing is skipped.
    if (!device.pRenderTarget) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    device.pRenderTarget->Clear(plat::ColorF(0, 0, 0, 1));
    // The caller's render target is saved here and restored after the field is drawn.
    plat::RenderTexture* previous = renderer != nullptr ? renderer->GetRenderTarget() : nullptr;
    if (renderer != nullptr) {
        renderer->SetRenderTarget(device.pRenderTarget.get());
        renderer->SetTransform(plat::Mat3x2::Identity(), plat::Mat3x2::Identity());
    }
    if (GameRunning && world != nullptr) {
        // Clearing the bound texture and resetting the blend mode keeps the field from inheriting
        // state left by earlier draws.
        device.pTexture = nullptr;
        device.SetBlendMode(0);
        HnDrawField(*world, device);
    }
    if (renderer != nullptr) renderer->SetRenderTarget(previous);
}

void GameStep(bool runSteps) {
    GameStep(World, Device, runSteps);
}

void DrawFront(HN_WORLD* world, KT_DEVICE& device) {
    if (!GameRunning || world == nullptr || !device.pGameScreen) return;
    plat::Renderer* renderer = plat::Renderer::Current();
    plat::RenderTexture* previous = renderer != nullptr ? renderer->GetRenderTarget() : nullptr;
    if (renderer != nullptr) {
        renderer->SetRenderTarget(device.pGameScreen.get());
        renderer->SetTransform(plat::Mat3x2::Identity(), plat::Mat3x2::Identity());
    }
    device.pTexture = nullptr;
    device.SetBlendMode(0);
    HnDrawFront(*world, device);
    if (renderer != nullptr) renderer->SetRenderTarget(previous);
}

void DrawFront() {
    DrawFront(World, Device);
}

void PresentGame(KT_DEVICE& device, int32_t x, int32_t y, int32_t w, int32_t h) {
    if (plat::Renderer* renderer = plat::Renderer::Current())
        renderer->SetTransform(plat::Mat3x2::Identity(), plat::Mat3x2::Identity());
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    // Triangle-strip order (top-left, bottom-left, top-right, bottom-right), which the two
    // primitives of DrawPrimitives below cover.
    const float corners[4][4] = {
        {fx, fy, 0, 0}, {fx, fy + fh, 0, 1}, {fx + fw, fy, 1, 0}, {fx + fw, fy + fh, 1, 1}};
    KT_VERTEX strip[4];
    for (int i = 0; i < 4; ++i) {
        strip[i].x = corners[i][0];
        strip[i].y = corners[i][1];
        strip[i].z = 1.0f;
        strip[i].rhw = 1.0f;
        strip[i].diffuse = 0xFFFFFFFFu;
        strip[i].specular = 0;
        strip[i].u = corners[i][2];
        strip[i].v = corners[i][3];
    }
    device.SetBlendMode(0);
    // Any non-zero device filter is reduced to 1.
    device.SetFilter(device.Filter != 0 ? 1 : 0);
    if (device.pGameScreen) {
        device.pTexture = static_cast<const plat::Texture*>(device.pGameScreen.get());
        plat::Renderer* renderer = plat::Renderer::Current();
        plat::System* system = plat::System::Current();
        // The scene copy is used only when drawing straight to the window (no render target)
        // through the platform draw backend; otherwise the quad is drawn.
        if (renderer != nullptr && system != nullptr && renderer->GetRenderTarget() == nullptr &&
            &device.DrawBackend() == &PlatformDrawBackend()) {
            // Into the scene, which holds it back: a frame that shows nothing but the game goes straight
            // into the window.
            system->GetScene().CopyTexture(*device.pGameScreen, x, y, w, h, renderer->GetSampler(0));
        } else {
            device.DrawPrimitives(0, 2, strip);
        }
    }
    // The swap happens even without a game screen, so this frame's field target becomes the
    // previous one for the next frame.
    std::swap(device.pRenderTarget, device.pRenderTargetPrev);
}

void PresentGame(int32_t x, int32_t y, int32_t w, int32_t h) {
    PresentGame(Device, x, y, w, h);
}
