// The game window's frame: construction, the per-frame paint, the full-screen key and the window mode.
// The config screen's operations are in qel_uexec2_config.cpp.
#include "gamewindow/qel_uexec2.h"

#include <optional>

#include "device/kt_device.h"
#include "gamewindow/game_screen_fit.h"
#include "gui/qel_desktop.h"
#include "gui/qel_language.h"
#include "platform/input/input.h"
#include "platform/input/vk_codes.h"
#include "platform/render/mat3x2.h"
#include "platform/render/render_texture.h"
#include "platform/render/renderer.h"
#include "platform/system/date_time.h"
#include "platform/window/system.h"
#include "project/kt_project.h"
#include "project/kt_project_window.h"
#include "project/kt_texture.h"
#include "runtime/hn_runtime.h"
#include "runtime/saves/hn_save_path.h"
#include "runtime/world/hn_world.h"

namespace qel {

namespace {

constexpr int kVkF12 = plat::vk::kF1 + 11;

// Every window-mode change: the desktop takes the window's client size.
void LayoutDesktop(const KT_WINDOW_SIZE& size) {
    if (pDesktop != nullptr) pDesktop->Resize(size.Width, size.Height);
}

}  // namespace

UEXEC2::UEXEC2(COMPONENT* owner, COMPONENT* parent) : UCOMMON(owner, parent) {
    SetClassName("UEXEC2");
    // The game window is the game screen alone: no caption, no client area, no frame.
    DeleteCaption();
    DeleteDocker();
    BorderWidth = 0;
    BevelWidth = 0;
    bConfigOpen = false;
    Rect = DesignRect = RECT{0, 0, 100, 100};
    SetWindowState(STATE_MAXIMISED);
    packagePortrait_ = CurrentProject != nullptr && CurrentProject->PORTRAIT;
    if (World != nullptr) {
        World->ConfigHost = &host_;
        hostWorld_ = World;
    }
}

UEXEC2::~UEXEC2() {
    if (hostWorld_ != nullptr && hostWorld_ == World && World->ConfigHost == &host_)
        World->ConfigHost = nullptr;
    if (ConfigImage) ConfigImage->Release();
    ConfigImage.reset();
    // The controls are owned by this form and go with it.
}

void UEXEC2::Paint() {
    DeleteClosedControls();
    plat::System* system = plat::System::Current();
    if (system == nullptr) return;
    plat::Renderer& renderer = system->GetRenderer();
    const plat::InputState& in = plat::Input();

    // 1-3. Keys.
    if (in.WentDown(plat::vk::kEscape)) HandleEscape();
    if (in.WentDown(kVkF12) && CurrentProject != nullptr)
        screenshot_.Request(*system, SaveFolderName(CurrentProject->SAVEFOLDER), plat::LocalNow());

    // 4. The state the toolkit drew with is put back at the end.
    const plat::BlendState blend = renderer.GetBlend();
    const plat::Mat3x2 local = renderer.GetLocalTransform();
    const plat::Mat3x2 camera = renderer.GetCameraTransform();

    // 5. The game steps (none while the config screen is open; presses made on it never reach a later
    // step) and the play field.
    GameStep(!bConfigOpen);

    // 6. The front of the game screen.
    if (Device.pGameScreen) {
        Device.pGameScreen->Clear(plat::ColorF(0, 0, 0, 1));
        if (GameRunning) renderer.SetBlend(plat::BlendState::Opaque());
        DrawFront();
    }

    // 7-8. The game screen into the scene.
    plat::Scene& scene = system->GetScene();
    const GW_RECT dest = FitGameScreen(GameScreenFitInput(CurrentProject, scene.Width(), scene.Height()));
    // The scene stays opaque whatever alpha the game's own blending left in the game screen, so the
    // toolkit painted over the game next meets an opaque scene.
    PresentGame(dest.x, dest.y, dest.w, dest.h);

    // 9. Blend state and transform restored.
    renderer.SetBlend(blend);
    renderer.SetTransform(local, camera);
}

void UEXEC2::HandleEscape() {
    DESKTOP* desk = pDesktop;
    // An input method's composition takes Escape for itself (cancelling it must not close the screen).
    if (!plat::Input().Composition().empty() || (desk != nullptr && desk->ImeGuard > 0)) return;
    if (!bConfigOpen) {
        BuildConfig();
        OpenConfig();
    } else if (desk == nullptr || desk->bEscapeConsumed == 0) {
        CloseConfig(false);
    }
    // No press carries over into or out of the screen.
    if (desk != nullptr) {
        desk->pHover = nullptr;
        desk->pCapture = nullptr;
        desk->LeftState = DESKTOP::LEFT_IDLE;
    }
}

void UEXEC2::FullScreenKey() {
    if (bConfigOpen) return;
    if (const std::optional<KT_WINDOW_SIZE> size = ApplyFullScreenKey()) LayoutDesktop(*size);
}

void UEXEC2::HiddenFrame() {
    RunGameSteps(!bConfigOpen);
}

void UEXEC2::ApplyWindowMode(bool centre) {
    if (const std::optional<KT_WINDOW_SIZE> size = ApplyProjectWindowMode(centre)) LayoutDesktop(*size);
}

void UEXEC2::CONFIG_HOST::SetUiLanguage(int32_t index) {
    if (pLanguage == nullptr) return;
    pLanguage->Index = LANGUAGE::ClampIndex(index);
    pLanguage->Load();
}

void UEXEC2::CONFIG_HOST::ApplyWindowMode() {
    owner_.ApplyWindowMode(true);
}

UEXEC2* CreateGameWindow(DESKTOP& desktop) {
    auto* window = new UEXEC2(&desktop, &desktop);
    desktop.pMainForm = window;
    window->Relayout();
    return window;
}

UEXEC2* GameWindow() {
    if (pDesktop == nullptr) return nullptr;
    FORM* main = pDesktop->pMainForm.Get();
    return main != nullptr && main->ClassName() == "UEXEC2" ? static_cast<UEXEC2*>(main) : nullptr;
}

}  // namespace qel
